/*
 * Builds a borderless about dialog with rounded corners. Create takes an optional background
 * bitmap and scales the application picture into an icon. It then adds the title-bar close and
 * minimize buttons, the centred content and the OK button, cuts the window to a rounded shape and
 * centres it. The background is shared: it is drawn behind the title, cropped behind each title
 * button and given to the icon, link and name controls. The dialog frees icon and background when
 * destroyed, and left-button mouse events go to PvWindowMove together with dragOffset.
 */
#include "window/base/about_dialog_base.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/region.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

#include "common/app_info.h"
#include "common/image_util.h"
#include "window/base/msw/pv_hyperlink_ctrl.h"
#include "window/base/msw/pv_static_bitmap.h"
#include "window/base/msw/pv_static_text.h"
#include "window/base/program_pages.h"
#include "window/base/pv_bitmap_button.h"
#include "window/base/pv_window_move.h"

namespace {

// Pixel layout: the icon, name and link sit at fixed heights and are centred on the dialog width.
constexpr int kIconSize = 80;
constexpr int kIconY = 36;
constexpr int kNameY = 120;
constexpr int kLinkY = 190;
constexpr int kCornerRadius = 8;
constexpr int kTitleButtonY = 2;
constexpr int kTitleFontPoints = 10;

// The pointer returned goes straight to a button's setters; MakeTitleButton treats null as a
// failed load.
wxBitmap* LoadPng(const char* name) {
    return ImageUtil::LoadThemeBitmap(wxString::FromUTF8(name), wxBITMAP_TYPE_PNG);
}

// Width of a theme picture without keeping it; 1 when it cannot be loaded.
int ThemeWidth(const char* name) {
    // The fallback of 1 keeps the title-button positions in CreateTitleButtons computable without
    // the theme.
    const wxBitmap bitmap = ImageUtil::GetThemeBitmap(wxString::FromUTF8(name), wxBITMAP_TYPE_PNG);
    return bitmap.IsOk() ? bitmap.GetWidth() : 1;
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(AboutDialogBase, wxDialog);

wxBEGIN_EVENT_TABLE(AboutDialogBase, wxDialog)
    EVT_BUTTON(ID_DIALOG_CLOSE, AboutDialogBase::OnCloseClicked)
    EVT_BUTTON(wxID_CLOSE, AboutDialogBase::OnCloseClicked)
    EVT_BUTTON(wxID_OK, AboutDialogBase::OnCloseClicked)
    EVT_BUTTON(ID_DIALOG_OK, AboutDialogBase::OnCloseClicked)
    EVT_BUTTON(ID_DIALOG_MINIMIZE, AboutDialogBase::OnMinimizeClicked)
    EVT_LEFT_DOWN(AboutDialogBase::OnLeftDownEvent)
    EVT_LEFT_UP(AboutDialogBase::OnLeftUpEvent)
    EVT_MOTION(AboutDialogBase::OnMotionEvent)
    EVT_MOUSE_CAPTURE_LOST(AboutDialogBase::OnCaptureLost)
wxEND_EVENT_TABLE()

AboutDialogBase::AboutDialogBase() : dragOffset(0, 0) {}

AboutDialogBase::~AboutDialogBase() {
    // The transparent children paint with the background: they go first.
    DestroyChildren();
    // Both bitmaps belong to the dialog: icon is allocated in Create, and background is taken from
    // Create's caller.
    delete icon;
    delete background;
}

wxString AboutDialogBase::NameAndVersion() {
    return AppInfo::GetProductName() + wxS(" ") + AppInfo::GetVersion();
}

bool AboutDialogBase::Create(wxBitmap* background, wxWindow* parent, wxWindowID id,
                             const wxString& title, const wxPoint& pos, const wxSize& size,
                             long style) {
    // On failure background is not stored, so the caller still owns it.
    if (!wxDialog::Create(parent, id, title, pos, size, style, wxDialogNameStr)) return false;
    if (background != nullptr) {
        this->background = background;
        // Without a background no paint handler is bound.
        Bind(wxEVT_PAINT, &AboutDialogBase::OnPaintEvent, this);
    }
    const wxBitmap picture =
        ImageUtil::GetThemeBitmap(wxS("application/application.png"), wxBITMAP_TYPE_PNG);
    if (picture.IsOk()) {
        wxImage image = picture.ConvertToImage();
        // The picture is scaled to 80 by 80. When it cannot be loaded no icon is made, and
        // CreateContent shows a blank bitmap of that size instead.
        image.Rescale(kIconSize, kIconSize, wxIMAGE_QUALITY_BILINEAR);
        icon = new wxBitmap(image);
    }
    // The buttons are placed from GetSize, and the content uses icon and background. So all of
    // them must come after wxDialog::Create and the icon load.
    CreateTitleButtons();
    CreateContent();
    CreateOkButton();
    // The shape uses the size passed in, not GetSize. A default size of -1 only sets the
    // background style and cuts nothing.
    SetRoundShape(size.GetWidth(), size.GetHeight());
    Centre(wxBOTH);
    return true;
}

void AboutDialogBase::SetRoundShape(int width, int height) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (width <= 0 || height <= 0) return;
    wxBitmap bitmap(width, height);
    wxMemoryDC dc(bitmap);
    // Everything outside the rounded rectangle stays black and is cut away.
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    dc.SetPen(*wxWHITE_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRoundedRectangle(0, 0, width, height, kCornerRadius);
    dc.SelectObject(wxNullBitmap);
    // Black is the transparent colour of the region, so only the white rounded rectangle is kept,
    // with its corners trimmed on a radius of 8.
    SetShape(wxRegion(bitmap, *wxBLACK, 0));
}

void AboutDialogBase::OnPaint(wxPaintEvent& /*event*/) {
    wxBufferedPaintDC dc(this, wxBUFFER_CLIENT_AREA);
    DrawBackground(dc);
    DrawTitle(dc);
}

void AboutDialogBase::DrawBackground(wxDC& dc) {
    if (background != nullptr && background->IsOk()) dc.DrawBitmap(*background, 0, 0, false);
}

void AboutDialogBase::DrawTitle(wxDC& dc) {
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(kTitleFontPoints);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    dc.SetFont(font);
    dc.SetTextForeground(*wxWHITE);
    // The title is drawn at (20, 6) in bold 10-point white, over the background that
    // DrawBackground painted first.
    dc.DrawText(GetTitle(), 20, 6);
}

PvBitmapButton* AboutDialogBase::MakeTitleButton(wxWindowID id, int x, const char* normal,
                                                 const char* pressed, const char* hover) {
    wxBitmap* normalBitmap = LoadPng(normal);
    // A missing normal picture still gives a button, 1 by 1 in size.
    const wxSize size = normalBitmap != nullptr ? normalBitmap->GetSize() : wxSize(1, 1);
    PvBitmapButton* button = new PvBitmapButton(this, id, wxPoint(x, kTitleButtonY), size,
                                                wxBORDER_NONE, wxDefaultValidator);
    button->SetNormalBitmap(normalBitmap)
        ->SetPressedBitmap(LoadPng(pressed))
        ->SetHoverBitmap(LoadPng(hover));
    if (background != nullptr && background->IsOk()) {
        // The button rectangle is clipped to the background so the crop stays inside the bitmap.
        // If the rectangle falls entirely outside it, the button gets no background bitmap.
        const wxRect piece =
            wxRect(wxPoint(x, kTitleButtonY), size).Intersect(wxRect(background->GetSize()));
        if (!piece.IsEmpty()) {
            button->SetBackgroundBitmap(
                ImageUtil::CropBitmap(*background, piece.x, piece.y, piece.width, piece.height));
        }
    }
    return button;
}

void AboutDialogBase::CreateTitleButtons() {
    const int width = GetSize().GetWidth();
    // Example: with a dialog 400 wide, a close picture 30 wide and a minimize picture 28 wide,
    // close sits at 366 and minimize at 366 - 29 = 337, one pixel to its left.
    int x = width - ThemeWidth("image/titlebar/close_normal.png") - 4;
    closeButton =
        MakeTitleButton(ID_DIALOG_CLOSE, x, "image/titlebar/close_normal.png",
                        "image/titlebar/close_pressed.png", "image/titlebar/close_hover.png");
    x -= ThemeWidth("image/titlebar/minimize_normal.png") + 1;
    minimizeButton =
        MakeTitleButton(ID_DIALOG_MINIMIZE, x, "image/titlebar/minimize_normal.png",
                        "image/titlebar/minimize_pressed.png", "image/titlebar/minimize_hover.png");
}

void AboutDialogBase::CreateOkButton() {
    const wxSize size = GetSize();
    okButton = new wxButton(this, ID_DIALOG_OK, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, wxButtonNameStr);
    // Esc presses it, as it would a wxID_OK button.
    SetAffirmativeId(ID_DIALOG_OK);
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    font.SetPointSize(kTitleFontPoints);
    okButton->SetFont(font);
    const wxString label = _("Ok");
    // The extent is measured with the bold font already set, so the padding of 16 by 8 surrounds
    // the text as it is drawn.
    const wxSize extent = okButton->GetTextExtent(label);
    okButton->SetLabel(label);
    okButton->SetSize(extent.GetWidth() + 16, extent.GetHeight() + 8);
    const wxSize button = okButton->GetSize();
    // The button is anchored to the bottom right. Example: a dialog 400 by 300 and a button 60 by
    // 30 give (320, 230).
    okButton->Move(size.GetWidth() - button.GetWidth() - 20,
                   size.GetHeight() - button.GetHeight() - 40);
}

void AboutDialogBase::CreateContent() {
    const int width = GetSize().GetWidth();

    iconControl = new PvStaticBitmap();
    // Without an icon, a blank bitmap of the same size keeps the layout unchanged.
    const wxBitmap shown = icon != nullptr ? *icon : wxBitmap(kIconSize, kIconSize);
    iconControl->Create(this, wxID_ANY, shown, wxPoint((width - shown.GetWidth()) / 2, kIconY),
                        wxDefaultSize, 0, wxStaticBitmapNameStr);
    iconControl->SetBackgroundBitmap(background);

    // Without settings there is no address to show or open, and no link is made.
    const ProgramPages* pages = ProgramPages::Get();
    const wxString home = pages != nullptr ? pages->HomeUrl() : wxString();
    if (!home.empty()) {
        link = new PvHyperLinkCtrl();
        link->Create(this, wxID_ANY, home, home, wxDefaultPosition, wxDefaultSize,
                     wxHL_DEFAULT_STYLE, wxHyperlinkCtrlNameStr);
        link->SetBackgroundBitmap(background);
        wxFont linkFont = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
        linkFont.SetUnderlined(true);
        link->SetFont(linkFont);
        link->SetSize(link->GetBestSize());
        link->Move((width - link->GetSize().GetWidth()) / 2, kLinkY);
    }

    nameText = new PvStaticText();
    const wxString name = NameAndVersion();
    nameText->Create(this, wxID_ANY, name, wxDefaultPosition, wxDefaultSize, 0,
                     wxStaticTextNameStr);
    nameText->SetBackgroundBitmap(background);
    // The text extent of the name, not the control size, centres the name on the dialog.
    nameText->Move((width - nameText->GetTextExtent(name).GetWidth()) / 2, kNameY);
    nameText->SetForegroundColour(*wxBLACK);
}

void AboutDialogBase::OnCloseClicked(wxCommandEvent& /*event*/) {
    // OK and close both end the modal loop with 0, so the caller cannot tell them apart. A dialog
    // that is not modal is left open.
    if (IsModal()) EndModal(0);
}

void AboutDialogBase::OnMinimizeClicked(wxCommandEvent& /*event*/) {
    // This iconizes the application's top window, which may be a window other than this dialog.
    wxTopLevelWindow* top =
        wxDynamicCast(wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr, wxTopLevelWindow);
    if (top != nullptr) top->Iconize(true);
}

void AboutDialogBase::OnLeftDown(wxMouseEvent& event) {
    PvWindowMove::OnLeftDown(this, this, event, dragOffset);
}

void AboutDialogBase::OnMotion(wxMouseEvent& event) {
    PvWindowMove::OnMotion(this, this, event, dragOffset);
}

void AboutDialogBase::OnLeftUp(wxMouseEvent& /*event*/) {
    PvWindowMove::OnLeftUp(this, this);
}

// The event is handled even though there is nothing to undo, so wxWidgets does not treat a lost
// capture as unhandled.
void AboutDialogBase::OnCaptureLost(wxMouseCaptureLostEvent& /*event*/) {}
