// The kind screen's tree: one item per kind, in kind order, each labelled with the kind's name
// and, once its result arrived, its count in parentheses or what kept it from being read whole
// (KindOutcomeText). Every label is built from the Device, never from a label's text.
#pragma once

#include <wx/string.h>
#include <wx/treebase.h>

#include <cstdint>

#include "ib/wz_ib.h"

class Device;
class PvTreeCtrl;
class wxWindow;

class KindTreePane {
  public:
    // The tree at "/face/kindwindow/treectrl" with a hidden root and the eleven kind items, each
    // labelled with its name.
    void Create(wxWindow* parent, int id);

    PvTreeCtrl* GetTree() const { return tree_; }
    wxTreeItemId GetItem(std::uint32_t kind) const;
    // The kind of a tree item; -1 for an item that is no kind's.
    int KindOf(const wxTreeItemId& item) const;

    // The kind's label from what the device holds of it (device null: the name alone).
    void SetKindLabel(std::uint32_t kind, const Device* device);
    // Every kind's label from what the device holds.
    void RestoreKindLabels(const Device& device);
    // Every kind with its name alone, and no selection.
    void ResetKindLabels();
    // After a language change: every label again in the new language, from the device shown
    // (null: names alone).
    void TranslateLabels(const Device* device);
    // Selecting an item reports the selection change, which shows the kind.
    void Select(std::uint32_t kind);

    // The untranslated name of a kind ("Call History", ...); empty above 10.
    static const char* KindName(std::uint32_t kind);
    // The tree label of a kind read whole: the name, a blank and the count in parentheses.
    static wxString KindLabel(const wxString& name, int count);

  private:
    PvTreeCtrl* tree_ = nullptr;
    wxTreeItemId items_[kKindCount];
};
