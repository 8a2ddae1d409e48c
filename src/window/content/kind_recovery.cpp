/*
 * Keeps the checks of the shown kind's items and starts their export. A picture grid keeps one
 * check in each cell's PvPhotoCheckCellRender. A record grid keeps one check per row, either in
 * its RkGridTable or, when it has none, in the renderer of column 0. The click handlers and
 * CheckAll change the checks, and GetCheckedItems collects the record indexes they mark. Recover
 * asks for a folder, tests and creates it, then starts the export job; Report shows the outcome.
 */
#include "window/content/kind_recovery.h"

#include <wx/event.h>
#include <wx/grid.h>
#include <wx/intl.h>

#include <string>

#include "domain/domain_export.h"
#include "domain/export_destination.h"
#include "domain/export_outcome.h"
#include "domain/kind_obj.h"
#include "window/base/pv_photo_check_cell_render.h"
#include "window/base/rk_grid.h"
#include "window/base/rk_grid_table.h"
#include "window/content/kind_picture_pane.h"
#include "window/content/screen_prompt.h"

namespace {

constexpr int kPhotoColumns = KindPicturePane::kPhotoColumns;

// Null for a null grid, for a cell outside the grid, and for a cell whose renderer is not a
// PvPhotoCheckCellRender.
PvPhotoCheckCellRender* CheckRenderer(RkGrid* grid, int row, int col) {
    if (grid == nullptr || row < 0 || col < 0 || row >= grid->GetNumberRows() ||
        col >= grid->GetNumberCols())
        return nullptr;
    return dynamic_cast<PvPhotoCheckCellRender*>(grid->PeekCellRenderer(row, col));
}

// Toggles the check of a cell and redraws it. A table of record rows keeps the checks of its rows.
void ToggleCheck(RkGrid* grid, int row, int col) {
    RkGridTable* table = grid != nullptr ? grid->GetRowTable() : nullptr;
    if (table != nullptr) {
        // In a table grid only column 0 carries a check; clicks on other cells, or on rows past
        // the table, change nothing.
        if (col != 0 || row < 0 || row >= table->GetNumberRows()) return;
        table->Toggle(row);
        grid->RefreshCell(row, col);
        return;
    }
    PvPhotoCheckCellRender* renderer = CheckRenderer(grid, row, col);
    if (renderer == nullptr) return;
    renderer->Toggle();
    grid->RefreshCell(row, col);
}

}  // namespace

bool KindRecovery::IsPictureKind() const {
    const KindInfo* info = FindKind(view_.kind);
    return view_.shown && info != nullptr && info->display == KindDisplay::kPictures;
}

// In record grids only column 0 toggles. Skip lets the grid go on handling the click itself, for
// example its row selection.
void KindRecovery::OnGridCellClick(wxGridEvent& event) {
    if (event.GetCol() == 0)
        ToggleCheck(dynamic_cast<RkGrid*>(event.GetEventObject()), event.GetRow(), 0);
    event.Skip();
}

void KindRecovery::OnPhotoCellClick(wxGridEvent& event) {
    ToggleCheck(dynamic_cast<RkGrid*>(event.GetEventObject()), event.GetRow(), event.GetCol());
    event.Skip();
}

// Cells are numbered row-major as row * kPhotoColumns + col. The loop stops at the first number
// past lastIndex, so the empty tail of the last row is never touched. Example with 4 columns and
// lastIndex 9: row 2, col 2 is 10, which stops it.
void KindRecovery::SetPhotoChecks(int rows, int lastIndex, bool checked) {
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < kPhotoColumns; ++col) {
            if (row * kPhotoColumns + col > lastIndex) return;
            PvPhotoCheckCellRender* renderer = CheckRenderer(view_.grid, row, col);
            if (renderer != nullptr) renderer->SetChecked(checked);
        }
    }
}

// Uses the same numbering as SetPhotoChecks, so out gets record indexes in ascending order.
void KindRecovery::GetCheckedPhotos(int rows, int lastIndex, std::vector<std::int32_t>& out) const {
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < kPhotoColumns; ++col) {
            const int index = row * kPhotoColumns + col;
            if (index > lastIndex) return;
            PvPhotoCheckCellRender* renderer = CheckRenderer(view_.grid, row, col);
            if (renderer != nullptr && renderer->IsChecked()) out.push_back(index);
        }
    }
}

// Appends to checked without clearing it first. It returns the grid, or null, even when nothing
// was collected.
RkGrid* KindRecovery::GetCheckedItems(std::vector<std::int32_t>& checked) const {
    if (!view_.shown || view_.grid == nullptr) return view_.grid;
    const int count = static_cast<int>(KindRecordCount(view_.kind, view_.items));
    if (IsPictureKind()) {
        GetCheckedPhotos(view_.grid->GetNumberRows(), count - 1, checked);
    } else {
        // Rows beyond the kind's records (none are expected) are never handed to the export.
        const int rows = std::min(view_.grid->GetNumberRows(), count);
        // A table's checked rows come back in ascending order; only those below rows are kept.
        if (RkGridTable* table = view_.grid->GetRowTable()) {
            for (int row : table->GetCheckedRows())
                if (row < rows) checked.push_back(row);
            return view_.grid;
        }
        for (int row = 0; row < rows; ++row) {
            PvPhotoCheckCellRender* renderer = CheckRenderer(view_.grid, row, 0);
            if (renderer != nullptr && renderer->IsChecked()) checked.push_back(row);
        }
    }
    return view_.grid;
}

void KindRecovery::CheckAll(bool state) {
    if (!view_.shown || view_.grid == nullptr) return;
    if (IsPictureKind()) {
        const int count = static_cast<int>(KindRecordCount(view_.kind, view_.items));
        SetPhotoChecks(view_.grid->GetNumberRows(), count - 1, state);
    } else if (RkGridTable* table = view_.grid->GetRowTable()) {
        table->SetAllChecked(state);
    } else {
        for (int row = 0; row < view_.grid->GetNumberRows(); ++row) {
            PvPhotoCheckCellRender* renderer = CheckRenderer(view_.grid, row, 0);
            if (renderer != nullptr) renderer->SetChecked(state);
        }
    }
    // The redraw covers every path above; false redraws without erasing the background first.
    view_.grid->Refresh(false);
}

// The steps run in a fixed order: something is checked, a folder is chosen, writing there is
// allowed, and the folder is created. Only then does the job start. Each refusal deletes the
// request and returns, so only the last path hands the request on, to startJob.
void KindRecovery::Recover(wxWindow* parent, wxEvtHandler* target, const KindJobStart& startJob) {
    auto* request = new RecoverRequest();
    request->target = target;
    request->kind = view_.kind;
    request->items = view_.items;
    RkGrid* grid = GetCheckedItems(request->checked);
    if (request->checked.empty()) {
        ScreenPrompt::ShowMessage(_("No item selected!"));
        TrackedDelete(__FILE__, __LINE__, request);
        return;
    }
    std::string folder;
    if (!ScreenPrompt::ChooseFolder(parent, _("Select a output folder"), &folder)) {
        TrackedDelete(__FILE__, __LINE__, request);
        return;
    }
    // Said before anything is made: not even the folder itself is created in a backup.
    std::string backup;
    bool root = false;
    // backup and root are filled by the test only to build the refusal message.
    if (!ExportDestination::MayWriteInto(folder, &backup, &root)) {
        ScreenPrompt::ShowMessage(ExportDestination::DescribeRefusal(folder, backup, root));
        TrackedDelete(__FILE__, __LINE__, request);
        return;
    }
    std::string reason;
    // reason is filled with the failure, which is shown with the folder's display path.
    if (!ExportOutcome::MakeFolder(folder, &reason)) {
        ScreenPrompt::ShowMessage(
            ExportOutcome::DescribeFolderFailure(ExportOutcome::DisplayPath(folder), reason));
        TrackedDelete(__FILE__, __LINE__, request);
        return;
    }
    request->SetFolder(folder);
    request->grid = grid;
    startJob(DomainExport::ExportTask, request);
}

void KindRecovery::Report(const wxThreadEvent& done) {
    // The export task sends its done event with the outcome, always.
    ScreenPrompt::ShowMessage(done.GetPayload<ExportOutcome>().Describe());
}
