// The parts of the main frame: the title bar (buttons, dragging, close and language requests,
// settings menu), the toolbar (buttons, labels, links) and the About box.
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <fstream>
#include <memory>
#include <vector>

#include "app/main_app.h"
#include "common/app_info.h"
#include "common/custom_event.h"
#include "common/face_layout.h"
#include "common/image_util.h"
#include "domain/domain_option.h"
#include "gui_support.h"
#include "window/base/about_dialog_base.h"
#include "window/base/msw/pv_hyperlink_ctrl.h"
#include "window/base/msw/pv_static_bitmap.h"
#include "window/base/msw/pv_static_text.h"
#include "window/base/pv_bitmap_button.h"
#include "window/base/pv_toolbar.h"
#include "window/base/pv_word_button.h"
#include "window/base/title_window.h"

namespace {

// Tests for the main frame's title bar, toolbar and About box, each built inside a RecordingFrame
// that the fixtures make the application's top window, so close and language requests land where
// they can be counted. Expected rectangles come from theme bitmap sizes read through ThemeSize,
// which yields 0x0 when a bitmap fails to load, so tests assert a nonzero size before trusting
// arithmetic built on it. Page-opening tests write a small option file into a temporary directory,
// load it into g_domainOption, and install a recording web page opener that they reset to null
// before checking what was opened. Fixtures pump events until the control is shown on screen
// before a test starts.
wxSize ThemeSize(const char* name) {
    const wxBitmap bitmap = ImageUtil::GetThemeBitmap(wxString::FromUTF8(name), wxBITMAP_TYPE_PNG);
    return bitmap.IsOk() ? bitmap.GetSize() : wxSize(0, 0);
}

// A plain frame standing in for the main frame as the application's top window: it records
// the requests that reach it instead of acting on them.
class RecordingFrame : public wxFrame {
  public:
    // The frame is borderless and shaped at (100,100), and the panel covering it is the parent of
    // the control under test. The close handler neither skips nor destroys, so a close request
    // only updates the counters and the frame stays alive until the fixture destroys it.
    RecordingFrame(const wxSize& size)
        : wxFrame(nullptr, wxID_ANY, wxS("top"), wxPoint(100, 100), size,
                  wxBORDER_NONE | wxFRAME_SHAPED) {
        panel = new wxPanel(this, wxID_ANY, wxPoint(0, 0), size);
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
            ++closes;
            closeId = e.GetId();
        });
        Bind(EVT_LANGUAGE_CHANGED, [this](wxCommandEvent& e) {
            languages.push_back(e.GetInt());
            languageEventId = e.GetId();
        });
        // Only because this frame is the top window do the requests that the title bar addresses
        // to the top window reach these handlers.
        wxTheApp->SetTopWindow(this);
    }
    wxPanel* panel;
    int closes = 0;
    // -1 means no close event has arrived yet, which keeps it apart from the 0 id a real request
    // carries.
    int closeId = -1;
    // One entry per language event in arrival order; repeated numbers are kept, not merged.
    std::vector<int> languages;
    int languageEventId = -1;
};

struct TitleFixture {
    // The background is as wide as the frame and 40 pixels high, the title bar height the layout
    // test expects. It is destroyed only after the destructor body has destroyed the frame, so it
    // outlives the title window that draws it. Create's result is stored rather than asserted,
    // leaving each test to check it.
    explicit TitleFixture(const wxSize& size = wxSize(800, 600)) {
        top = new RecordingFrame(size);
        background.reset(new wxBitmap(size.x, 40));
        title = new TitleWindow();
        created = title->Create(background.get(), top->panel, 2001, wxPoint(0, 0));
        top->Show(true);
        gui_test::PumpUntil([&] { return title->IsShownOnScreen(); });
        gui_test::PumpFor(0.1);
    }
    ~TitleFixture() { gui_test::DestroyAndWait(top); }

    RecordingFrame* top;
    std::unique_ptr<wxBitmap> background;
    TitleWindow* title;
    bool created;
};

// Buttons are laid right to left from the frame's 800-pixel edge with 1-pixel gaps: with a 30-wide
// close and 30-wide minimize, close starts at 770, minimize at 739 and settings at 738 minus its
// width.
TEST(FrameTitleBar, ButtonsSitFlushRightFromCloseToSettings) {
    REQUIRE_GUI();
    TitleFixture f;
    ASSERT_TRUE(f.created);
    const wxSize close = ThemeSize("image/titlebar/close_normal.png");
    const wxSize minimize = ThemeSize("image/titlebar/minimize_normal.png");
    const wxSize setting = ThemeSize("image/titlebar/setting-normal.png");
    ASSERT_NE(wxSize(0, 0), close);
    // The bar spans the whole display width even though the frame is only 800 wide; the button
    // positions still follow the frame width.
    EXPECT_EQ(wxGetDisplaySize().x, f.title->GetSize().x);
    EXPECT_EQ(40, f.title->GetSize().y);

    EXPECT_EQ(wxRect(wxPoint(800 - close.x, 0), close), f.title->GetCloseButton()->GetRect());
    const int minimizeX = 800 - close.x - minimize.x - 1;
    EXPECT_EQ(wxRect(wxPoint(minimizeX, 0), minimize), f.title->GetMinimizeButton()->GetRect());
    EXPECT_EQ(wxRect(wxPoint(minimizeX - setting.x - 1, 0), setting),
              f.title->GetSettingButton()->GetRect());
    EXPECT_EQ(ID_TITLE_CLOSE, f.title->GetCloseButton()->GetId());
    EXPECT_EQ(ID_TITLE_MINIMIZE, f.title->GetMinimizeButton()->GetId());
    EXPECT_EQ(ID_SETTING, f.title->GetSettingButton()->GetId());

    // The move is relative to the button's laid-out place, so (-3, 2) gives x = 800 - close.x - 3
    // and y = 2.
    f.title->MoveCloseButton(-3, 2);
    EXPECT_EQ(wxPoint(800 - close.x - 3, 2), f.title->GetCloseButton()->GetPosition());
}

TEST(FrameTitleBar, CloseButtonQueuesACloseRequestToTheTopWindow) {
    REQUIRE_GUI();
    TitleFixture f;
    ASSERT_TRUE(gui_test::Click(f.title->GetCloseButton()));
    ASSERT_TRUE(gui_test::PumpUntil([&] { return f.top->closes == 1; }));
    // The request carries id 0, neither the bar's id 2001 nor the button's id.
    EXPECT_EQ(0, f.top->closeId);
}

TEST(FrameTitleBar, LanguageEntryQueuesTheNumberEvenWhenAlreadyChosen) {
    REQUIRE_GUI();
    TitleFixture f;
    // A starting language unlike the first number sent; sending 80 twice then shows that choosing
    // the current language still queues a request.
    f.title->SetLanguage(58);
    for (int number : {80, 80, 46, 112}) {
        gui_test::SendCommand(f.title, wxEVT_MENU, number);
        EXPECT_EQ(number, f.title->GetLanguage());
    }
    // GetLanguage already reflects each command at once, while the top window sees nothing until
    // events are pumped.
    EXPECT_TRUE(f.top->languages.empty()) << "queued, not sent at once";
    ASSERT_TRUE(gui_test::PumpUntil([&] { return f.top->languages.size() == 4; }));
    EXPECT_EQ((std::vector<int>{80, 80, 46, 112}), f.top->languages);
    // The queued events carry the top frame's own id.
    EXPECT_EQ(f.top->GetId(), f.top->languageEventId);
}

TEST(FrameTitleBar, SettingsMenuHoldsItsEntriesInOrder) {
    REQUIRE_GUI();
    TitleFixture f;
    struct Case {
        int current;
        int checked;  // 0: none
    };
    // 999 and 0 match no language entry, so no entry may be checked; each other case must check
    // exactly its own entry.
    for (const Case c : {Case{58, 58}, Case{46, 46}, Case{112, 112}, Case{0, 0}, Case{999, 0}}) {
        SCOPED_TRACE(c.current);
        f.title->SetLanguage(c.current);
        // The caller owns the menu NewSettingsMenu returns; here the unique_ptr deletes it after
        // each case.
        std::unique_ptr<wxMenu> menu(f.title->NewSettingsMenu());
        const wxMenuItemList& items = menu->GetMenuItems();
        ASSERT_EQ(8u, items.size());
        std::vector<int> ids;
        for (wxMenuItem* item : items) ids.push_back(item->IsSeparator() ? -1 : item->GetId());
        EXPECT_EQ(ID_MENU_HELP, ids[0]);
        EXPECT_EQ(-1, ids[2]);
        EXPECT_EQ(ID_MENU_SUPPORT, ids[3]);
        EXPECT_EQ(-1, ids[4]);
        EXPECT_EQ(ID_MENU_CHECK_UPDATE, ids[5]);
        EXPECT_EQ(-1, ids[6]);
        EXPECT_EQ(wxID_ABOUT, ids[7]);
        EXPECT_EQ(wxS("Help"), items[0]->GetItemLabelText());
        EXPECT_EQ(wxS("Support"), items[3]->GetItemLabelText());
        EXPECT_EQ(wxS("Check for Update"), items[5]->GetItemLabelText());
        EXPECT_EQ(wxS("About"), items[7]->GetItemLabelText());

        wxMenu* languages = items[1]->GetSubMenu();
        ASSERT_NE(nullptr, languages);
        EXPECT_EQ(wxS("Language"), items[1]->GetItemLabelText());
        // Submenu entries use the language numbers themselves as ids, which is why a menu command
        // with a language number acts as a language choice. Numbers and labels pair up by
        // position.
        const int numbers[] = {46, 47, 89, 58, 80, 110, 112};
        const char* labels[] = {"中文简体", "中文繁体", "Deutsch", "English",
                                "Français", "Italiano", "日本語"};
        ASSERT_EQ(7u, languages->GetMenuItemCount());
        for (size_t i = 0; i < 7; ++i) {
            wxMenuItem* item = languages->FindItemByPosition(i);
            EXPECT_EQ(numbers[i], item->GetId());
            EXPECT_TRUE(item->IsCheckable());
            EXPECT_FALSE(item->IsRadio());
            EXPECT_EQ(wxString::FromUTF8(labels[i]), item->GetItemLabelText());
            // Entries are plain checkable items, not radio ones, so this per-item comparison is
            // what proves that at most one is checked.
            EXPECT_EQ(numbers[i] == c.checked, item->IsChecked());
        }
    }
}

TEST(FrameTitleBar, HelpAndSupportEntriesOpenTheirPages) {
    REQUIRE_GUI();
    TitleFixture f;
    gui_test::ScopedDomainOption kept;
    testing_support::TempDir dir;
    {
        std::ofstream out(dir / "option.cfg");
        // The help address sits in the first entry and the support address in the third; the empty
        // second entry leaves nothing for the update check.
        out << "<o><u><a>http://127.0.0.1:9/help</a><b/><c>http://127.0.0.1:9/support</c>"
               "</u></o>";
    }
    g_domainOption = new DomainOption(wxString::FromUTF8(dir / "option.cfg"));
    g_domainOption->Load();
    std::vector<wxString> opened;
    // The lambda holds a reference to the local vector, so the opener must be reset before the
    // vector goes out of scope.
    SetWebPageOpener([&](const wxString& url) { opened.push_back(url); });
    gui_test::SendCommand(f.title, wxEVT_MENU, ID_MENU_HELP);
    gui_test::SendCommand(f.title, wxEVT_MENU, ID_MENU_SUPPORT);
    // Only four settings: no update address, so the check does nothing and sends nothing.
    gui_test::SendCommand(f.title, wxEVT_MENU, ID_MENU_CHECK_UPDATE);
    SetWebPageOpener(nullptr);
    EXPECT_EQ(
        (std::vector<wxString>{wxS("http://127.0.0.1:9/help"), wxS("http://127.0.0.1:9/support")}),
        opened);
}

TEST(FrameTitleBar, DraggingTheBarMovesTheTopWindowByTheMouseDistance) {
    REQUIRE_GUI();
    TitleFixture f;
    const wxPoint start = f.top->GetPosition();
    wxUIActionSimulator sim;
    // The grab point lies at (30, 10) inside the bar, left of the buttons at its right end.
    const wxPoint grab = f.title->ClientToScreen(wxPoint(30, 10));
    sim.MouseMove(grab);
    gui_test::PumpFor(0.1);
    sim.MouseDown();
    gui_test::PumpFor(0.1);
    // Five moves of (10, 6) each add up to (50, 30); the short pumps let each move be handled
    // before the next.
    for (int step = 1; step <= 5; ++step) {
        sim.MouseMove(grab + wxPoint(step * 10, step * 6));
        gui_test::PumpFor(0.05);
    }
    sim.MouseUp();
    // The frame moves by the mouse's total travel, not by each move's position within the bar.
    gui_test::PumpUntil([&] { return f.top->GetPosition() == start + wxPoint(50, 30); });
    EXPECT_EQ(start + wxPoint(50, 30), f.top->GetPosition());
    // Releasing the button must also release the mouse capture taken for the drag.
    EXPECT_FALSE(f.title->HasCapture());
    // A double click changes nothing.
    const wxPoint here = f.top->GetPosition();
    // Unlike some title bars, a double click neither maximizes nor restores the frame.
    gui_test::DoubleClickAt(f.title, wxPoint(30, 10));
    EXPECT_EQ(here, f.top->GetPosition());
}

// ------------------------------------------------------------------------------------------
// Toolbar

struct ToolbarFixture {
    explicit ToolbarFixture(int width, int height = 100) {
        // The frame is 20 pixels larger each way than the toolbar, leaving a margin around it.
        top = new RecordingFrame(wxSize(width + 20, height + 20));
        toolbar = new PvToolbar();
        wxBitmap* background = new wxBitmap(width, height);
        created = toolbar->Create(background, top->panel, ID_TOOL_WINDOW_FOR_TEST, wxPoint(0, 0));
        top->Show(true);
        gui_test::PumpUntil([&] { return toolbar->IsShownOnScreen(); });
        gui_test::PumpFor(0.1);
    }
    ~ToolbarFixture() { gui_test::DestroyAndWait(top); }
    static constexpr int ID_TOOL_WINDOW_FOR_TEST = 2003;

    RecordingFrame* top;
    PvToolbar* toolbar;
    bool created;
};

TEST(FrameToolbar, ButtonsStartAtTheLayoutPositionWithTheirLabels) {
    REQUIRE_GUI();
    // The toolbar's size comes from the face layout, so the button row is checked against the
    // width the layout itself gives.
    const FaceRect tool = GetFaceRect(wxS("/face/toolwindow"));
    ToolbarFixture f(tool.width, tool.height);
    ASSERT_TRUE(f.created);
    EXPECT_EQ(wxSize(tool.width, tool.height), f.toolbar->GetSize());
    const FaceRect r = GetFaceRect(wxS("/face/toolwindow/home-button"));
    PvBottomWordButton* home = f.toolbar->GetHomeButton();
    PvBottomWordButton* help = f.toolbar->GetHelpButton();
    ASSERT_NE(nullptr, home);
    ASSERT_NE(nullptr, help);
    EXPECT_EQ(ID_TOOL_HOME, home->GetId());
    EXPECT_EQ(ID_TOOL_HELP, help->GetId());
    EXPECT_EQ(wxS("Home"), home->GetLabel());
    EXPECT_EQ(wxS("Help"), help->GetLabel());
    // The row starts at the layout's position; when the labels made the buttons overlap or
    // overflow, it was re-laid right-aligned. Either way edge to edge and inside the toolbar.
    const int rowEnd = help->GetRect().GetRight() + 1;
    // Accepts either outcome: the row kept the layout position, or it overflowed and now ends 2
    // pixels before the toolbar's right edge.
    EXPECT_TRUE(home->GetPosition() == wxPoint(r.x, r.y) || rowEnd == tool.width - 2)
        << "home at " << home->GetPosition().x << ", row ends at " << rowEnd;
    EXPECT_EQ(r.y, home->GetPosition().y);
    EXPECT_EQ(r.y, help->GetPosition().y);
    EXPECT_FALSE(home->GetRect().Intersects(help->GetRect()));
    // Whatever the layout, the 2-pixel right margin must remain.
    EXPECT_LE(help->GetRect().GetRight() + 1 + 2, tool.width);
    // The buttons touch: help starts on the first pixel after home ends.
    EXPECT_EQ(home->GetRect().GetRight() + 1, help->GetPosition().x);

    const FaceRect colour = GetFaceRect(wxS("/face/toolwindow/home-button/colour"));
    // The colour entry stores red, green and blue in its x, y and width fields; only the low byte
    // of each is used.
    EXPECT_EQ(wxColour(colour.x & 0xff, colour.y & 0xff, colour.width & 0xff),
              home->GetForegroundColour());
    ASSERT_NE(nullptr, f.toolbar->GetIcon());
    EXPECT_EQ(wxSize(48, 48), f.toolbar->GetIcon()->GetSize());
    EXPECT_EQ(wxS("Quellstone"), PvToolbar::ProductOwnName());
    gui_test::SaveScreenshot(f.top, gui_test::OutputDir() + "/screenshots/frame_toolbar.png");
}

TEST(FrameToolbar, ARowThatWouldOverflowIsReLaidRightAligned) {
    REQUIRE_GUI();
    const FaceRect r = GetFaceRect(wxS("/face/toolwindow/home-button"));
    // A toolbar that ends shortly after the first button's position.
    ToolbarFixture f(r.x + 30);
    PvBottomWordButton* home = f.toolbar->GetHomeButton();
    PvBottomWordButton* help = f.toolbar->GetHelpButton();
    const int width = f.toolbar->GetSize().x;
    // Re-laid row: help ends 2 pixels before the toolbar's right edge, with home directly to its
    // left on the same line.
    EXPECT_EQ(width - 2, help->GetRect().GetRight() + 1);
    EXPECT_EQ(help->GetPosition().x, home->GetRect().GetRight() + 1);
    EXPECT_EQ(home->GetPosition().y, help->GetPosition().y);
}

TEST(FrameToolbar, HomeAndHelpOpenTheirPages) {
    REQUIRE_GUI();
    // A width of 1000 leaves room for the row, so both buttons keep their layout positions.
    ToolbarFixture f(1000);
    gui_test::ScopedDomainOption kept;
    testing_support::TempDir dir;
    {
        std::ofstream out(dir / "option.cfg");
        // Help again comes from the first entry and home from the sixth.
        out << "<o><u><a>http://127.0.0.1:9/help</a><b/><c/><d/><e/>"
               "<f>http://127.0.0.1:9/home</f><g/></u></o>";
    }
    g_domainOption = new DomainOption(wxString::FromUTF8(dir / "option.cfg"));
    g_domainOption->Load();
    std::vector<wxString> opened;
    SetWebPageOpener([&](const wxString& url) { opened.push_back(url); });
    EXPECT_TRUE(gui_test::Click(f.toolbar->GetHomeButton()));
    EXPECT_TRUE(gui_test::Click(f.toolbar->GetHelpButton()));
    // The pages may open only after the clicks return, so the test pumps until both have been
    // recorded; the order must follow the clicks.
    gui_test::PumpUntil([&] { return opened.size() == 2; });
    SetWebPageOpener(nullptr);
    EXPECT_EQ(
        (std::vector<wxString>{wxS("http://127.0.0.1:9/home"), wxS("http://127.0.0.1:9/help")}),
        opened);
}

// ------------------------------------------------------------------------------------------
// About box

TEST(FrameAbout, ShowsIconNameVersionAndHomeLinkWhereTheyBelong) {
    REQUIRE_GUI();
    TitleFixture f;
    gui_test::ScopedDomainOption kept;
    testing_support::TempDir dir;
    {
        std::ofstream out(dir / "option.cfg");
        out << "<o><u><a/><b/><c/><d/><e/><f>http://127.0.0.1:9/home/</f><g/></u></o>";
    }
    g_domainOption = new DomainOption(wxString::FromUTF8(dir / "option.cfg"));
    g_domainOption->Load();

    AboutDialog dialog;
    ASSERT_TRUE(TitleWindow::CreateAboutDialog(dialog, f.top));
    const wxSize size = ThemeSize("image/dialog/dialog_bg.png");
    ASSERT_NE(wxSize(0, 0), size);
    // The dialog takes exactly the size of its background bitmap.
    EXPECT_EQ(size, dialog.GetSize());
    EXPECT_EQ(wxS("About"), dialog.GetTitle());
    EXPECT_EQ(f.top, dialog.GetParent());
    EXPECT_TRUE(dialog.HasFlag(wxFRAME_SHAPED));
    // Centred over its parent, the main frame, which is centred on the display.
    const wxRect parent = f.top->GetScreenRect();
    // The tolerance of 1 absorbs rounding when the size difference is odd.
    EXPECT_NEAR(parent.x + (parent.width - size.x) / 2, dialog.GetPosition().x, 1);
    EXPECT_NEAR(parent.y + (parent.height - size.y) / 2, dialog.GetPosition().y, 1);

    const wxSize close = ThemeSize("image/titlebar/close_normal.png");
    const wxSize minimize = ThemeSize("image/titlebar/minimize_normal.png");
    // Dialog buttons sit 4 pixels in from the right and 2 down, with the same 1-pixel gap as the
    // title bar.
    const int closeX = size.x - close.x - 4;
    EXPECT_EQ(wxRect(wxPoint(closeX, 2), close), dialog.GetCloseButton()->GetRect());
    EXPECT_EQ(wxRect(wxPoint(closeX - minimize.x - 1, 2), minimize),
              dialog.GetMinimizeButton()->GetRect());

    wxButton* ok = dialog.GetOkButton();
    ASSERT_NE(nullptr, ok);
    EXPECT_EQ(ID_DIALOG_OK, ok->GetId());
    EXPECT_EQ(wxS("Ok"), ok->GetLabel());
    const wxSize extent = ok->GetTextExtent(wxS("Ok"));
    // The Ok button is sized from its text: 8 pixels of padding on each side and 4 above and
    // below.
    EXPECT_EQ(wxSize(extent.x + 16, extent.y + 8), ok->GetSize());
    // Its right edge sits 20 pixels from the dialog's right and its bottom 40 pixels from the
    // bottom.
    EXPECT_EQ(size.x - 20, ok->GetRect().GetRight() + 1);
    EXPECT_EQ(size.y - 40, ok->GetRect().GetBottom() + 1);

    ASSERT_NE(nullptr, dialog.GetIcon());
    EXPECT_EQ(wxSize(80, 80), dialog.GetIcon()->GetSize());
    // The 80-pixel icon is centred horizontally at y 36; the name text at y 120 and the link at y
    // 190 follow below it.
    EXPECT_EQ(wxPoint((size.x - 80) / 2, 36), dialog.GetIconControl()->GetPosition());

    EXPECT_EQ(wxS("Tavrenmoss Quellstone 2.1.5"), dialog.GetNameText()->GetLabel());
    EXPECT_EQ(120, dialog.GetNameText()->GetPosition().y);
    EXPECT_EQ(*wxBLACK, dialog.GetNameText()->GetForegroundColour());

    PvHyperLinkCtrl* link = dialog.GetLink();
    EXPECT_EQ(wxS("http://127.0.0.1:9/home/"), link->GetURL());
    // The link shows its own address, trailing slash included, as its label.
    EXPECT_EQ(wxS("http://127.0.0.1:9/home/"), link->GetLabel());
    EXPECT_EQ(190, link->GetPosition().y);
    EXPECT_NEAR((size.x - link->GetSize().x) / 2, link->GetPosition().x, 1);
}

TEST(FrameAbout, WithoutSettingsTheBoxHasNoLink) {
    REQUIRE_GUI();
    TitleFixture f;
    gui_test::ScopedDomainOption kept;
    // With no option object at all, the dialog must still be built, only without a link.
    g_domainOption = nullptr;
    // Comparing the assertion count before and after shows that building the dialog raised no
    // assertion; the last message is printed if one did.
    const int assertions = gui_test::AssertionCount();
    AboutDialog dialog;
    ASSERT_TRUE(TitleWindow::CreateAboutDialog(dialog, f.top));
    EXPECT_EQ(nullptr, dialog.GetLink());
    EXPECT_EQ(wxS("Tavrenmoss Quellstone 2.1.5"), dialog.GetNameText()->GetLabel());
    EXPECT_EQ(assertions, gui_test::AssertionCount()) << gui_test::LastAssertion();
}

TEST(FrameAbout, CloseAndOkEndTheModalLoop) {
    REQUIRE_GUI();
    TitleFixture f;
    for (int id :
         {ID_DIALOG_OK, static_cast<int>(wxID_OK), ID_DIALOG_CLOSE, static_cast<int>(wxID_CLOSE)}) {
        SCOPED_TRACE(id);
        AboutDialog dialog;
        ASSERT_TRUE(TitleWindow::CreateAboutDialog(dialog, f.top));
        // The button's click arrives inside the modal loop; a timer ends a loop that would hang.
        wxTimer guard;
        // If no id ends the loop, the timer ends it with 99, so the failure shows up as a wrong
        // result instead of a hung test.
        guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { dialog.EndModal(99); });
        guard.StartOnce(static_cast<int>(gui_test::kHangGuardSeconds * 1000));
        // CallAfter delays the command until ShowModal's event loop is running; sent any earlier,
        // it would arrive before there is a loop to end.
        dialog.CallAfter([&dialog, id] { gui_test::SendCommand(&dialog, wxEVT_BUTTON, id); });
        EXPECT_EQ(0, dialog.ShowModal());
        // Stopping the timer before the dialog is destroyed keeps a late timer from calling
        // EndModal on a dialog that no longer exists.
        guard.Stop();
    }
}

}  // namespace
