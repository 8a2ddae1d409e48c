// Reads the kinds of the large backup (ten times a heavy phone) and of the same at fifty times a
// heavy phone through the library's GetKindData, against the floors of bench/scan_floor.h
// measured in the same run: each kind read alone (a freshly listed backup, so a kind pays for
// everything it needs, as the floor of that kind alone does), and all kinds in the scan's order
// on one listed backup (what kinds share read once, against the floor of all kinds together).
// Every reading is the first of a fresh process (this program run again); each kind's time
// includes freeing its property list. Each floor is timed the same way: every run the first in a
// fresh process, in the same memory state, in turns with the reading it bounds.
//
// Each kind alone is read right after another process touched 2 GB and freed them; all kinds
// together also after 10 s idle, the state a user opening a backup meets (bench::MemoryState).
// Every figure is printed as the best and the median of its runs.
//
// Targets: all kinds together at most 2.5x their floor, on the median; from 10x to 50x no kind
// and not the total growing more than linearly (5x). A floor that the code beats fails the
// benchmark.
//
// Usage: kinds_bench [--runs N] [APPDATA10 [APPDATA50]]   (as domain_scan_bench takes them;
//        without them both backups are written to a temporary folder)
#include <plist/plist.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "base/process_memory.h"
#include "bench_util.h"
#include "gen/backup_gen.h"
#include "ib/backup_list.h"
#include "large_backup.h"
#include "scan_floor.h"

using namespace ib;

namespace {

using bench::Seconds;

std::string RootOf(const std::string& appData) {
    return appData + "/Apple Computer/MobileSync/Backup/";
}

// In the fresh process: lists the backups under root and reads one kind ("0" to "10") or all of
// them in scan order ("all"); prints the seconds and the entries read.
int Child(const std::string& root, const std::string& which) {
    BackupInfo* head = ListBackupsIn(root.c_str());
    if (head == nullptr) return 1;
    std::vector<std::uint32_t> kinds;
    if (which == "all") {
        kinds.assign(std::begin(kKindScanOrder), std::end(kKindScanOrder));
    } else {
        kinds.push_back(static_cast<std::uint32_t>(std::atoi(which.c_str())));
    }
    std::size_t entries = 0;
    const auto start = std::chrono::steady_clock::now();
    for (std::uint32_t k : kinds) {
        plist_t data = GetKindData(head, k);
        entries += data ? plist_array_get_size(data) : 0;
        plist_free(data);
    }
    std::printf("%.6f %zu\n", Seconds(start), entries);
    std::fflush(stdout);
    std::_Exit(0);
}

// In the fresh process: the floor of one kind alone or of all kinds together, each step run
// once; the manifest is read before the timing, as the listing reads it.
int FloorChild(const std::string& appData, const std::string& which) {
    bench::ScanFloor floor(bench::BackupFolderIn(appData), 1);
    const double seconds = which == "all"
                               ? floor.All()
                               : floor.Kind(static_cast<std::uint32_t>(std::atoi(which.c_str())));
    std::printf("%.6f %zu\n", seconds, floor.Records());
    std::fflush(stdout);
    std::_Exit(0);
}

struct Timing {
    bench::Spread seconds;
    std::size_t entries = 0;
};

void RunOnce(const std::vector<std::string>& args, bench::MemoryState state, Timing* t) {
    bench::EnterMemoryState(state);
    bool ok = false;
    const std::string out = bench::RunSelf(args, &ok);
    double s = 0;
    std::size_t n = 0;
    if (!ok || std::sscanf(out.c_str(), "%lf %zu", &s, &n) != 2) {
        std::fprintf(stderr, "kinds_bench: the process of %s %s failed\n", args[0].c_str(),
                     args[2].c_str());
        std::exit(1);
    }
    t->seconds.Add(s);
    t->entries = n;
}

// The reading and its floor in turns, each run the first in a fresh process in the state.
void Measure(const std::string& appData, const std::string& which, int runs,
             bench::MemoryState state, Timing* code, Timing* floor) {
    for (int i = 0; i < runs; ++i) {
        RunOnce({"--child", RootOf(appData), which}, state, code);
        RunOnce({"--floor", appData, which}, state, floor);
    }
}

constexpr bench::MemoryState kStates[2] = {bench::MemoryState::kTouched, bench::MemoryState::kIdle};

struct Scale {
    const char* name = "";
    std::string appData;
    std::size_t records = 0;
    Timing kind[kKindCount], kindFloor[kKindCount];  // right after 2 GB were touched and freed
    double floor[kKindCount] = {};                   // the medians of kindFloor
    Timing all[2], allFloorRuns[2];                  // in each of kStates
    double allFloor[2] = {};
};

}  // namespace

int main(int argc, char** argv) {
    ProcessMemory::SetUp();
    if (argc == 4 && std::string(argv[1]) == "--child") return Child(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "--floor") return FloorChild(argv[2], argv[3]);
    setenv("TZ", "UTC", 1);
    tzset();
    int runs = 3;
    const std::vector<std::string> folders = bench::RunsAndFolders(argc, argv, &runs);
    bench::PrintLoad("at the start");
    std::string temp;
    Scale scales[2];
    scales[0].name = "10x a heavy phone";
    scales[1].name = "50x a heavy phone";
    for (int i = 0; i < 2; ++i) {
        if (i < static_cast<int>(folders.size())) {
            scales[i].appData = folders[i];
            continue;
        }
        if (temp.empty()) {
            char pattern[] = "/tmp/kindsbench-XXXXXX";
            if (mkdtemp(pattern) == nullptr) return 1;
            temp = pattern;
        }
        scales[i].appData = temp + "/x" + std::to_string(i == 0 ? 10 : 50);
        std::fprintf(stderr, "kinds_bench: writing the backup at %s...\n", scales[i].name);
        gen::WriteSampleBackup(bench::BackupFolderIn(scales[i].appData),
                               bench::LargeBackup(i == 0 ? 1 : 5));
    }

    bool ok = true;
    for (Scale& s : scales) {
        for (std::uint32_t k = 0; k < kKindCount; ++k) {
            Measure(s.appData, std::to_string(k), runs, kStates[0], &s.kind[k], &s.kindFloor[k]);
            s.floor[k] = s.kindFloor[k].seconds.Median();
        }
        for (int m = 0; m < 2; ++m) {
            Measure(s.appData, "all", runs, kStates[m], &s.all[m], &s.allFloorRuns[m]);
            s.allFloor[m] = s.allFloorRuns[m].seconds.Median();
        }
        s.records = s.allFloorRuns[0].entries;
        std::printf("\nkinds_bench, %s: %zu manifest records; %d fresh processes each\n", s.name,
                    s.records, runs);
        std::printf("  each kind alone, %s (load %s):\n", bench::MemoryStateName(kStates[0]),
                    s.kind[kKindCount - 1].seconds.load.c_str());
        std::printf("  %-12s %9s %10s %10s %12s %12s %7s\n", "kind", "entries", "best ms",
                    "median ms", "floor best", "floor median", "medians");
        for (std::uint32_t k : kKindScanOrder) {
            const bench::Spread& t = s.kind[k].seconds;
            const bench::Spread& f = s.kindFloor[k].seconds;
            std::printf("  %-12s %9zu %10.2f %10.2f %12.2f %12.2f %6.2fx\n",
                        kKindShortNames[k].name, s.kind[k].entries, t.Best() * 1e3,
                        t.Median() * 1e3, f.Best() * 1e3, f.Median() * 1e3,
                        t.Median() / f.Median());
            ok = bench::FloorHolds(kKindShortNames[k].name, t.Best(), f.Best()) && ok;
        }
        for (int m = 0; m < 2; ++m) {
            const bench::Spread& t = s.all[m].seconds;
            const bench::Spread& f = s.allFloorRuns[m].seconds;
            const double ratio = t.Median() / f.Median();
            std::printf(
                "  all kinds in scan order, %s (load %s): best %.2f ms, median %.2f ms against "
                "the floor's best %.2f ms, median %.2f ms: %.2fx (target at most 2.5, on the "
                "medians): %s\n",
                bench::MemoryStateName(kStates[m]), t.load.c_str(), t.Best() * 1e3,
                t.Median() * 1e3, f.Best() * 1e3, f.Median() * 1e3, ratio,
                ratio <= 2.5 ? "met" : "MISSED");
            ok = bench::FloorHolds("all kinds", t.Best(), f.Best()) && ok;
        }
        bench::PrintLoad("after this scale");
    }
    std::printf("\nfrom 10x to 50x a heavy phone, medians (linear: at most 5x):\n");
    std::printf("  %-12s %8s %8s\n", "kind alone", "time", "floor");
    for (std::uint32_t k : kKindScanOrder) {
        const double growth =
            scales[1].kind[k].seconds.Median() / scales[0].kind[k].seconds.Median();
        std::printf("  %-12s %7.2fx %7.2fx%s\n", kKindShortNames[k].name, growth,
                    scales[1].floor[k] / scales[0].floor[k],
                    growth <= 5 ? "" : "  MORE THAN LINEAR");
    }
    for (int m = 0; m < 2; ++m) {
        const double growth = scales[1].all[m].seconds.Median() / scales[0].all[m].seconds.Median();
        std::printf("  %-12s %7.2fx %7.2fx%s  (%s)\n", "all kinds", growth,
                    scales[1].allFloor[m] / scales[0].allFloor[m],
                    growth <= 5 ? "" : "  MORE THAN LINEAR", bench::MemoryStateName(kStates[m]));
    }
    std::printf(
        "\nA user opens a backup in a program just started, after the machine was left "
        "alone: the figures %s are the ones the user meets.\n",
        bench::MemoryStateName(bench::MemoryState::kIdle));
    if (!temp.empty()) gen::RemoveTree(temp);
    bench::PrintLoad("at the end");
    return ok ? 0 : 1;
}
