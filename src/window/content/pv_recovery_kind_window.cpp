/*
 * The kind screen shows a tree of kinds, a table, picture grids and a conversation pane sharing
 * one rectangle, a progress gauge, and Back and Recover buttons. Update receives a Device and
 * either restores its labels or starts a scan whose per-kind results return as thread events
 * through KindJobRelay. pendingJobs and totalJobs count the running worker jobs: they are raised
 * when jobs start and lowered by EndJob on each job's final event. The gauge shows finished over
 * total, and Back stays disabled while any job runs. Selecting a tree item chooses which pane
 * shows that kind's records.
 */
#include "window/content/pv_recovery_kind_window.h"

#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/gauge.h>
#include <wx/grid.h>

#include "common/face_layout.h"
#include "common/image_util.h"
#include "common/task_thread.h"
#include "domain/domain_ib.h"
#include "window/base/gauge_look.h"
#include "window/base/pv_tree_ctrl.h"
#include "window/base/pv_word_button.h"
#include "window/base/rk_grid.h"
#include "window/content/kind_job_relay.h"
#include "window/content/kind_outcome_text.h"
#include "window/content/screen_font.h"
#include "window/content/screen_prompt.h"

wxIMPLEMENT_DYNAMIC_CLASS(PvRecoveryKindWindow, wxControl);

// clang-format off
wxBEGIN_EVENT_TABLE(PvRecoveryKindWindow, wxControl)
    EVT_PAINT(PvRecoveryKindWindow::OnPaint)
    EVT_BUTTON(PvRecoveryKindWindow::ID_BACK, PvRecoveryKindWindow::OnBackClicked)
    EVT_BUTTON(PvRecoveryKindWindow::ID_RECOVER, PvRecoveryKindWindow::OnRecoverClicked)
    wxDECLARE_EVENT_TABLE_ENTRY(wxEVT_THREAD, KIND_CALL_HISTORY, int(kKindCount) - 1,
                                wxThreadEventHandler(PvRecoveryKindWindow::OnKindLoaded), NULL),
    EVT_THREAD(ID_THUMBNAIL_BATCH, PvRecoveryKindWindow::OnThumbnailBatch)
    EVT_THREAD(ID_THUMBNAILS_DONE, PvRecoveryKindWindow::OnThumbnailsDone)
    EVT_THREAD(ID_RECOVER_DONE, PvRecoveryKindWindow::OnRecoverDone)
    EVT_TREE_SEL_CHANGED(PvRecoveryKindWindow::ID_KIND_TREE, PvRecoveryKindWindow::OnTreeSelChanged)
    EVT_CHECKBOX(PvRecoveryKindWindow::ID_CHECK_ALL, PvRecoveryKindWindow::OnCheckAll)
wxEND_EVENT_TABLE()
// clang-format on

PvRecoveryKindWindow::PvRecoveryKindWindow() = default;

PvRecoveryKindWindow::~PvRecoveryKindWindow() {
    // Workers still running report to the relay, which now drops what they send.
    if (relay != nullptr) relay->Detach();
}

bool PvRecoveryKindWindow::Create(wxBitmap* background, wxWindow* parent, wxWindowID id,
                                  const wxPoint& pos, const wxSize& size, long /*style*/,
                                  const wxValidator& validator) {
    backgroundBitmap = background;
    if (!wxControl::Create(parent, id, pos, size, wxBORDER_NONE, validator,
                           wxASCII_STR(wxControlNameStr)))
        return false;
    // OnPaint draws the background bitmap itself, so the toolkit is told not to erase the window
    // first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Worker threads post their events to this window's handler through the relay; the destructor
    // detaches it.
    relay = new KindJobRelay(GetEventHandler());

    table.Create(this);
    const wxRect& gridRect = table.GetRect();
    // The kind is taken from the tree's current selection. A row pick shows messages only when
    // that kind is displayed as a conversation; Skip lets the grid still move its cursor.
    table.GetGrid()->Bind(wxEVT_GRID_SELECT_CELL, [this](wxGridEvent& event) {
        const int shown = tree.KindOf(tree.GetTree()->GetSelection());
        const KindInfo* info = FindKind(static_cast<std::uint32_t>(shown));
        if (device != nullptr && info != nullptr && info->display == KindDisplay::kConversation)
            conversation.ShowRow(*device, event.GetRow());
        event.Skip();
    });
    table.GetGrid()->Bind(wxEVT_GRID_CELL_LEFT_CLICK, &KindRecovery::OnGridCellClick, &recovery);

    // Picture grids take the table's rectangle; only kinds that have a grid get the photo click
    // handler.
    pictures.Create(this, gridRect);
    for (std::uint32_t kind = 0; kind < kKindCount; ++kind) {
        if (RkGrid* grid = pictures.GetGrid(kind))
            grid->Bind(wxEVT_GRID_CELL_LEFT_CLICK, &KindRecovery::OnPhotoCellClick, &recovery);
    }

    // Sits just below the grid; SetTexts gives it its real label and size.
    checkAllBox =
        new wxCheckBox(this, ID_CHECK_ALL, wxS(".."),
                       wxPoint(gridRect.x + 4, gridRect.y + gridRect.height + 2), wxDefaultSize, 0);
    checkAllBox->SetBackgroundColour(*wxWHITE);
    checkAllBox->SetForegroundColour(*wxBLACK);

    conversation.Create(this, gridRect, KindTablePane::kConversationListWidth);

    const FaceRect g = GetFaceRect(wxS("/face/kindwindow/gauge"));
    gauge = new wxGauge(this, wxID_ANY, 100, wxPoint(g.x, g.y), wxSize(g.width, g.height),
                        wxBORDER_NONE | wxGA_HORIZONTAL);
    GaugeLook::FillHeight(gauge);

    // SetTexts needs the buttons, the check box and the tree, so both are created before it runs;
    // reset true labels every kind with its name alone.
    CreateButtons();
    tree.Create(this, ID_KIND_TREE);
    SetTexts(true);
    return true;
}

void PvRecoveryKindWindow::CreateButtons() {
    const FaceRect backAt = GetFaceRect(wxS("/face/kindwindow/back-button"));
    const FaceRect recoverAt = GetFaceRect(wxS("/face/kindwindow/recover-button"));
    const FaceRect crop = GetFaceRect(wxS("/face/base-button/big-button-crop"));
    const wxColour labelColour = ScreenFont::FaceColour("/face/base-button/big-button-crop/colour");
    // Only the y of this face rect is used, as the vertical offset of the button labels.
    const int offsetY = GetFaceRect(wxS("/face/base-button/big-button-crop/offsety")).y;
    const wxBitmap normal =
        ImageUtil::GetThemeBitmap(wxS("image/base/big-normal.png"), wxBITMAP_TYPE_PNG);
    const wxBitmap current =
        ImageUtil::GetThemeBitmap(wxS("image/base/big-current.png"), wxBITMAP_TYPE_PNG);
    const wxBitmap pressed =
        ImageUtil::GetThemeBitmap(wxS("image/base/big-pressed.png"), wxBITMAP_TYPE_PNG);
    struct ButtonPlace {
        PvWordButton** button;
        int id;
        FaceRect at;
    };
    // Both buttons are built the same way; the pointer-to-member in each place lets the loop fill
    // backButton and recoverButton.
    for (const ButtonPlace& place : {ButtonPlace{&backButton, ID_BACK, backAt},
                                     ButtonPlace{&recoverButton, ID_RECOVER, recoverAt}}) {
        auto* button = new PvWordButton();
        *place.button = button;
        button->Create(this, place.id, wxPoint(place.at.x, place.at.y));
        // The button keeps prepared copies; each gets its own.
        wxBitmap n = normal;
        wxBitmap c = current;
        wxBitmap p = pressed;
        button->SetBitmaps(n, crop.x, crop.width, c, p);
        if (backgroundBitmap != nullptr)
            button->SetBackgroundBitmap(*backgroundBitmap, BACKGROUND_CUT);
        button->SetForegroundColour(labelColour);
        button->SetTextOffsetY(offsetY);
    }
    // Only the Recover button's size events trigger the layout, which then places both buttons and
    // the gauge.
    recoverButton->Bind(wxEVT_SIZE, &PvRecoveryKindWindow::OnRecoverButtonSize, this);
}

void PvRecoveryKindWindow::SetTexts(bool reset) {
    const wxFont font = ScreenFont::ButtonFont();
    backButton->SetLabel(_("Back"), font);
    recoverButton->SetLabel(_("Recover"), font);
    checkAllBox->SetLabel(_("Check All"));
    checkAllBox->SetSize(checkAllBox->GetBestSize());
    // A hidden screen gets no size events from the toolkit: lay the row out now as well.
    LayoutBottomRow();
    // A reset leaves the table columns alone, because no kind is selected afterwards.
    if (reset) {
        tree.ResetKindLabels();
        return;
    }
    // Labels follow the device shown; a hidden screen shows the names alone (Back's reset).
    tree.TranslateLabels(IsShown() ? device : nullptr);
    // The shown table kind's column titles follow the language; its rows stay.
    const KindInfo* selected = FindKind(static_cast<std::uint32_t>(tree.KindOf(selectedItem)));
    // Picture kinds have no columns to retitle.
    if (selected != nullptr && selected->display != KindDisplay::kPictures)
        table.SetKindColumns(selected->kind);
}

void PvRecoveryKindWindow::UpdateLanguage() {
    SetTexts(false);
    Refresh(true);
    // Qualified because this class's own Update, the observer call, hides wxWindow::Update; this
    // repaints at once.
    wxWindow::Update();
}

// The observer code carries the Device pointer. If call-history results already exist, the screen
// is being shown again: labels are restored and selecting call history shows it without a new
// scan.
void PvRecoveryKindWindow::Update(TqmSubject* /*subject*/, TqmCode code) {
    device = CheckedPtr(reinterpret_cast<Device*>(code));
    Show();
    if (device->HasResults(KIND_CALL_HISTORY)) {
        tree.RestoreKindLabels(*device);
        tree.Select(KIND_CALL_HISTORY);
        return;
    }
    // No kind shows a count before its result arrives.
    tree.RestoreKindLabels(*device);
    // OnKindLoaded counts this down and shows the scan report when it reaches zero.
    scanResultsLeft = static_cast<std::int32_t>(kKindCount);
    backButton->Disable();
    // The scan counts as one job per kind, set directly rather than through BeginJob. For example,
    // totalJobs 11 with 7 still pending puts the gauge at (11 - 7) * 100 / 11 = 36.
    pendingJobs = static_cast<std::int32_t>(kKindCount);
    totalJobs = static_cast<std::int32_t>(kKindCount);
    // The relay learns how many results to expect.
    relay->CountJobs(static_cast<int>(kKindCount));
    auto* request = new ScanRequest();
    request->device = device;
    request->target = relay;
    // ScanTask runs on a worker thread; each kind's result arrives as an OnKindLoaded event whose
    // id is the kind.
    TaskThread::Start(new TaskThread(request, DomainIB::ScanTask));
}

// Picture loading and recovery start their jobs through this, so every job is counted on the gauge
// and blocks Back.
void PvRecoveryKindWindow::StartJob(TaskCallback task, void* request) {
    BeginJob();
    backButton->Disable();
    relay->CountJobs(1);
    TaskThread::Start(new TaskThread(request, task));
}

void PvRecoveryKindWindow::OnKindLoaded(wxThreadEvent& event) {
    const auto kind = static_cast<std::uint32_t>(event.GetId());
    void* records = GetEventPointer<void>(event);
    // With no device the records are only released, but the job is still ended so the counts stay
    // balanced.
    if (device == nullptr) {
        DeleteKindRecords(kind, records);
        EndJob();
        return;
    }
    Device* d = CheckedPtr(device);
    // The outcome is kept only when the device accepted the records and the kind indexes outcomes.
    if (d->StoreResults(kind, records) && kind < kKindCount)
        d->outcomes[kind] = DomainIB::StatusOfResult(event);
    tree.SetKindLabel(kind, d);
    // The call history comes first and is shown as soon as it is there.
    if (kind == KIND_CALL_HISTORY) tree.Select(KIND_CALL_HISTORY);
    EndJob();
    // The scan's last result: one message for every kind that was not read whole.
    if (scanResultsLeft > 0 && --scanResultsLeft == 0) {
        const wxString report = KindOutcomeText::ScanReport(*d);
        if (!report.empty()) ScreenPrompt::ShowMessage(report);
    }
}

void PvRecoveryKindWindow::BeginJob() {
    ++pendingJobs;
    ++totalJobs;
    // totalJobs is at least 1 after the increment, so the division is defined.
    gauge->SetValue((totalJobs - pendingJobs) * 100 / totalJobs);
}

void PvRecoveryKindWindow::EndJob() {
    // An end without a begin (never expected) must not drive the count below zero.
    if (pendingJobs > 0) --pendingJobs;
    if (pendingJobs == 0) {
        backButton->Enable();
        // Once idle, totalJobs starts from zero again, so the next batch's progress begins at 0
        // rather than mixing in earlier jobs.
        totalJobs = 0;
    }
    if (totalJobs == 0)
        gauge->SetValue(100);
    else
        gauge->SetValue((totalJobs - pendingJobs) * 100 / totalJobs);
}

void PvRecoveryKindWindow::HideViews() {
    table.GetGrid()->Show(true);
    // kKindCount matches no kind, so every picture grid is hidden and the empty table shows.
    pictures.ShowOnly(kKindCount);
    table.GetGrid()->ClearRows();
    pictures.ClearRows();
}

void PvRecoveryKindWindow::OnBackClicked(wxCommandEvent& /*event*/) {
    // Back is disabled while a job runs; a click that still arrives then is ignored, as the
    // jobs read the Device's records.
    if (pendingJobs > 0) return;
    // Loaded pictures, views, labels and the conversation are cleared before hiding, and only then
    // are observers told of the return.
    pictures.ClearLoaded();
    HideViews();
    tree.ResetKindLabels();
    conversation.Clear();
    Hide();
    Notify(NOTIFY_BACK);
}

void PvRecoveryKindWindow::OnRecoverButtonSize(wxSizeEvent& event) {
    LayoutBottomRow();
    // Skip lets the button's own size handling run too.
    event.Skip();
}

void PvRecoveryKindWindow::LayoutBottomRow() {
    // Nothing is moved until all three controls exist, since size events can come while
    // CreateButtons runs. With width 800 and 120-wide buttons, Recover goes to x 670 and Back to
    // 540, and a gauge at x 20 becomes 510 wide.
    if (recoverButton != nullptr && backButton != nullptr && gauge != nullptr) {
        const int recoverX = GetSize().GetWidth() - recoverButton->GetSize().GetWidth() - 10;
        const int y = recoverButton->GetPosition().y;
        recoverButton->Move(recoverX, y);
        const int backX = recoverX - backButton->GetSize().GetWidth() - 10;
        backButton->Move(backX, y);
        const wxRect g = gauge->GetRect();
        gauge->SetSize(g.x, g.y, backX - g.x - 10, g.height);
    }
}

void PvRecoveryKindWindow::OnPaint(wxPaintEvent& /*event*/) {
    wxPaintDC dc(this);
    if (backgroundBitmap != nullptr && backgroundBitmap->IsOk())
        dc.DrawBitmap(*backgroundBitmap, 0, 0, false);
}

void PvRecoveryKindWindow::OnTreeSelChanged(wxTreeEvent& event) {
    // The conversation row, grid size and check box are reset for every selection, even a kind
    // that will show nothing.
    selectedItem = event.GetItem();
    conversation.ResetMessageRow();
    table.RestoreMainGridSize();
    checkAllBox->SetValue(false);

    const int found = tree.KindOf(selectedItem);
    // A kind whose result has not arrived shows nothing new.
    if (device == nullptr || found < 0 || !CheckedPtr(device)->HasResults(found)) {
        event.Skip();
        return;
    }
    const KindInfo& info = *FindKind(static_cast<std::uint32_t>(found));
    view.shown = true;
    view.kind = info.kind;
    // view records which kind, which records of the device and, below, which grid are now shown.
    view.items = device->Slot(info.kind);
    if (info.display == KindDisplay::kPictures) {
        view.grid = pictures.GetGrid(info.kind);
        const int count = static_cast<int>(device->Count(info.kind));
        recovery.ClearPhotoChecks(view.grid->GetNumberRows(), count - 1);
        table.GetGrid()->Show(false);
        pictures.ShowOnly(info.kind);
        conversation.Show(false);
        // Showing pictures may start thumbnail jobs through StartJob; each one ends through
        // OnThumbnailsDone.
        pictures.ShowKind(device, info.kind, relay,
                          [this](TaskCallback task, void* request) { StartJob(task, request); });
    } else {
        view.grid = table.GetGrid();
        table.GetGrid()->Show(true);
        pictures.ShowOnly(kKindCount);
        conversation.Show(false);
        table.ShowKind(*device, info.kind);
        // For conversation kinds the conversation pane is shown beside the table, after being
        // hidden above.
        if (info.display == KindDisplay::kConversation) conversation.Show(true);
    }
    event.Skip();
}

void PvRecoveryKindWindow::OnThumbnailBatch(wxThreadEvent& event) {
    KindPicturePane::LayOutBatch(event);
}

void PvRecoveryKindWindow::OnThumbnailsDone(wxThreadEvent& /*event*/) {
    EndJob();
}

void PvRecoveryKindWindow::OnCheckAll(wxCommandEvent& /*event*/) {
    recovery.CheckAll(checkAllBox->GetValue());
}

void PvRecoveryKindWindow::OnRecoverClicked(wxCommandEvent& /*event*/) {
    // The recovery job runs through StartJob; OnRecoverDone ends it and reports the result.
    recovery.Recover(this, relay,
                     [this](TaskCallback task, void* request) { StartJob(task, request); });
}

void PvRecoveryKindWindow::OnRecoverDone(wxThreadEvent& event) {
    EndJob();
    KindRecovery::Report(event);
}
