// The window benchmarks' start of the toolkit, event pumping and paint timing: a paint of a
// watched window is timed from its start to the return of the dispatch that ran it.
#pragma once

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench_util.h"

namespace bench {

// Starts the toolkit for windows (a display is needed), with its log and its assertions on the
// standard error stream, the theme's archive handler and every image handler; prints the load.
// False, with a message, when there is no display.
inline bool StartWindowToolkit(char** argv) {
    wxApp::SetInstance(new wxApp());
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv)) {
        std::fprintf(stderr, "needs a display: run under xvfb-run -a\n");
        return false;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr());
    PrintLoad("at the start");
    wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond,
                          const wxString&) {
        std::fprintf(stderr, "%s:%d: %s\n", file.utf8_str().data(), line, cond.utf8_str().data());
    });
    wxFileSystem::AddHandler(new wxArchiveFSHandler());
    wxInitAllImageHandlers();
    return true;
}

// Runs the event loop for the given seconds.
inline void Pump(double seconds) {
    const auto start = std::chrono::steady_clock::now();
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    do {
        while (loop->Pending()) loop->Dispatch();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    } while (Seconds(start) < seconds);
}

// When the last paint of a watched window began, and how many there were.
inline std::chrono::steady_clock::time_point g_paintStart;
inline int g_paints = 0;

// Bound to the paint event of a window whose paints are timed.
inline void OnWatchedPaint(wxPaintEvent& event) {
    g_paintStart = std::chrono::steady_clock::now();
    ++g_paints;
    event.Skip();
}

// Asks painter (a window whose paints are watched) to repaint as a whole and returns the time
// its paint took. A paint that has not come within limit seconds ends the benchmark.
inline double TimedPaint(wxWindow* painter, double limit) {
    const int before = g_paints;
    painter->Refresh();
    const auto start = std::chrono::steady_clock::now();
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (g_paints == before) {
        if (Seconds(start) > limit) {
            std::fprintf(stderr, "no paint came\n");
            std::exit(1);
        }
        if (loop->Pending())
            loop->Dispatch();
        else
            wxMicroSleep(100);
    }
    return Seconds(g_paintStart);
}

}  // namespace bench
