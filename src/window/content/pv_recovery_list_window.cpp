/*
 * Lists the backups as grid rows and hands the chosen one on. Create lays out the grid and the
 * scan button from face rectangles and theme bitmaps, then binds a one-shot idle handler. That
 * handler loads the Device list and appends one row per Device in the same order, so row i of the
 * grid is devices[i]. SetTexts relabels the columns, the button and the damaged-list marks, and
 * runs again on each language change. OnScanClicked checks the selected row, hides the screen and
 * passes the Device's address to the observers; Update only shows the screen again.
 */
#include "window/content/pv_recovery_list_window.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

#include "common/image_util.h"
#include "domain/domain_ib.h"
#include "window/base/pv_pdf_item_grid_cell_renderer.h"
#include "window/base/pv_word_button.h"
#include "window/base/rk_grid.h"
#include "window/base/text_clip.h"
#include "window/content/kind_outcome_text.h"
#include "window/content/screen_font.h"
#include "window/content/screen_prompt.h"

wxIMPLEMENT_DYNAMIC_CLASS(PvRecoveryListWindow, wxControl);

wxBEGIN_EVENT_TABLE(PvRecoveryListWindow, wxControl)
    EVT_PAINT(PvRecoveryListWindow::OnPaint)
    EVT_BUTTON(PvRecoveryListWindow::ID_SCAN, PvRecoveryListWindow::OnScanClicked)
wxEND_EVENT_TABLE()

PvRecoveryListWindow::PvRecoveryListWindow() = default;

// The background passed to Create is owned and deleted here; the Device pointers are not, so
// clearing the vector frees no Device.
PvRecoveryListWindow::~PvRecoveryListWindow() {
    TrackedDelete(__FILE__, __LINE__, background);
    // The Device records live for the whole run; only the list goes.
    devices.clear();
}

bool PvRecoveryListWindow::Create(wxBitmap* backgroundBitmap, wxWindow* parent, wxWindowID id,
                                  const wxPoint& pos, const wxSize& size, long /*style*/,
                                  const wxValidator& validator) {
    background = backgroundBitmap;
    if (!wxControl::Create(parent, id, pos, size, wxBORDER_NONE, validator,
                           wxASCII_STR(wxControlNameStr)))
        return false;
    // OnPaint covers the whole area itself, so the toolkit is told not to erase the background
    // first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    LoadFace();

    const FaceRect g = GetFaceRect(wxS("/face/listwindow/grid"));
    grid = new RkGrid();
    grid->Create(this, wxID_ANY, wxPoint(g.x, g.y), wxSize(g.width, g.height), wxWANTS_CHARS,
                 wxASCII_STR(wxGridNameStr));
    // CreateGrid with no rows or columns has to come first; the three columns, 290, 170 and 138
    // pixels wide, get their labels in SetTexts.
    SetupGrid();
    AddColumn(wxEmptyString, 290, true);
    AddColumn(wxEmptyString, 170, true);
    AddColumn(wxEmptyString, 138, true);

    const FaceRect at = GetFaceRect(wxS("/face/listwindow/scan-button"));
    const FaceRect crop = GetFaceRect(wxS("/face/base-button/big-button-crop"));
    scanButton = new PvWordButton();
    // Only the y of this position lasts: LayoutScanButton moves the button to 10 pixels from the
    // right edge.
    scanButton->Create(this, ID_SCAN, wxPoint(at.x, at.y));
    // A new label can resize the button, and each new size right-aligns it again.
    scanButton->Bind(wxEVT_SIZE, &PvRecoveryListWindow::OnScanButtonSize, this);
    wxBitmap normal =
        ImageUtil::GetThemeBitmap(wxS("image/base/big-normal.png"), wxBITMAP_TYPE_PNG);
    wxBitmap current =
        ImageUtil::GetThemeBitmap(wxS("image/base/big-current.png"), wxBITMAP_TYPE_PNG);
    wxBitmap pressed =
        ImageUtil::GetThemeBitmap(wxS("image/base/big-pressed.png"), wxBITMAP_TYPE_PNG);
    scanButton->SetBitmaps(normal, crop.x, crop.width, current, pressed);
    if (background != nullptr) scanButton->SetBackgroundBitmap(*background, BACKGROUND_CUT);
    scanButton->SetForegroundColour(
        ScreenFont::FaceColour("/face/base-button/big-button-crop/colour"));
    scanButton->SetTextOffsetY(GetFaceRect(wxS("/face/base-button/big-button-crop/offsety")).y);

    // Reading the backups waits for the first idle event, so the screen is built before they are
    // loaded.
    loaded = false;
    Bind(wxEVT_IDLE, &PvRecoveryListWindow::OnFirstIdle, this);
    // Comes last because it needs the grid and the button; devices is still empty, so no row mark
    // is touched yet.
    SetTexts();
    return true;
}

void PvRecoveryListWindow::LoadFace() {
    description1 = GetFaceRect(wxS("/face/listwindow/description1"));
    description1Font = GetFaceRect(wxS("/face/listwindow/description1/font"));
    description2 = GetFaceRect(wxS("/face/listwindow/description2"));
    description2Font = GetFaceRect(wxS("/face/listwindow/description2/font"));
}

void PvRecoveryListWindow::SetupGrid() {
    grid->CreateGrid(0, 0, wxGrid::wxGridSelectCells);
    grid->SetColLabelSize(12);
    grid->SetRowLabelSize(0);
    grid->SetDefaultRowSize(36, false);
    grid->SetScrollLineX(1);
    grid->SetLabelFont(
        ScreenFont::ArialFont(GetFaceRect(wxS("/face/listwindow/grid-label")).height));
    // Whole rows are selected, which is what GetSelectedRows in OnScanClicked reads.
    grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    grid->HideCellEditControl();
    grid->EnableEditing(true);
    grid->SetCellHighlightPenWidth(0);
    grid->EnableDragGridSize(false);
    grid->EnableDragRowSize(false);
    grid->EnableDragColSize(false);
    grid->UseNativeColHeader(true);
}

wxString PvRecoveryListWindow::AddColumn(const wxString& label, int width, bool visible) {
    grid->AppendColumn(label, width, visible);
    return label;
}

void PvRecoveryListWindow::SetTexts() {
    grid->SetColLabelValue(0, _("Device Name"));
    grid->SetColLabelValue(1, _("Backup Date"));
    grid->SetColLabelValue(2, _("Serial Number"));
    scanButton->SetLabel(_("Start Scan"), ScreenFont::ButtonFont());
    // The mark of a damaged file list follows the language.
    for (std::size_t row = 0; row < devices.size() && static_cast<int>(row) < grid->GetNumberRows();
         ++row) {
        const Device* d = CheckedPtr(devices[row]);
        // A Device whose file list is whole has no mark, so its name text does not depend on the
        // language.
        if (d->manifest.Whole()) continue;
        // The grid hands out a counted reference to its renderer, which is released below whether
        // or not it is the name renderer.
        wxGridCellRenderer* renderer = grid->GetCellRenderer(static_cast<int>(row), 0);
        if (auto* name = dynamic_cast<PvPdfItemGridCellRenderer*>(renderer))
            name->SetText(NameCellText(*d));
        if (renderer != nullptr) renderer->DecRef();
    }
    // The toolkit reports the new size later, or not at all while the screen is hidden.
    LayoutScanButton();
}

// The descriptions are drawn in OnPaint, so Refresh plus wxWindow::Update repaints them with the
// new texts at once; wxWindow::Update is named because this class's own Update is the observer
// call.
void PvRecoveryListWindow::UpdateLanguage() {
    SetTexts();
    Refresh();
    wxWindow::Update();
}

void PvRecoveryListWindow::Update(TqmSubject* /*subject*/, TqmCode /*code*/) {
    Show();
}

void PvRecoveryListWindow::OnScanButtonSize(wxSizeEvent& event) {
    LayoutScanButton();
    event.Skip();
}

void PvRecoveryListWindow::LayoutScanButton() {
    if (scanButton == nullptr) return;
    // For a screen 800 pixels wide and a button 150 wide, x = 800 - 150 - 10 = 640; the y stays
    // where Create placed it.
    const int x = GetSize().GetWidth() - scanButton->GetSize().GetWidth() - 10;
    scanButton->Move(x, scanButton->GetPosition().y);
}

void PvRecoveryListWindow::OnFirstIdle(wxIdleEvent& /*event*/) {
    // The flag and the Unbind together keep the backups from being read twice, even if another
    // idle event was already queued.
    if (loaded) return;
    loaded = true;
    Unbind(wxEVT_IDLE, &PvRecoveryListWindow::OnFirstIdle, this);
    devices = DomainIB::LoadDevices();
    for (Device* device : devices) {
        const Device* d = CheckedPtr(device);
        AddDeviceRow(NameCellText(*d), d->lastBackupDate, d->serialNumber, d->isEncrypted);
    }
}

void PvRecoveryListWindow::AddDeviceRow(const wxString& name, const wxString& date,
                                        const wxString& serial, int encrypted) {
    const int row = grid->GetNumberRows();
    grid->InsertRows(row, 1, false);
    for (int col = 0; col < 3; ++col) {
        grid->SetCellAlignment(row, col, wxALIGN_LEFT, wxALIGN_CENTRE);
        grid->SetReadOnly(row, col, true);
    }
    // The name column gets its own renderer, with state 1 for an encrypted backup and 0 otherwise;
    // the grid takes it over.
    auto* renderer = new PvPdfItemGridCellRenderer();
    renderer->SetState(encrypted != 0 ? 1 : 0);
    renderer->SetText(name);
    grid->SetCellRenderer(row, 0, renderer);
    // The cells keep what they can show at their size (the columns keep their widths); the
    // Device keeps the whole texts.
    const auto shown = [this, row](const wxString& text, int col) {
        return TextClip::Clip(
            text,
            TextClip::For(grid->GetDefaultCellFont(), grid->GetColSize(col), grid->GetRowSize(row)),
            TextClip::Lines::kMiddleOfGridValue);
    };
    grid->SetCellValue(row, 1, shown(date, 1));
    grid->SetCellValue(row, 2, shown(serial, 2));
}

void PvRecoveryListWindow::OnScanClicked(wxCommandEvent& /*event*/) {
    // Only the first selected row is used; with none selected the click does nothing.
    const wxArrayInt rows = grid->GetSelectedRows();
    if (rows.IsEmpty()) return;
    const int row = rows[0];
    // A selection can outlive nothing here (the list never changes), but a row outside the list
    // must not reach a Device.
    if (row < 0 || static_cast<std::size_t>(row) >= devices.size()) return;
    Device* device = CheckedPtr(devices[static_cast<std::size_t>(row)]);
    // An encrypted backup is refused with a message, and the screen stays shown.
    if (device->isEncrypted != 0) {
        ScreenPrompt::ShowMessage(
            _("This is a password protected backup file.Please decrypt it first in itunes "
              "before extracting data."));
        return;
    }
    // A damaged file list is told before any kind is shown; what could be read is shown.
    if (!device->manifest.Whole()) ScreenPrompt::ShowMessage(KindOutcomeText::ManifestWarning());
    // Hidden first, then the observers get the Device's address as the code, which the kind screen
    // turns back into the Device.
    Hide();
    Notify(reinterpret_cast<TqmCode>(device));
}

// With an empty mark the plain name is returned; otherwise name, one space and mark, so a name
// "Ann" with mark M becomes "Ann M".
wxString PvRecoveryListWindow::NameCellText(const Device& device) {
    const wxString mark = KindOutcomeText::ManifestMark(device.manifest);
    return mark.empty() ? device.deviceName : device.deviceName + wxS(" ") + mark;
}

void PvRecoveryListWindow::OnPaint(wxPaintEvent& /*event*/) {
    wxPaintDC dc(this);
    if (background != nullptr && background->IsOk()) dc.DrawBitmap(*background, 0, 0, false);
    wxFont font1 = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    // The first line uses the system GUI font at a point size derived from its font rectangle's
    // height, the second an Arial font of the second rectangle's height.
    font1.SetPointSize(ScreenFont::UsablePointSize(description1Font.height));
    dc.SetFont(font1);
    dc.DrawText(_("Select an iTunes backup file of your iOS device below to scan."), description1.x,
                description1.y);
    dc.SetFont(ScreenFont::ArialFont(description2Font.height));
    dc.DrawText(_("If your iOS device is not listed here, it may be because iTunes has not made "
                  "backup for the device."),
                description2.x, description2.y);
}
