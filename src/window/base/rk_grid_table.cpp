/*
 * A read-only grid table whose cell texts come from a CellText callback called on demand. It keeps
 * only the row count, one check flag per row and the column labels. Column 0 shares one check-box
 * attribute drawn by RkGridCheckRenderer, which reads the row's text and check flag from the table
 * at each draw. The other columns share one left-aligned, vertically centred text attribute.
 * SetRows replaces the whole content and is the only way rows appear; rows go away only from the
 * end or all at once. Every change is reported to the attached grid through Notify.
 */
#include "window/base/rk_grid_table.h"

#include <algorithm>

#include "window/base/text_clip.h"

RkGridTable::RkGridTable() {
    check_attr_ = new wxGridCellAttr();
    check_attr_->SetRenderer(new RkGridCheckRenderer());
    check_attr_->SetReadOnly(true);
    text_attr_ = new wxGridCellAttr();
    text_attr_->SetAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
    text_attr_->SetReadOnly(true);
}

RkGridTable::~RkGridTable() {
    check_attr_->DecRef();
    // Only the table's own references are released here; references the grid took through GetAttr
    // are the grid's to release.
    text_attr_->DecRef();
}

void RkGridTable::Notify(int message, int pos, int count) {
    // With no grid attached or nothing to report, no message goes out, so emptying a table that
    // had no rows sends nothing.
    if (GetView() == nullptr || count <= 0) return;
    wxGridTableMessage m(this, message, pos, count);
    GetView()->ProcessTableMessage(m);
}

void RkGridTable::SetRows(int rows, CellText text) {
    const int old = rows_;
    // The rows are dropped before the view hears of it, so anything it asks meanwhile finds none.
    rows_ = 0;
    checked_.clear();
    Notify(wxGRIDTABLE_NOTIFY_ROWS_DELETED, 0, old);
    text_ = std::move(text);
    // A negative row count becomes 0, and every new row starts unchecked.
    rows_ = std::max(rows, 0);
    checked_.assign(static_cast<std::size_t>(rows_), 0);
    // For an append message the toolkit reads the first number as the count appended; AppendCols
    // passes its count the same way.
    Notify(wxGRIDTABLE_NOTIFY_ROWS_APPENDED, rows_, rows_);
}

wxString RkGridTable::GetText(int row, int col) const {
    if (!text_ || row < 0 || row >= rows_ || col < 0 || col >= static_cast<int>(labels_.size()))
        return wxString();
    return text_(row, col);
}

bool RkGridTable::IsChecked(int row) const {
    // Out-of-range rows read as unchecked, and SetChecked ignores them.
    return row >= 0 && row < rows_ && checked_[static_cast<std::size_t>(row)] != 0;
}

void RkGridTable::SetChecked(int row, bool checked) {
    if (row >= 0 && row < rows_) checked_[static_cast<std::size_t>(row)] = checked ? 1 : 0;
}

void RkGridTable::Toggle(int row) {
    SetChecked(row, !IsChecked(row));
}

void RkGridTable::SetAllChecked(bool checked) {
    std::fill(checked_.begin(), checked_.end(), checked ? 1 : 0);
}

std::vector<int> RkGridTable::GetCheckedRows() const {
    std::vector<int> rows;
    for (int row = 0; row < rows_; ++row)
        if (checked_[static_cast<std::size_t>(row)] != 0) rows.push_back(row);
    return rows;
}

int RkGridTable::GetNumberRows() {
    return rows_;
}

int RkGridTable::GetNumberCols() {
    return static_cast<int>(labels_.size());
}

wxString RkGridTable::GetValue(int row, int col) {
    // Column 0 is drawn by the check renderer from GetText, so the grid gets only a space there.
    // An empty text also becomes a space.
    if (col == 0) return wxS(" ");
    const wxString text = GetText(row, col);
    if (text.empty()) return wxS(" ");
    wxGrid* grid = GetView();
    if (grid == nullptr) return text;
    // The grid measures and draws the value whole, centred on its height: only what the cell
    // can show is handed to it.
    return TextClip::Clip(
        text,
        TextClip::For(grid->GetDefaultCellFont(), grid->GetColSize(col), grid->GetRowSize(row)),
        TextClip::Lines::kMiddleOfGridValue);
}

// Writes from the grid are dropped; every cell is read-only through its attribute.
void RkGridTable::SetValue(int, int, const wxString&) {}

bool RkGridTable::IsEmptyCell(int, int) {
    return false;
}

void RkGridTable::Clear() {
    SetRows(0, CellText());
}

bool RkGridTable::DeleteRows(size_t pos, size_t numRows) {
    const auto rows = static_cast<size_t>(rows_);
    // The bound is written as a subtraction so that pos + numRows cannot wrap. With 10 rows, (0,
    // 10) clears and (7, 3) trims to 7, while (2, 3) and (8, 5) fail.
    if (numRows == 0 || pos > rows || numRows > rows - pos) return false;
    if (pos != 0 && pos + numRows != rows) return false;
    if (pos == 0 && numRows == rows) {
        Clear();
        return true;
    }
    rows_ = static_cast<int>(pos);
    // The check flags shrink with the row count, so the remaining rows keep their state.
    checked_.resize(pos);
    Notify(wxGRIDTABLE_NOTIFY_ROWS_DELETED, static_cast<int>(pos), static_cast<int>(numRows));
    return true;
}

bool RkGridTable::AppendCols(size_t numCols) {
    labels_.resize(labels_.size() + numCols);
    Notify(wxGRIDTABLE_NOTIFY_COLS_APPENDED, static_cast<int>(numCols), static_cast<int>(numCols));
    return true;
}

bool RkGridTable::InsertCols(size_t pos, size_t numCols) {
    // A pos equal to the column count appends; the new labels are empty.
    if (pos > labels_.size()) return false;
    labels_.insert(labels_.begin() + static_cast<std::ptrdiff_t>(pos), numCols, wxString());
    Notify(wxGRIDTABLE_NOTIFY_COLS_INSERTED, static_cast<int>(pos), static_cast<int>(numCols));
    return true;
}

bool RkGridTable::DeleteCols(size_t pos, size_t numCols) {
    if (pos > labels_.size() || numCols > labels_.size() - pos) return false;
    const auto first = labels_.begin() + static_cast<std::ptrdiff_t>(pos);
    labels_.erase(first, first + static_cast<std::ptrdiff_t>(numCols));
    Notify(wxGRIDTABLE_NOTIFY_COLS_DELETED, static_cast<int>(pos), static_cast<int>(numCols));
    return true;
}

wxString RkGridTable::GetColLabelValue(int col) {
    if (col < 0 || col >= static_cast<int>(labels_.size())) return wxString();
    return labels_[static_cast<std::size_t>(col)];
}

void RkGridTable::SetColLabelValue(int col, const wxString& label) {
    if (col >= 0 && col < static_cast<int>(labels_.size()))
        labels_[static_cast<std::size_t>(col)] = label;
}

bool RkGridTable::CanHaveAttributes() {
    return true;
}

wxGridCellAttr* RkGridTable::GetAttr(int, int col, wxGridCellAttr::wxAttrKind) {
    wxGridCellAttr* attr = col == 0 ? check_attr_ : text_attr_;
    // The same two objects serve every cell, and each call adds a reference for the grid to
    // release. The row and the kind are not looked at.
    attr->IncRef();
    return attr;
}

RkGridCheckRenderer::RkGridCheckRenderer() {
    // Table check cells centre the box vertically and draw no checked frame.
    SetCentred();
}

void RkGridCheckRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect,
                               int row, int col, bool isSelected) {
    // One renderer serves all rows of column 0, so it takes the row's text and check state from
    // the table just before drawing. Outside such a table it draws whatever it last held.
    auto* table = dynamic_cast<RkGridTable*>(grid.GetTable());
    if (table != nullptr) {
        SetText(table->GetText(row, 0));
        SetChecked(table->IsChecked(row));
    }
    PvPhotoCheckCellRender::Draw(grid, attr, dc, rect, row, col, isSelected);
}

wxGridCellRenderer* RkGridCheckRenderer::Clone() const {
    // The new renderer copies no state; Draw reloads the text and check state from the table.
    return new RkGridCheckRenderer();
}
