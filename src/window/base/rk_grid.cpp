/*
 * Adds to the toolkit grid a row list that also counts selected blocks, Ctrl+click toggling of
 * whole rows, and clearing of the selection by a click below the last row. It also adds a repaint
 * of one cell, reference-free access to cell renderers and editors, column helpers, and a tooltip
 * with the whole text of a shortened picture cell. The two cell-area mouse handlers are bound in
 * Create, so a grid made with the default constructor gets them only once Create succeeds. The
 * motion handler combines PeekCellRenderer, GetRowTable and the renderer's ShownText. It feeds a
 * table's row text into the shared renderer before measuring.
 */
#include "window/base/rk_grid.h"

#include <wx/dcclient.h>

#include <algorithm>

#include "window/base/pv_photo_check_cell_render.h"
#include "window/base/rk_grid_table.h"
#include "window/base/text_clip.h"

wxIMPLEMENT_CLASS(RkGrid, wxGrid);

// Only the cell click comes through the event table; the plain mouse events of the cell area are
// bound in Create.
wxBEGIN_EVENT_TABLE(RkGrid, wxGrid)
    EVT_GRID_CELL_LEFT_CLICK(RkGrid::OnCellLeftClick)
wxEND_EVENT_TABLE()

RkGrid::RkGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
               const wxString& name) {
    Create(parent, id, pos, size, style, name);
}

bool RkGrid::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                    long style, const wxString& name) {
    if (!wxGrid::Create(parent, id, pos, size, style, name)) return false;
    GetGridWindow()->Bind(wxEVT_LEFT_DOWN, &RkGrid::OnGridWindowLeftDown, this);
    GetGridWindow()->Bind(wxEVT_MOTION, &RkGrid::OnGridWindowMotion, this);
    return true;
}

wxArrayInt RkGrid::GetSelectedRows() const {
    wxArrayInt rows = wxGrid::GetSelectedRows();
    const wxGridCellCoordsArray tops = GetSelectionBlockTopLeft();
    const wxGridCellCoordsArray bottoms = GetSelectionBlockBottomRight();
    // With no selected blocks, only the wholly selected rows are returned. With blocks, the
    // shorter of the two corner arrays sets how many are read.
    if (tops.empty() || bottoms.empty()) return rows;
    const int lastCol = GetNumberCols() - 1;
    const size_t count = std::min(tops.size(), bottoms.size());
    // With five columns, suppose row 2 is wholly selected and is reported again as block
    // (2,0)-(2,4). That block is skipped. Block (4,1)-(6,3) then adds 4, 5 and 6, giving 2, 4, 5,
    // 6.
    for (size_t i = 0; i < count; ++i) {
        // The toolkit also reports a wholly selected row as a block over every column; that
        // block is the row listed above, not a selection of its own.
        if (tops[i].GetCol() == 0 && bottoms[i].GetCol() == lastCol) {
            bool listed = true;
            for (int row = tops[i].GetRow(); row <= bottoms[i].GetRow() && listed; ++row) {
                listed = rows.Index(row) != wxNOT_FOUND;
            }
            if (listed) continue;
        }
        for (int row = tops[i].GetRow(); row <= bottoms[i].GetRow(); ++row) rows.Add(row);
    }
    return rows;
}

wxGridCellRenderer* RkGrid::PeekCellRenderer(int row, int col) const {
    wxGridCellRenderer* renderer = GetCellRenderer(row, col);
    // GetCellRenderer hands back a reference for the caller. It is dropped here while another
    // holder keeps the object alive, so the pointer stays valid as long as the grid keeps its
    // renderer. With a count of 1 the reference is kept.
    if (renderer && renderer->GetRefCount() > 1) renderer->DecRef();
    return renderer;
}

wxGridCellEditor* RkGrid::PeekCellEditor(int row, int col) const {
    wxGridCellEditor* editor = GetCellEditor(row, col);
    if (editor && editor->GetRefCount() > 1) editor->DecRef();
    return editor;
}

void RkGrid::RefreshCell(int row, int col) {
    if (row < 0 || col < 0 || row >= GetNumberRows() || col >= GetNumberCols()) return;
    // CellToRect gives unscrolled grid coordinates, while the cell area repaints in scrolled
    // window coordinates. A hidden row or column gives a zero size, and nothing is repainted.
    const wxRect rect = CellToRect(row, col);
    if (rect.width <= 0 || rect.height <= 0) return;
    const wxPoint scrolled = CalcScrolledPosition(rect.GetTopLeft());
    GetGridWindow()->RefreshRect(wxRect(scrolled, rect.GetSize()), true);
}

bool RkGrid::RemoveRows(int pos, int count, bool updateLabels) {
    if (count == 0) return false;
    return DeleteRows(pos, count, updateLabels);
}

bool RkGrid::RemoveColumns(int pos, int count, bool updateLabels) {
    if (count == 0) return false;
    return DeleteCols(pos, count, updateLabels);
}

void RkGrid::ClearRows() {
    // With no rows this does nothing and reports false.
    RemoveRows(0, GetNumberRows(), true);
}

void RkGrid::HideColumnsFrom(int first) {
    // A negative first starts at column 0.
    for (int col = std::max(first, 0); col < GetNumberCols(); ++col) SetColSize(col, 0);
}

void RkGrid::SetColumnLabel(int col, const wxString& label, int width) {
    SetColLabelValue(col, label);
    SetColSize(col, width);
}

void RkGrid::SetColumns(const std::vector<std::pair<wxString, int>>& columns) {
    const int count = GetNumberCols();
    for (int col = 0; col < count; ++col) {
        if (GetColSize(col) != 0) SetColSize(col, 0);
    }
    for (int col = 0; col < count && col < static_cast<int>(columns.size()); ++col) {
        SetColLabelValue(col, columns[col].first);
    }
    // With four columns and {("Name", 120), ("Size", 0)}, all four first go to width 0 and columns
    // 0 and 1 get the labels. Then column 1 stays at 0 and column 0 becomes 120. Entries past the
    // grid's column count are ignored.
    for (int col = std::min(count, static_cast<int>(columns.size())) - 1; col >= 0; --col) {
        if (columns[col].second > 0) SetColSize(col, columns[col].second);
    }
}

void RkGrid::AppendColumn(const wxString& label, int width, bool visible) {
    AppendCols(1, true);
    const int col = GetNumberCols() - 1;
    if (!visible) {
        // A hidden column gets neither a label nor a width.
        HideCol(col);
        return;
    }
    ShowCol(col);
    SetColLabelValue(col, label);
    SetColSize(col, width);
    // This alignment applies to every column label of the grid, not only the new one.
    SetColLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
}

void RkGrid::OnCellLeftClick(wxGridEvent& event) {
    const int row = event.GetRow();
    // Without Ctrl, the grid's own click handling runs. With Ctrl, the event is not skipped, so
    // only the toggle below changes the selection.
    if (!event.CmdDown()) {
        event.Skip();
        return;
    }
    // A row counts as selected when its first cell is in the selection. SelectRow with true keeps
    // the rows already selected.
    if (IsInSelection(row, 0)) {
        DeselectRow(row);
        ForceRefresh();
    } else {
        SelectRow(row, true);
    }
}

void RkGrid::OnGridWindowLeftDown(wxMouseEvent& event) {
    // The click's position in the cell area is scrolled; the row lookup takes the whole grid's
    // coordinates, so that the empty area under the last row is found also after scrolling.
    const wxPoint logical = CalcUnscrolledPosition(event.GetPosition());
    // With false as the second argument, a y below the last row gives wxNOT_FOUND instead of the
    // last row.
    if (YToRow(logical.y, false) == wxNOT_FOUND) ClearSelection();
    // Skipped so that the grid still handles the click itself.
    event.Skip();
}

void RkGrid::OnGridWindowMotion(wxMouseEvent& event) {
    // Skipped first so that the grid's own motion handling runs whatever happens below.
    event.Skip();
    const wxPoint logical = CalcUnscrolledPosition(event.GetPosition());
    const int row = YToRow(logical.y);
    const int col = XToCol(logical.x);
    wxString tip;
    if (row != wxNOT_FOUND && col != wxNOT_FOUND) {
        auto* picture = dynamic_cast<PvPhotoCheckCellRender*>(PeekCellRenderer(row, col));
        // A table of record rows shares one renderer among its rows: it takes the row's text.
        RkGridTable* table = GetRowTable();
        if (picture != nullptr && table != nullptr) picture->SetText(table->GetText(row, col));
        // A table row's value runs on to the cell's edge; a picture's name is shortened.
        if (picture != nullptr && !picture->IsCentred()) {
            wxClientDC dc(GetGridWindow());
            // The cell's own font is used so the measured text matches what Draw shows. The column
            // and row sizes stand for the drawn rectangle.
            dc.SetFont(GetCellFont(row, col));
            if (picture->ShownText(*this, dc, GetColSize(col), GetRowSize(row)) !=
                picture->GetText())
                tip = TextClip::Tooltip(picture->GetText(), GetGridWindow());
        }
    }
    wxWindow* area = GetGridWindow();
    // An unchanged tooltip is left alone, so moving within the same cell does not set it again.
    if (tip == area->GetToolTipText()) return;
    if (tip.empty()) {
        area->UnsetToolTip();
    } else {
        area->SetToolTip(tip);
    }
}

RkGridTable* RkGrid::GetRowTable() const {
    // Null when the grid has no table or a table of another type.
    return dynamic_cast<RkGridTable*>(GetTable());
}
