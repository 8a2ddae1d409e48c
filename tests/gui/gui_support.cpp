/*
 * Helpers the window tests use to drive wx windows under GTK and inspect the result. They pump the
 * active event loop until a condition holds or time runs out, simulate clicks through the pointer,
 * take snapshots and screenshots, capture stderr and filter GTK warnings, and walk a window tree
 * for text that does not fit. Actions end with a short pump, so their effect is processed before
 * the test looks. The fit check dispatches on each control's kind in CheckWindow and recurses
 * through shown children, collecting problems as strings instead of failing. ScopedDomainOption
 * swaps the global g_domainOption for its lifetime and puts the kept one back.
 */
#include "gui_support.h"

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/grid.h>
#include <wx/hyperlink.h>
#include <wx/image.h>
#include <wx/renderer.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/main_app.h"
#include "common/app_util.h"
#include "domain/domain_option.h"
#include "window/base/pv_photo_check_cell_render.h"
#include "window/base/pv_word_button.h"

namespace gui_test {

// The root AppUtil reports wins; only when it is empty does the build-time BV_ROOT_DIR path stand
// in.
wxString AppRoot() {
    const wxString root = AppUtil::GetAppRoot();
    if (!root.empty()) return root;
    return wxString::FromUTF8(BV_ROOT_DIR);
}

wxString OutputDir() {
    return AppRoot();
}

// Each pass yields the active loop for every event category, processes pending events and, only
// with a GUI, idle events, then tests done; between passes it sleeps 2 ms. With seconds = 0.1 that
// is at most about 50 passes.
bool PumpUntil(const std::function<bool()>& done, double seconds) {
    // Going through duration<double> keeps fractional waits such as 0.12 s exact instead of
    // truncating them to whole seconds.
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(seconds));
    for (;;) {
        if (wxTheApp != nullptr) {
            wxEventLoopBase* loop = wxEventLoopBase::GetActive();
            // YieldFor is skipped while the loop is already yielding, so a pump from inside a
            // handler does not yield reentrantly.
            if (loop != nullptr && !loop->IsYielding()) loop->YieldFor(wxEVT_CATEGORY_ALL);
            wxTheApp->ProcessPendingEvents();
            if (HaveGui()) wxTheApp->ProcessIdle();
        }
        if (done()) return true;
        // At the deadline done is asked once more, so a condition met during the last pass still
        // counts as success.
        if (std::chrono::steady_clock::now() > end) return done();
        wxMilliSleep(2);
    }
}

// The condition never holds, so this always pumps the full time.
void PumpFor(double seconds) {
    PumpUntil([] { return false; }, seconds);
}

// Remembers the option object in place now; the destructor restores it.
ScopedDomainOption::ScopedDomainOption() : kept_(g_domainOption) {}

// The file stream is a temporary, so it is flushed and closed at the end of the statement, before
// Load reads the file.
ScopedDomainOption::ScopedDomainOption(const std::string& text) : ScopedDomainOption() {
    const std::string path = dir_ / "option.cfg";
    std::ofstream(path, std::ios::binary) << text;
    g_domainOption = new DomainOption(wxString::FromUTF8(path));
    g_domainOption->Load();
}

// Only an option this object installed differs from the kept one, so the kept one is never
// deleted.
ScopedDomainOption::~ScopedDomainOption() {
    if (g_domainOption != kept_) delete g_domainOption;
    g_domainOption = kept_;
}

// Warps the default seat's pointer to screen coordinates; without a display, seat or pointer it
// does nothing. The flush sends the move to the server at once.
void MovePointer(const wxPoint& screen) {
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display != nullptr ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer == nullptr) return;
    gdk_device_warp(pointer, gdk_display_get_default_screen(display), screen.x, screen.y);
    gdk_display_flush(display);
}

// ---------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------

namespace {

// Returns false for a null window or one not shown on screen. Raising the top-level window puts it
// above others so the click lands on it, and the pauses let the raise, the move and the click each
// be processed before the next step.
bool SimulateAt(wxWindow* window, const wxPoint& clientPoint, bool twice) {
    if (window == nullptr || !window->IsShownOnScreen()) return false;
    wxTopLevelWindow* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(window));
    if (top != nullptr) top->Raise();
    PumpFor(0.02);
    wxUIActionSimulator sim;
    // The simulator works in screen coordinates, so the client point is converted first.
    const wxPoint screen = window->ClientToScreen(clientPoint);
    sim.MouseMove(screen);
    PumpFor(0.02);
    if (twice) {
        sim.MouseDblClick();
    } else {
        sim.MouseClick();
    }
    PumpFor(0.05);
    return true;
}

}  // namespace

// Clicks the client area's centre: a 100 x 30 window is clicked at (50, 15).
bool Click(wxWindow* window) {
    if (window == nullptr) return false;
    const wxSize size = window->GetClientSize();
    return SimulateAt(window, wxPoint(size.x / 2, size.y / 2), false);
}

bool ClickAt(wxWindow* window, const wxPoint& clientPoint) {
    return SimulateAt(window, clientPoint, false);
}

bool DoubleClickAt(wxWindow* window, const wxPoint& clientPoint) {
    return SimulateAt(window, clientPoint, true);
}

// Bypasses the mouse: the handlers run synchronously before this returns, and they see window as
// the event object.
void SendCommand(wxWindow* window, wxEventType type, int id) {
    wxCommandEvent event(type, id);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

namespace {

// Asks every shown window of the tree to paint again (a skinned frame may ignore a refresh of
// itself, its children do not).
void RefreshTree(wxWindow* window) {
    window->Refresh();
    for (wxWindow* child : window->GetChildren()) {
        // Hidden children and everything below them are not refreshed.
        if (child->IsShown()) RefreshTree(child);
    }
}

}  // namespace

// Returns an empty image for a window not shown on screen or of zero size. Update paints the
// invalidated area at once; the 0.12 s pump lets children repaint too before the copy.
wxImage WindowImage(wxWindow* window) {
    if (window == nullptr || !window->IsShownOnScreen()) return wxImage();
    RefreshTree(window);
    window->Update();
    PumpFor(0.12);
    const wxRect rect(wxPoint(0, 0), window->GetSize());
    if (rect.width <= 0 || rect.height <= 0) return wxImage();
    // The window's own surface, children included (the screen's root window may hand back
    // what it showed before the last repaint).
    wxBitmap bitmap(rect.width, rect.height, 24);
    {
        // The scope ends both DCs before ConvertToImage, so the bitmap is no longer selected into
        // the memory DC.
        wxWindowDC source(window);
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, rect.width, rect.height, &source, 0, 0);
    }
    return bitmap.ConvertToImage();
}

// Creates every missing folder of the path, then writes PNG; false when there is no image or
// saving fails.
bool SaveScreenshot(wxWindow* window, const wxString& path) {
    const wxImage image = WindowImage(window);
    if (!image.IsOk()) return false;
    wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return image.SaveFile(path, wxBITMAP_TYPE_PNG);
}

// Pending stderr output is flushed first, so it is not captured. Descriptor 2 is redirected into a
// temporary file; if the file cannot be made or the redirect fails, file_ stays null and the
// capture is inactive.
StderrCapture::StderrCapture() {
    std::fflush(stderr);
    file_ = std::tmpfile();
    if (file_ == nullptr) return;
    saved_ = dup(STDERR_FILENO);
    if (saved_ < 0 || dup2(fileno(file_), STDERR_FILENO) < 0) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

StderrCapture::~StderrCapture() {
    Stop();
}

// Restores descriptor 2, reads back everything written and writes it to the real stderr so the log
// still shows it. Later calls, including the destructor's, return an empty string.
std::string StderrCapture::Stop() {
    if (file_ == nullptr) return std::string();
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
    std::string text;
    // Writes left the position at the end, so reading starts from the beginning.
    std::rewind(file_);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, n);
    std::fclose(file_);
    file_ = nullptr;
    std::fwrite(text.data(), 1, text.size(), stderr);
    return text;
}

// Collects each line holding a GLib "-WARNING **" or "-CRITICAL **" marker, "*** BUG ***" or
// "Invalid rectangle". The regex is static, so it is compiled once.
std::vector<std::string> ToolkitWarnings(const std::string& text) {
    static const std::regex kWarning(
        "(-(WARNING|CRITICAL) \\*\\*)|(\\*\\*\\* BUG \\*\\*\\*)|(Invalid rectangle)");
    std::vector<std::string> found;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (std::regex_search(line, kWarning)) found.push_back(line);
    }
    return found;
}

namespace {

// Class name from wx's class info, or "window", followed by the quoted label if there is one; used
// in every problem message.
std::string Describe(wxWindow* window) {
    std::string name = window->GetClassInfo() != nullptr
                           ? wxString(window->GetClassInfo()->GetClassName()).ToStdString()
                           : std::string("window");
    const wxString label = window->GetLabel();
    if (!label.empty()) name += " \"" + label.ToStdString(wxConvUTF8) + "\"";
    return name;
}

std::string Text(const wxString& text) {
    return "\"" + text.ToStdString(wxConvUTF8) + "\"";
}

// Texts that are cut lose their meaning at once: dates, times, durations, counts, sizes.
bool MustShowWhole(const wxString& value) {
    // The whole text must match: a leading digit, then digits and date, time and size punctuation,
    // then an optional unit of one or two letters. "12:30" and "3.2 MB" match; "Photos" and an
    // empty string do not.
    static const std::regex kFigures("[0-9][0-9 :./()TZ+-]*( ?[A-Za-z]{1,2})?");
    return std::regex_match(value.ToStdString(wxConvUTF8), kFigures);
}

// The native controls that size themselves to their label.
bool IsNativeLabel(wxWindow* window) {
    return dynamic_cast<wxCheckBox*>(window) != nullptr ||
           dynamic_cast<wxButton*>(window) != nullptr ||
           dynamic_cast<wxStaticText*>(window) != nullptr ||
           dynamic_cast<wxGenericHyperlinkCtrl*>(window) != nullptr;
}

// Controls whose rectangles the parent check keeps inside the parent and apart from each other.
bool IsLabelled(wxWindow* window) {
    return IsNativeLabel(window) || dynamic_cast<PvWordButton*>(window) != nullptr ||
           dynamic_cast<wxGauge*>(window) != nullptr;
}

// Column labels are measured in the label font with 8 pixels of padding. In cells, text starts 2
// pixels in, or after the check box for the photo renderer, plus 2 pixels at the end. Example: a
// 50-pixel text in a 50-pixel column needs 2 + 50 + 2 = 54, reported as "needs 54 of 50".
void CheckGrid(wxGrid* grid, std::vector<std::string>& problems) {
    wxClientDC dc(grid->GetGridWindow());
    if (grid->GetColLabelSize() > 0) {
        dc.SetFont(grid->GetLabelFont());
        for (int col = 0; col < grid->GetNumberCols(); ++col) {
            const int width = grid->GetColSize(col);
            // Hidden columns have no width and are skipped.
            if (width <= 0) continue;
            const wxString label = grid->GetColLabelValue(col);
            // The header draws its label with a few pixels of padding on either side.
            const int needed = dc.GetTextExtent(label).GetWidth() + 8;
            if (needed > width) {
                problems.push_back("column label " + Text(label) + " needs " +
                                   std::to_string(needed) + " of " + std::to_string(width));
            }
        }
    }
    const int checkWidth = wxRendererNative::Get().GetCheckBoxSize(grid->GetGridWindow()).x;
    for (int row = 0; row < grid->GetNumberRows(); ++row) {
        for (int col = 0; col < grid->GetNumberCols(); ++col) {
            const int width = grid->GetColSize(col);
            if (width <= 0) continue;
            dc.SetFont(grid->GetCellFont(row, col));
            wxGridCellRenderer* renderer = grid->GetCellRenderer(row, col);
            auto* check = dynamic_cast<PvPhotoCheckCellRender*>(renderer);
            wxString shown;
            int start = 2;
            if (check != nullptr) {
                // ShownText gives the text the renderer would draw at this width and row height,
                // possibly shortened.
                shown = check->ShownText(*grid, dc, width, grid->GetRowSize(row));
                start = check->GetCheckX() + checkWidth + 4;
                if (shown != check->GetText() && MustShowWhole(check->GetText())) {
                    problems.push_back("cell " + Text(check->GetText()) + " is shortened");
                }
                // A free text beside a table row's box may run past the cell's edge; a
                // shortened picture name must end inside the cell.
                if (shown == check->GetText() && !MustShowWhole(shown)) shown.clear();
            } else {
                shown = grid->GetCellValue(row, col);
                // Ordinary cells are measured only when they hold figures; other text may be cut.
                if (!MustShowWhole(shown)) shown.clear();
            }
            // wxGrid hands out the renderer with a reference added; it is released before any
            // continue, so every path gives it back.
            if (renderer != nullptr) renderer->DecRef();
            if (shown.empty()) continue;
            const int needed = start + dc.GetTextExtent(shown).GetWidth() + 2;
            if (needed > width) {
                problems.push_back("cell " + Text(shown) + " (row " + std::to_string(row) +
                                   ") needs " + std::to_string(needed) + " of " +
                                   std::to_string(width));
            }
        }
    }
}

// Checks only the root's direct children, by their text rectangle; items with no rectangle are
// skipped. GetRight is inclusive, so an item fits while its right edge is below width, i.e. at
// most width - 1.
void CheckTree(wxTreeCtrl* tree, std::vector<std::string>& problems) {
    const int width = tree->GetClientSize().x;
    wxTreeItemIdValue cookie;
    const wxTreeItemId root = tree->GetRootItem();
    if (!root.IsOk()) return;
    for (wxTreeItemId item = tree->GetFirstChild(root, cookie); item.IsOk();
         item = tree->GetNextChild(root, cookie)) {
        wxRect rect;
        if (!tree->GetBoundingRect(item, rect, true)) continue;
        if (rect.GetRight() >= width) {
            problems.push_back("tree item " + Text(tree->GetItemText(item)) + " ends at " +
                               std::to_string(rect.GetRight() + 1) + " of " +
                               std::to_string(width));
        }
    }
}

// The texts of the GTK labels inside a widget, as GTK draws them (mnemonic marks taken out).
void GtkLabelsOf(GtkWidget* widget, std::vector<std::string>& texts) {
    if (widget == nullptr) return;
    if (GTK_IS_LABEL(widget)) {
        texts.push_back(gtk_label_get_text(GTK_LABEL(widget)));
        return;
    }
    if (!GTK_IS_CONTAINER(widget)) return;
    // The list is new and owned by the caller; g_list_free frees only the list, not the widgets.
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* child = children; child != nullptr; child = child->next)
        GtkLabelsOf(GTK_WIDGET(child->data), texts);
    g_list_free(children);
}

// A hidden window is skipped with its whole subtree. Buttons are checked against what GTK actually
// draws, other native labels against their best size, word buttons by where their text ends, and
// grids and trees by their own checks.
void CheckWindow(wxWindow* window, std::vector<std::string>& problems) {
    if (!window->IsShown()) return;
    const wxSize size = window->GetSize();
    if (auto* button = dynamic_cast<wxButton*>(window)) {
        // What GTK draws: the text of the label inside the native button, which is GTK's own
        // stock label when it shows a stock item for the button. It must be the button's own
        // label, and it must fit inside the size the button was given (its label's extent and a
        // margin, which may be smaller than the toolkit's wish).
        std::vector<std::string> labels;
        GtkLabelsOf(static_cast<GtkWidget*>(button->GetHandle()), labels);
        const wxString drawn = labels.empty() ? wxString() : wxString::FromUTF8(labels[0]);
        const wxString own = wxControl::RemoveMnemonics(button->GetLabel());
        // Covers both no label at all and several labels, as well as a label that differs from the
        // button's.
        if (labels.size() != 1 || drawn != own) {
            problems.push_back(Describe(window) + " shows " + Text(drawn) + " for " + Text(own));
        }
        wxClientDC dc(button);
        dc.SetFont(button->GetFont());
        const wxSize text = dc.GetTextExtent(drawn);
        // Example: a label 30 x 15 in a 36-pixel-wide button needs 38 and is reported.
        if (text.x + 8 > size.x || text.y > size.y) {
            problems.push_back(Describe(window) + " label needs " + std::to_string(text.x + 8) +
                               " x " + std::to_string(text.y) + ", has " + std::to_string(size.x) +
                               " x " + std::to_string(size.y));
        }
    } else if (IsNativeLabel(window)) {
        const wxSize best = window->GetBestSize();
        if (best.x > size.x || best.y > size.y) {
            problems.push_back(Describe(window) + " needs " + std::to_string(best.x) + " x " +
                               std::to_string(best.y) + ", has " + std::to_string(size.x) + " x " +
                               std::to_string(size.y));
        }
    } else if (auto* button = dynamic_cast<PvWordButton*>(window)) {
        wxClientDC dc(button);
        dc.SetFont(button->GetFont());
        const int end = button->GetTextX() + dc.GetTextExtent(button->GetLabel()).GetWidth();
        if (end > size.x) {
            problems.push_back(Describe(window) + " label ends at " + std::to_string(end) + " of " +
                               std::to_string(size.x));
        }
    } else if (auto* grid = dynamic_cast<wxGrid*>(window)) {
        CheckGrid(grid, problems);
    } else if (auto* tree = dynamic_cast<wxTreeCtrl*>(window)) {
        CheckTree(tree, problems);
    }
    // Controls with text lie inside their parent and apart from each other.
    std::vector<wxWindow*> labelled;
    for (wxWindow* child : window->GetChildren()) {
        // Top-level children are separate windows with their own placement and are left out.
        if (!child->IsShown() || child->IsTopLevel()) continue;
        if (IsLabelled(child)) {
            // Child rectangles are in the parent's client coordinates, so they are compared with
            // the client area from (0, 0).
            if (!wxRect(window->GetClientSize()).Contains(child->GetRect())) {
                problems.push_back(Describe(child) + " reaches past " + Describe(window));
            }
            // Each new labelled child is tested only against earlier ones, so each overlapping
            // pair is reported once.
            for (wxWindow* other : labelled) {
                if (other->GetRect().Intersects(child->GetRect()))
                    problems.push_back(Describe(child) + " overlaps " + Describe(other));
            }
            labelled.push_back(child);
        }
        CheckWindow(child, problems);
    }
}

}  // namespace

// An empty result means nothing was found; a null root gives an empty result too.
std::vector<std::string> TextFitProblems(wxWindow* root) {
    std::vector<std::string> problems;
    if (root != nullptr) CheckWindow(root, problems);
    return problems;
}

// Depth-first in child order; parent itself is not tested, and the first match wins.
wxWindow* FindChild(wxWindow* parent, const std::function<bool(wxWindow*)>& match) {
    if (parent == nullptr) return nullptr;
    for (wxWindow* child : parent->GetChildren()) {
        if (match(child)) return child;
        if (wxWindow* found = FindChild(child, match)) return found;
    }
    return nullptr;
}

// The id is taken before Destroy because the pointer may dangle afterwards; the wait ends when no
// window with that id exists, and the extra pump handles events queued by the destruction.
void DestroyAndWait(wxWindow* window) {
    if (window == nullptr) return;
    wxWindowID id = window->GetId();
    window->Destroy();
    PumpUntil([id] { return wxWindow::FindWindowById(id) == nullptr; });
    PumpFor(0.05);
}

}  // namespace gui_test
