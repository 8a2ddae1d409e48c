/*
 * Keeps one tree item per kind in items_, indexed by kind number, so GetItem maps a kind to its
 * item and KindOf maps an item back by a linear search. Every label change goes through
 * SetKindLabel, which takes its text from KindOutcomeText for the kind and an optional device; the
 * bulk methods only loop it over all kinds. Create must run first, since every other member uses
 * tree_ and items_.
 */
#include "window/content/kind_tree_pane.h"

#include "common/face_layout.h"
#include "domain/kind_obj.h"
#include "window/base/pv_tree_ctrl.h"
#include "window/content/kind_outcome_text.h"
#include "window/content/screen_font.h"

void KindTreePane::Create(wxWindow* parent, int id) {
    const FaceRect t = GetFaceRect(wxS("/face/kindwindow/treectrl"));
    tree_ = new PvTreeCtrl(parent, id, wxPoint(t.x, t.y), wxSize(t.width, t.height),
                           wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxBORDER_NONE);
    tree_->SetBackgroundColour(ScreenFont::FaceColour("/face/kindwindow/treectrl/colour"));
    tree_->SetIndent(2);
    const wxTreeItemId root = tree_->AddRoot(wxS("root"));
    for (std::uint32_t kind = 0; kind < kKindCount; ++kind) {
        const int image = static_cast<int>(kind);
        // The item's normal and selected image index is its kind number, so images follow kind
        // order.
        items_[kind] = tree_->AppendItem(root, wxString(), image, image);
        // No device is known yet, so each label starts as the kind's name alone.
        SetKindLabel(kind, nullptr);
    }
}

wxTreeItemId KindTreePane::GetItem(std::uint32_t kind) const {
    // Out-of-range kinds get a default id, which fails IsOk, so SetKindLabel skips them quietly.
    return kind < kKindCount ? items_[kind] : wxTreeItemId();
}

int KindTreePane::KindOf(const wxTreeItemId& item) const {
    if (!item.IsOk()) return -1;
    for (std::uint32_t kind = 0; kind < kKindCount; ++kind) {
        // Comparing wxTreeItemId values finds the item; any item not in items_, the hidden root
        // included, gives -1.
        if (items_[kind] == item) return static_cast<int>(kind);
    }
    return -1;
}

void KindTreePane::SetKindLabel(std::uint32_t kind, const Device* device) {
    const wxTreeItemId item = GetItem(kind);
    if (!item.IsOk()) return;
    tree_->SetItemText(item, KindOutcomeText::TreeLabel(kind, device));
}

void KindTreePane::RestoreKindLabels(const Device& device) {
    for (std::uint32_t kind = 0; kind < kKindCount; ++kind) SetKindLabel(kind, &device);
}

void KindTreePane::ResetKindLabels() {
    for (std::uint32_t kind = 0; kind < kKindCount; ++kind) SetKindLabel(kind, nullptr);
    // Unselect also forgets the current item, so that the next selection of the same kind is
    // reported again.
    tree_->Unselect();
    tree_->UnselectAll();
}

void KindTreePane::TranslateLabels(const Device* device) {
    for (std::uint32_t kind = 0; kind < kKindCount; ++kind) SetKindLabel(kind, device);
}

void KindTreePane::Select(std::uint32_t kind) {
    tree_->SelectItem(GetItem(kind));
}

const char* KindTreePane::KindName(std::uint32_t kind) {
    const KindInfo* info = FindKind(kind);
    return info != nullptr ? info->name : "";
}

wxString KindTreePane::KindLabel(const wxString& name, int count) {
    return KindOutcomeText::CountLabel(name, count);
}
