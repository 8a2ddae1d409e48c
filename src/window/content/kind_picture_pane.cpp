/*
 * Keeps one hidden RkGrid for each picture kind and fills it with thumbnail cells. Create builds
 * the grids, and ShowOnly chooses which one is visible. ShowKind loads a grid once per loaded
 * flag: it lays out thumbnails that already exist at once, or hands a ScanRequest to startJob.
 * LayOutBatch turns a "first:last" range carried by a thread event into rows of kPhotoColumns
 * cells, each with its own check renderer, and then deletes the request. ClearLoaded resets the
 * flags so ShowKind will load again; ClearRows empties the grids.
 */
#include "window/content/kind_picture_pane.h"

#include <wx/grid.h>

#include "domain/domain_ib.h"
#include "domain/kind_table.h"
#include "window/base/pv_photo_check_cell_render.h"
#include "window/base/rk_grid.h"
#include "window/content/screen_font.h"

void KindPicturePane::Create(wxWindow* parent, const wxRect& rect) {
    // The picture kinds from the camera roll on, and round: camera roll, photos, attachments.
    for (std::uint32_t i = 0; i < kKindCount; ++i) {
        // The modulo visits every kind exactly once, starting at KIND_CAMERA_ROLL and wrapping
        // from the last kind back to 0. grids_ therefore lists the picture kinds in that order.
        const std::uint32_t kind = (KIND_CAMERA_ROLL + i) % kKindCount;
        if (kKindFacts[kind].display != KindDisplay::kPictures) continue;
        auto* grid = new RkGrid();
        grid->Create(parent, wxID_ANY, rect.GetPosition(), rect.GetSize(), wxWANTS_CHARS,
                     wxASCII_STR(wxGridNameStr));
        // Starts with no rows or columns; columns are added below, and rows are added only by
        // LayOutBatch.
        grid->CreateGrid(0, 0, wxGrid::wxGridSelectCells);
        grid->EnableGridLines(true);
        grid->SetRowLabelSize(32);
        grid->SetDefaultRowSize(140, false);
        grid->SetScrollLineX(1);
        grid->SetLabelFont(ScreenFont::ArialFont(9));
        grid->HideCellEditControl();
        grid->EnableEditing(true);
        grid->SetCellHighlightPenWidth(0);
        grid->EnableDragGridSize(false);
        grid->UseNativeColHeader(true);
        // A fixed set of kPhotoColumns columns, each kPhotoWidth wide; their labels are hidden
        // because the label size is set to 0 next.
        for (int i = 0; i < kPhotoColumns; ++i) grid->AppendColumn(wxS("."), kPhotoWidth, true);
        grid->SetColLabelSize(0);
        grid->Hide();
        grids_.push_back(Grid{kind, grid, false});
    }
}

// Returns a mutable entry so ShowKind can set its loaded flag; null for a kind that has no grid.
KindPicturePane::Grid* KindPicturePane::Find(std::uint32_t kind) {
    for (Grid& g : grids_) {
        if (g.kind == kind) return &g;
    }
    return nullptr;
}

RkGrid* KindPicturePane::GetGrid(std::uint32_t kind) const {
    for (const Grid& g : grids_) {
        if (g.kind == kind) return g.grid;
    }
    return nullptr;
}

void KindPicturePane::ShowOnly(std::uint32_t kind) {
    for (Grid& g : grids_) g.grid->Show(g.kind == kind);
}

void KindPicturePane::ShowKind(Device* device, std::uint32_t kind, wxEvtHandler* target,
                               const KindJobStart& startJob) {
    Grid* g = Find(kind);
    // The flag is set before any work starts, so a second call for the same kind adds nothing
    // until ClearLoaded.
    if (g == nullptr || g->loaded) return;
    g->loaded = true;
    PhotoList* photos = device->Records<Photo>(kind);
    // Only the first record's thumbnail is tested, and it stands for the whole list. The range
    // sent below covers every photo; e.g. 25 photos give "0:24".
    if (photos != nullptr && !photos->empty() &&
        CheckedPtr(photos->front())->thumbnail != nullptr) {
        // A visit earlier in the run made the thumbnails: lay them out at once, without a job.
        wxThreadEvent batch(wxEVT_THREAD, ID_THUMBNAIL_BATCH);
        batch.SetString(wxString::Format(wxS("%d:%d"), 0, static_cast<int>(photos->size()) - 1));
        // This request carries no device or target, because LayOutBatch reads only grid and
        // photos, and it deletes the request itself.
        auto* request = new ScanRequest();
        request->grid = g->grid;
        request->photos = photos;
        SetEventPointer(batch, request);
        LayOutBatch(batch);
        return;
    }
    auto* request = new ScanRequest();
    request->device = device;
    request->target = target;
    request->grid = g->grid;
    request->photos = photos;
    // The request goes to startJob together with the thumbnail task; this method keeps no pointer
    // to it.
    startJob(DomainIB::ThumbnailTask, request);
}

void KindPicturePane::ClearLoaded() {
    for (Grid& g : grids_) g.loaded = false;
}

void KindPicturePane::ClearRows() {
    for (Grid& g : grids_) g.grid->ClearRows();
}

void KindPicturePane::LayOutBatch(wxThreadEvent& event) {
    ScanRequest* request = GetEventPointer<ScanRequest>(event);
    if (request == nullptr) return;
    auto* grid = dynamic_cast<RkGrid*>(request->grid);
    PhotoList* photos = request->photos;
    long first = -1;
    long last = -1;
    const wxString text = event.GetString();
    const int colon = text.Find(wxS(':'));
    // If the text has no colon, or either side is not a number, parsed is false and no row is
    // added.
    const bool parsed = colon != wxNOT_FOUND && text.Left(colon).ToLong(&first) &&
                        text.Mid(colon + 1).ToLong(&last);
    // Only a range inside the records is laid out; anything else adds no row.
    if (grid != nullptr && photos != nullptr && parsed && first >= 0 && last >= first &&
        static_cast<std::size_t>(last) < photos->size()) {
        // Worked example with kPhotoColumns at 4: first 0 and last 24 give n 25. That is 6 full
        // rows and rest 1, so one last row holds a single cell.
        const long n = last - first + 1;
        const long rest = n % kPhotoColumns;
        long index = first;
        // index runs on from one call to the next, so the cells take consecutive photos in
        // row-major order. Each row is appended after any rows that earlier batches added. Columns
        // past cells in the last row get no renderer.
        auto addRow = [&](long cells) {
            grid->AppendRows(1, false);
            const int row = grid->GetNumberRows() - 1;
            for (long c = 0; c < cells; ++c, ++index) {
                const Photo* photo = CheckedPtr((*photos)[static_cast<std::size_t>(index)]);
                auto* renderer = new PvPhotoCheckCellRender();
                renderer->SetBitmap(photo->thumbnail);
                renderer->SetText(photo->file_name);
                const int col = static_cast<int>(c);
                grid->SetReadOnly(row, col, true);
                grid->SetCellRenderer(row, col, renderer);
                // The cell holds a single blank; the picture and the name come from the renderer.
                grid->SetCellValue(row, col, wxS(" "));
            }
        };
        for (long k = 0; k < n / kPhotoColumns; ++k) addRow(kPhotoColumns);
        if (rest > 0) addRow(rest);
    }
    // Reached on every path past the null check, so each request that arrives is deleted here,
    // whether or not rows were added.
    TrackedDelete(__FILE__, __LINE__, request);
}
