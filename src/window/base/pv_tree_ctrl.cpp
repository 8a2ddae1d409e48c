/*
 * Gives the tree one image per recovery kind, taken from the theme and brought to a square size,
 * and shrinks the tree's font until the texts of the root's children fit the client width. The
 * constructor builds 16-pixel images. LoadImageList can later rebuild them at a new size, rebuild
 * them at the remembered size (0), or remove them (-1). SetItemText refits the font after each
 * change. Fitting always starts again from the first point size seen, so texts that become shorter
 * let the font grow back to it.
 */
#include "window/base/pv_tree_ctrl.h"

#include <wx/dcclient.h>
#include <wx/icon.h>
#include <wx/imaglist.h>
#include <wx/utils.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "common/image_util.h"
#include "ib/wz_ib.h"

namespace {

// Each kind's icon file, in image-index order: the index is the kind's code.
struct KindIcon {
    RecoveryKind kind;
    const char* file;
};
constexpr KindIcon kKindIcons[] = {
    {KIND_CALL_HISTORY, "image/content/call-history.png"},
    {KIND_CONTACTS, "image/content/contacts.png"},
    {KIND_MESSAGES, "image/content/messages.png"},
    {KIND_SMS_ATTACHMENTS, "image/content/message_attachment.png"},
    {KIND_NOTES, "image/content/notes.png"},
    {KIND_SAFARI, "image/content/safari.png"},
    {KIND_CALENDAR, "image/content/calendar.png"},
    {KIND_REMINDERS, "image/content/reminders.png"},
    {KIND_VOICE_MEMOS, "image/content/voice-memos.png"},
    {KIND_CAMERA_ROLL, "image/content/camera-roll.png"},
    {KIND_PHOTOS, "image/content/photos.png"},
};
static_assert(CoversEveryKindInOrder(kKindIcons), "one icon per kind, in code order");

// The smallest point size the tree's texts are shrunk to.
constexpr int kSmallestPoints = 7;

// A fully transparent square, standing in for a kind whose icon the theme lacks.
wxBitmap EmptyIcon(int size) {
    // The third argument clears the pixels before the alpha channel is added.
    wxImage image(size, size, true);
    image.InitAlpha();
    // The pixel count is computed in size_t rather than int, and every pixel gets alpha 0.
    std::fill(image.GetAlpha(), image.GetAlpha() + static_cast<size_t>(size) * size, 0);
    return wxBitmap(image);
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(PvTreeCtrl, wxTreeCtrl);

wxBEGIN_EVENT_TABLE(PvTreeCtrl, wxTreeCtrl)
wxEND_EVENT_TABLE()

PvTreeCtrl::PvTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                       long style)
    : wxTreeCtrl(parent, id, pos, size, style, wxDefaultValidator, wxTreeCtrlNameStr) {
    LoadImageList(16);
}

void PvTreeCtrl::LoadImageList(int size) {
    // -1 removes the image list from the tree and leaves the remembered size as it was.
    if (size == -1) {
        SetImageList(nullptr);
        return;
    }
    // 0 reuses the last size. Any other value is remembered first, even a negative one such as -5,
    // which then builds nothing below.
    if (size == 0) {
        size = image_size_;
    } else {
        image_size_ = size;
    }
    // No size was ever given: there is nothing sensible to build.
    if (size <= 0) return;

    // No mask is used, and room for one image is reserved at first; the list grows as icons are
    // added.
    wxImageList* images = new wxImageList(size, size, false, 1);
    // A busy cursor shows until the function returns.
    wxBusyCursor busy;
    for (const KindIcon& kindIcon : kKindIcons) {
        wxBitmap bitmap = ImageUtil::GetThemeBitmap(kindIcon.file, wxBITMAP_TYPE_PNG);
        if (!bitmap.IsOk()) {
            // A missing icon still takes its slot, so each later kind keeps its code as its image
            // index.
            images->Add(EmptyIcon(size));
            continue;
        }
        wxIcon icon;
        icon.CopyFromBitmap(bitmap);
        // A theme icon of exactly the requested size goes in unchanged. Any other size, such as a
        // 32-pixel icon for a 16-pixel list, is turned back into an image and rescaled to size by
        // size.
        if (icon.GetWidth() == size && icon.GetHeight() == size) {
            images->Add(icon);
            continue;
        }
        wxBitmap back;
        back.CopyFromIcon(icon);
        wxImage image = back.ConvertToImage();
        image.Rescale(size, size, wxIMAGE_QUALITY_NORMAL);
        images->Add(wxBitmap(image, -1));
    }
    // The tree takes the new list over and deletes it later, along with any list it replaces that
    // it owned.
    AssignImageList(images);
}

void PvTreeCtrl::SetItemText(const wxTreeItemId& item, const wxString& text) {
    wxTreeCtrl::SetItemText(item, text);
    // Every text change refits the font of the whole tree, not only of this item.
    FitTexts();
}

void PvTreeCtrl::FitTexts() {
    wxFont font = GetFont();
    if (!font.IsOk()) return;
    // The first valid font's point size is kept as the largest size ever tried.
    if (base_points_ == 0) base_points_ = font.GetPointSize();
    const wxTreeItemId root = GetRootItem();
    if (!root.IsOk()) return;
    // Where each item's text starts does not depend on the font; its width does.
    std::vector<std::pair<int, wxString>> items;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = GetFirstChild(root, cookie); item.IsOk();
         item = GetNextChild(root, cookie)) {
        wxRect rect;
        // Only the root's direct children for which the tree reports a rectangle take part.
        if (GetBoundingRect(item, rect, true)) items.emplace_back(rect.x, GetItemText(item));
    }
    if (items.empty()) return;
    const int right = GetClientSize().GetWidth();
    wxClientDC dc(this);
    int points = base_points_;
    // Each size is tried from the base down. With a base of 10, if 10, 9 and 8 are all too wide,
    // the loop ends at 7, which is used without being measured.
    for (; points > kSmallestPoints; --points) {
        font.SetPointSize(points);
        dc.SetFont(font);
        bool fits = true;
        for (const auto& item : items) {
            // A pixel of the selection's frame on either side of the text.
            if (item.first + dc.GetTextExtent(item.second).GetWidth() + 2 > right) {
                fits = false;
                break;
            }
        }
        if (fits) break;
    }
    // Nothing is set when the size found is already the font's.
    if (points == GetFont().GetPointSize()) return;
    font.SetPointSize(points);
    SetFont(font);
}
