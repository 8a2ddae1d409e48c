// Long texts in the windows: a text of a megabyte made of 100,000 short lines (a pasted note, or a
// hostile device name) in the three places that show texts of a backup. Each figure is the
// longest time the window's thread spent on one step, printed with a floor measured in the same
// run (the same step with a short text) and the target, 0.5 s for every step:
// - the backup list's first cell (icon and device name) with that name: a paint of the grid;
// - the main grid of a table kind with that text in every column of one row (the check cell's
//   value and two plain cells), as a note's title and body: a paint of the grid;
// - the message view with that text as one message: the layout of the conversation, a paint at
//   its top and a paint in the middle of the long bubble.
// Needs a display (run under xvfb-run -a).
//
// Usage: long_text_bench [RUNS [LINES [PARTS]]]   (runs per figure, 3 without it; lines of the
//        long text, 100,000 without it; PARTS: any of l (list), t (table), m (messages), all
//        without it)
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/process_memory.h"
#include "bench_util.h"
#include "domain/kind_obj.h"
#include "window/base/pv_pdf_item_grid_cell_renderer.h"
#include "window/base/rk_grid.h"
#include "window/base/rk_grid_table.h"
#include "window/content/pv_kind_message_window.h"
#include "window_paint.h"

namespace {

using bench::Seconds;

int g_lines = 100000;
constexpr double kTarget = 0.5;

using bench::OnWatchedPaint;
using bench::Pump;

double TimedPaint(wxWindow* painter) {
    return bench::TimedPaint(painter, 600);
}

// 100,000 short lines, about a megabyte.
wxString LongText() {
    wxString text;
    text.reserve(static_cast<std::size_t>(g_lines) * 11);
    for (int i = 0; i < g_lines; ++i) text += wxString::Format(wxS("line %05d\n"), i);
    return text;
}

// The backup list's grid with one row whose first cell names the device.
RkGrid* ListGrid(wxWindow* parent, const wxString& name) {
    auto* grid = new RkGrid();
    grid->Create(parent, wxID_ANY, wxPoint(0, 0), wxSize(620, 300));
    grid->CreateGrid(0, 0, wxGrid::wxGridSelectCells);
    grid->SetRowLabelSize(0);
    grid->SetDefaultRowSize(36, false);
    grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    grid->AppendColumn(wxS("Device Name"), 290, true);
    grid->AppendColumn(wxS("Backup Date"), 170, true);
    grid->AppendColumn(wxS("Serial Number"), 138, true);
    grid->InsertRows(0, 1, false);
    for (int col = 0; col < 3; ++col) {
        grid->SetCellAlignment(0, col, wxALIGN_LEFT, wxALIGN_CENTRE);
        grid->SetReadOnly(0, col, true);
    }
    auto* renderer = new PvPdfItemGridCellRenderer();
    renderer->SetState(0);
    renderer->SetText(name);
    grid->SetCellRenderer(0, 0, renderer);
    grid->SetCellValue(0, 1, wxS("2013-07-14 10:00:00"));
    grid->SetCellValue(0, 2, wxS("F2LKX0ABCDEF"));
    grid->GetGridWindow()->Bind(wxEVT_PAINT, &OnWatchedPaint);
    return grid;
}

// A table kind's grid of 20 rows as notes show them; row 3 holds text in every column.
RkGrid* TableGrid(wxWindow* parent, const wxString& text) {
    auto* grid = new RkGrid();
    grid->Create(parent, wxID_ANY, wxPoint(0, 0), wxSize(900, 500));
    auto* table = new RkGridTable();
    grid->SetTable(table, true, wxGrid::wxGridSelectRows);
    grid->SetRowLabelSize(0);
    grid->SetDefaultRowSize(36, false);
    grid->UseNativeColHeader(true);
    grid->AppendColumn(wxS("Date Time"), 144, true);
    grid->AppendColumn(wxS("Title"), 200, true);
    grid->AppendColumn(wxS("Contents"), 556, true);
    table->SetRows(20, [text](int row, int col) {
        if (row == 3) return text;
        return wxString::Format(wxS("note %d:%d"), row, col);
    });
    grid->GetGridWindow()->Bind(wxEVT_PAINT, &OnWatchedPaint);
    return grid;
}

struct Figure {
    bench::Spread floor;
    bench::Spread shown;
};

void Print(const char* what, const Figure& f) {
    std::printf("%-34s floor %s  long %s  ratio of medians %8.2f  target %.1f s %s (load %s)\n",
                what, f.floor.Text("%.4f").c_str(), f.shown.Text("%.4f").c_str(),
                f.shown.Median() / std::max(1e-6, f.floor.Median()), kTarget,
                f.shown.Median() <= kTarget ? "ok" : "ABOVE TARGET", f.shown.load.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    ProcessMemory::SetUp();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    if (argc > 2) g_lines = std::max(1, std::atoi(argv[2]));
    const std::string parts = argc > 3 ? argv[3] : "ltm";
    auto part = [&parts](char c) { return parts.find(c) != std::string::npos; };
    if (!bench::StartWindowToolkit(argv)) return 1;
    wxEventLoop loop;
    wxEventLoopActivator activate(&loop);

    const wxString longText = LongText();
    const wxString shortText = wxS("Anna's iPhone");
    std::printf("long text: %d lines, %zu characters\n", g_lines, longText.length());
    std::fflush(stdout);
    auto* frame =
        new wxFrame(nullptr, wxID_ANY, wxS("long text bench"), wxPoint(0, 0), wxSize(1000, 600));
    frame->Show();
    Pump(0.2);

    // The backup list.
    Figure list;
    if (part('l')) {
        RkGrid* floor = ListGrid(frame, shortText);
        RkGrid* shown = ListGrid(frame, longText);
        for (int i = 0; i < runs; ++i) {
            shown->Hide();
            floor->Show();
            Pump(0.05);
            list.floor.Add(TimedPaint(floor->GetGridWindow()));
            floor->Hide();
            shown->Show();
            Pump(0.05);
            list.shown.Add(TimedPaint(shown->GetGridWindow()));
        }
        floor->Destroy();
        shown->Destroy();
    }
    std::printf("times in s, best and median of %d runs\n", runs);
    if (part('l')) Print("backup list, paint:", list);

    // A table kind.
    Figure grid;
    if (part('t')) {
        RkGrid* floor = TableGrid(frame, shortText);
        RkGrid* shown = TableGrid(frame, longText);
        for (int i = 0; i < runs; ++i) {
            shown->Hide();
            floor->Show();
            Pump(0.05);
            grid.floor.Add(TimedPaint(floor->GetGridWindow()));
            floor->Hide();
            shown->Show();
            Pump(0.05);
            grid.shown.Add(TimedPaint(shown->GetGridWindow()));
        }
        floor->Destroy();
        shown->Destroy();
    }
    if (part('t')) Print("table kind, paint:", grid);

    // The message view.
    Figure layout, top, middle;
    if (part('m')) {
        auto* view = new PvKindMessageWindow(frame, wxID_ANY, wxPoint(280, 0), wxSize(600, 500));
        view->Bind(wxEVT_PAINT, &OnWatchedPaint);
        Pump(0.1);
        auto conversation = [](const wxString& text) {
            auto* sms = new Sms();
            for (int i = 0; i < 3; ++i) {
                auto* m = new Message();
                m->type = i % 2;
                m->date = wxS("2013-07-14 10:00:00");
                m->text = i == 1 ? text : wxString(wxS("See you at the lake"));
                sms->messages.push_back(m);
            }
            return sms;
        };
        Sms* floorSms = conversation(shortText);
        Sms* longSms = conversation(longText);
        int unit = 1;
        view->GetScrollPixelsPerUnit(nullptr, &unit);
        for (int i = 0; i < runs; ++i) {
            for (Sms* sms : {floorSms, longSms}) {
                Figure& l = layout;
                auto start = std::chrono::steady_clock::now();
                view->ShowConversation(sms);
                (sms == floorSms ? l.floor : l.shown).Add(Seconds(start));
                view->Scroll(0, 0);
                Pump(0.05);
                (sms == floorSms ? top.floor : top.shown).Add(TimedPaint(view));
                view->Scroll(0, view->GetVirtualSize().y / 2 / std::max(1, unit));
                Pump(0.05);
                (sms == floorSms ? middle.floor : middle.shown).Add(TimedPaint(view));
            }
        }
        view->Clear();
        view->Destroy();
        TrackedDelete(__FILE__, __LINE__, floorSms);
        TrackedDelete(__FILE__, __LINE__, longSms);
    }

    if (part('m')) {
        Print("message view, layout:", layout);
        Print("message view, paint at the top:", top);
        Print("message view, paint in the middle:", middle);
    }

    frame->Destroy();
    Pump(0.1);
    bench::PrintLoad("at the end");
    wxEntryCleanup();
    return 0;
}
