// Lists a generated backup whose manifest holds 200,000 records, against a floor measured in the
// same run: the least work of any listing, which reads the three files (Info.plist,
// Manifest.plist, Manifest.mbdb) in pieces of 64 KiB, walks every record of the manifest field by
// field and computes the SHA-1 of every record's "domain-path" (the stored file's name), keeping
// nothing. Each listing is the first of a fresh process (this program run again), as the program
// lists once when it starts. Target: at most 2x the floor (median); a floor that the listing beats
// is no lower bound and fails the benchmark.
//
// Then the peak memory of listing a backup whose manifest is 100 MB, as a ratio to the file's
// size (the floor: what holding the file itself takes). Target: at most 3x. That listing too runs
// in a fresh process of its own, so that the generator's memory is not counted.
//
// Then the hostile manifests beside real ones: 300,000 records of one path against 300,000
// distinct paths, each parsed and every record's path looked up, both against the floor of
// walking the manifest and naming every stored file (target: one path within 2x of distinct
// paths); and a sparse 1 GiB Manifest.mbdb (a few kilobytes on disk, zeros that read as records
// of empty texts up to the bound of records), listed in a fresh process, its peak memory and
// time beside the 100 MB manifest's (target: under 1 GB).
//
// Then 131,072 records whose domains are distinct texts of one std::hash value
// (bench/std_hash_collisions.h), listed in a fresh process, beside as many random domains of the
// same length (target: within 2x).
//
// The listing is timed in two states of the machine's memory (bench::MemoryState): right after
// another process touched 2 GB and freed them, and after 10 s idle, the state a user meets; each
// as the best and the median of its runs.
//
// Usage: list_bench [--runs N] [records] [--colliding-only]   (default 5 runs, 200000 records)
#include <gcrypt.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/process_memory.h"
#include "bench_util.h"
#include "gen/backup_gen.h"
#include "ib/backup_list.h"
#include "manifest_walk.h"
#include "mbdb/mbdb.h"
#include "std_hash_collisions.h"
#include "util/gcrypt_init.h"

using namespace ib;

namespace {

using bench::Best;
using bench::Seconds;

// The process's peak resident memory so far, in bytes (VmHWM).
long long PeakBytes() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return -1;
    char line[256];
    long long kb = -1;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::sscanf(line, "VmHWM: %lld kB", &kb) == 1) break;
    }
    std::fclose(f);
    return kb < 0 ? -1 : kb * 1024;
}

// In the fresh process: lists the backups under root and prints the growth of the peak, the
// records listed and the seconds taken.
int ListAndPrintPeak(const char* root) {
    const long long before = PeakBytes();
    const auto start = std::chrono::steady_clock::now();
    BackupInfo* head = ListBackupsIn(root);
    const double seconds = Seconds(start);
    const long long after = PeakBytes();
    const std::size_t listed = head ? head->mbdb->GetRecords()->size() : 0;
    const bool found = head != nullptr;
    FreeBackupList(head);
    std::printf("%lld %zu %.3f\n", after - before, listed, seconds);
    return found ? 0 : 1;
}

// Peak memory of listing a backup whose manifest is about 100 MB.
int PeakOfLargeManifest(const char* self) {
    char pattern[] = "/tmp/listbench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const std::string root = std::string(pattern) + "/";
    {
        gen::BackupBuilder builder(root + "backup", 5);
        // Filler records average about 115 bytes.
        builder.AddFiller(900000);
        builder.Write();
    }
    struct stat st;
    if (stat((root + "backup/Manifest.mbdb").c_str(), &st) != 0) return 1;
    int channel[2];
    if (pipe(channel) != 0) return 1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(channel[1], 1);
        execl(self, self, "--peak", root.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(channel[1]);
    char answer[128] = {0};
    std::size_t got = 0;
    for (ssize_t n; got < sizeof answer - 1 &&
                    (n = read(channel[0], answer + got, sizeof answer - 1 - got)) > 0;) {
        got += static_cast<std::size_t>(n);
    }
    close(channel[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    gen::RemoveTree(pattern);
    long long peak = 0;
    std::size_t listed = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(answer, "%lld %zu", &peak, &listed) != 2 || listed == 0) {
        std::printf("  peak memory: the listing process failed\n");
        return 1;
    }
    const double size = static_cast<double>(st.st_size);
    const double ratio = static_cast<double>(peak) / size;
    std::printf("  peak memory of listing a %.1f MB manifest (%zu records): %.1f MB\n", size / 1e6,
                listed, static_cast<double>(peak) / 1e6);
    std::printf("  ratio to the file's size: %.2f (target <= 3.00) %s\n", ratio,
                ratio <= 3.0 ? "OK" : "OVER");
    return 0;
}

// In the fresh process: the seconds of listing the backups under root.
int ListAndPrintTime(const char* root) {
    const auto start = std::chrono::steady_clock::now();
    BackupInfo* head = ListBackupsIn(root);
    const double seconds = Seconds(start);
    const std::size_t listed = head ? head->mbdb->GetRecords()->size() : 0;
    std::printf("%.6f %zu\n", seconds, listed);
    std::fflush(stdout);
    std::_Exit(listed > 0 ? 0 : 1);
}

// Every manifest record walked and its stored-file name (SHA-1 of "domain-path") computed, kept
// nothing: the least work of any reader that names the records' stored files. Returns the records.
std::size_t WalkAndHash(const std::string& folder, volatile unsigned& sink) {
    std::size_t records = 0;
    static const char kDash = '-';
    bench::WalkManifest(folder + "Manifest.mbdb",
                        [&](std::string_view domain, std::string_view path) {
                            gcry_buffer_t parts[3] = {};
                            parts[0].data = const_cast<char*>(domain.data());
                            parts[0].len = domain.size();
                            parts[1].data = const_cast<char*>(&kDash);
                            parts[1].len = 1;
                            parts[2].data = const_cast<char*>(path.data());
                            parts[2].len = path.size();
                            unsigned char digest[20];
                            gcry_md_hash_buffers(GCRY_MD_SHA1, 0, digest, parts, 3);
                            sink = sink + digest[0];
                            ++records;
                        });
    return records;
}

// The floor: the three files read in pieces, every manifest record walked and hashed.
std::size_t Floor(const std::string& folder) {
    volatile unsigned sink = 0;
    sink = sink + static_cast<unsigned>(bench::ReadInPieces(folder + "Info.plist"));
    sink = sink + static_cast<unsigned>(bench::ReadInPieces(folder + "Manifest.plist"));
    return WalkAndHash(folder, sink);
}

// Seconds to parse a manifest and look up every record's path as the media lookups do.
double ParseAndLookUp(const std::string& folder, std::size_t* found) {
    const auto start = std::chrono::steady_clock::now();
    Mbdb mbdb;
    mbdb.Parse(folder);
    std::size_t n = 0;
    for (const Mbdb::MBFileRecord* rec : *mbdb.GetRecords())
        n += mbdb.FindMediaFile(rec->path).empty() ? 0 : 1;
    *found = n;
    return Seconds(start);
}

// 300,000 records of one path against as many distinct paths.
bool OnePathManifest() {
    const std::size_t n = 300000;
    char pattern[] = "/tmp/listbench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return false;
    const std::string folder = std::string(pattern) + "/";
    struct Case {
        const char* name;
        bool onePath;
        bench::Spread floor, seconds;
        std::size_t found = 0;
    } cases[] = {{"distinct paths", false, {}, {}}, {"one path", true, {}, {}}};
    for (Case& c : cases) {
        std::vector<gen::MbdbRecord> records(n);
        for (std::size_t i = 0; i < n; ++i) {
            records[i].domain = "CameraRollDomain";
            records[i].path =
                "Media/DCIM/100APPLE/IMG_" + std::to_string(c.onePath ? 1 : i) + ".JPG";
        }
        gen::WriteFile(folder + "Manifest.mbdb", gen::EncodeMbdb(records));
        c.floor = bench::Times(3, [&] {
            volatile unsigned sink = 0;
            WalkAndHash(folder, sink);
        });
        c.seconds = bench::Times(3, [&] { ParseAndLookUp(folder, &c.found); });
    }
    gen::RemoveTree(pattern);
    bool ok = true;
    for (const Case& c : cases) {
        std::printf(
            "  %zu records, %-14s: parse and %zu lookups %s ms, floor (walk and hash) %s ms, "
            "ratio of medians %.2f (load %s)\n",
            n, c.name, c.found, c.seconds.Text("%.3f", 1e3).c_str(),
            c.floor.Text("%.3f", 1e3).c_str(), c.seconds.Median() / c.floor.Median(),
            c.seconds.load.c_str());
        ok = ok && c.found == n && bench::FloorHolds(c.name, c.seconds.Best(), c.floor.Best());
    }
    const double ratio = cases[1].seconds.Median() / cases[0].seconds.Median();
    std::printf("  one path against distinct paths (medians): %.2f (target <= 2.00) %s\n", ratio,
                ratio <= 2.0 ? "OK" : "OVER");
    return ok;
}

// A sparse Manifest.mbdb of 1 GiB listed in a fresh process.
bool SparseManifest() {
    char pattern[] = "/tmp/listbench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return false;
    const std::string root = std::string(pattern) + "/";
    const std::string folder = root + "backup/";
    gen::MakeDirs(folder);
    gen::WriteFile(folder + "Info.plist", "");
    gen::WriteFile(folder + "Manifest.plist", "");
    gen::WriteFile(folder + "Manifest.mbdb", gen::EncodeMbdbHeader());
    bool ok = truncate((folder + "Manifest.mbdb").c_str(), off_t(1) << 30) == 0;
    struct stat st;
    ok = ok && stat((folder + "Manifest.mbdb").c_str(), &st) == 0;
    const std::string out = ok ? bench::RunSelf({"--peak", root}, &ok) : std::string();
    gen::RemoveTree(pattern);
    long long peak = 0;
    std::size_t listed = 0;
    double seconds = 0;
    if (!ok || std::sscanf(out.c_str(), "%lld %zu %lf", &peak, &listed, &seconds) != 3) {
        std::printf("  sparse manifest: the listing process failed\n");
        return false;
    }
    std::printf(
        "  listing a sparse 1 GiB manifest (%lld KB on disk): peak %.1f MB, %.2f s, %zu records "
        "kept (target: under 1 GB) %s\n",
        static_cast<long long>(st.st_blocks) / 2, static_cast<double>(peak) / 1e6, seconds, listed,
        peak < 1000000000LL ? "OK" : "OVER");
    return listed == 0;
}

// 131,072 records of distinct domains of one std::hash value against random domains of their
// length, each listed in a fresh process.
bool CollidingDomains(int runs) {
    const std::size_t n = 131072;
    const std::size_t length = 256;
    const std::vector<std::string> colliding = bench::StdHashCollisions::Colliding(n, length, 11);
    if (colliding.size() != n) {
        std::printf(
            "  this library's std::hash is not the one undone here: no colliding domains\n");
        return true;
    }
    struct Case {
        const char* name;
        std::vector<std::string> domains;
        bench::Spread seconds;
    } cases[] = {{"random domains", bench::StdHashCollisions::Random(n, length, 11), {}},
                 {"one std::hash", colliding, {}}};
    bool ok = true;
    for (Case& c : cases) {
        char pattern[] = "/tmp/listbench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return false;
        const std::string root = std::string(pattern) + "/";
        const std::string folder = root + "backup/";
        {
            gen::BackupBuilder builder(folder, 9);
            for (std::size_t i = 0; i < n; ++i) {
                gen::MbdbRecord r;
                r.domain = c.domains[i];
                r.path = "Library/Preferences/item" + std::to_string(i) + ".plist";
                builder.AddRecord(r);
            }
            builder.Write();
        }
        for (int run = 0; run < runs; ++run) {
            bool done = false;
            const std::string out = bench::RunSelf({"--time", root}, &done);
            double seconds = 0;
            std::size_t listed = 0;
            if (!done || std::sscanf(out.c_str(), "%lf %zu", &seconds, &listed) != 2 ||
                listed != n) {
                std::printf("  the listing process failed\n");
                ok = false;
                break;
            }
            c.seconds.Add(seconds);
        }
        gen::RemoveTree(pattern);
        std::printf("  %zu records, domains of %zu bytes, %-14s: listed in %s ms (load %s)\n", n,
                    length, c.name, c.seconds.Text("%.3f", 1e3).c_str(), c.seconds.load.c_str());
    }
    if (!ok) return false;
    const double ratio = cases[1].seconds.Median() / cases[0].seconds.Median();
    std::printf("  one std::hash against random domains (medians): %.2f (target <= 2.00) %s\n",
                ratio, ratio <= 2.0 ? "OK" : "OVER");
    return ratio <= 2.0;
}

}  // namespace

int main(int argc, char** argv) {
    ProcessMemory::SetUp();
    if (argc == 3 && std::string(argv[1]) == "--peak") return ListAndPrintPeak(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--time") return ListAndPrintTime(argv[2]);
    bench::PrintLoad("at the start");
    int runs = 5;
    std::vector<std::string> args = bench::RunsAndFolders(argc, argv, &runs);
    const auto only = std::find(args.begin(), args.end(), "--colliding-only");
    if (only != args.end()) {
        args.erase(only);
        const bool ok = CollidingDomains(runs);
        bench::PrintLoad("at the end");
        return ok ? 0 : 1;
    }
    std::size_t records = 200000;
    if (!args.empty()) records = std::strtoul(args[0].c_str(), nullptr, 10);
    char pattern[] = "/tmp/listbench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const std::string root = std::string(pattern) + "/";
    const std::string folder = root + "backup/";
    {
        gen::BackupBuilder builder(root + "backup", 3);
        builder.AddFiller(records);
        builder.Write();
        records = builder.Records().size();
    }

    InitGcrypt();
    std::size_t walked = 0;
    const double floor = Best(5, [&] { walked = Floor(folder); });
    const bench::MemoryState states[2] = {bench::MemoryState::kTouched, bench::MemoryState::kIdle};
    bench::Spread list[2];
    std::size_t listed = 0;
    for (int k = 0; k < 2; ++k) {
        for (int run = 0; run < runs; ++run) {
            bench::EnterMemoryState(states[k]);
            bool ok = false;
            const std::string out = bench::RunSelf({"--time", root}, &ok);
            double seconds = 0;
            if (!ok || std::sscanf(out.c_str(), "%lf %zu", &seconds, &listed) != 2) {
                std::printf("  the listing process failed\n");
                return 1;
            }
            list[k].Add(seconds);
        }
    }
    gen::RemoveTree(pattern);
    const double n = static_cast<double>(records);
    std::printf("list_bench: %zu manifest records (%zu walked by the floor, %zu listed)\n", records,
                walked, listed);
    std::printf(
        "  floor (three files read in 64 KiB pieces, every record walked and hashed): "
        "%8.3f ms  %7.1f ns/record\n",
        floor * 1e3, floor / n * 1e9);
    bool ok = true;
    for (int k = 0; k < 2; ++k) {
        const double median = list[k].Median();
        std::printf("  ListBackups, first in a fresh process, %s (load %s), %d runs:\n",
                    bench::MemoryStateName(states[k]), list[k].load.c_str(), runs);
        std::printf(
            "    %s ms  %7.1f ns/record (median); ratio %.2f to %.2f (target <= 2.00, on "
            "the median) %s\n",
            list[k].Text("%.3f", 1e3).c_str(), median / n * 1e9, list[k].Best() / floor,
            median / floor, median / floor <= 2.0 ? "OK" : "OVER");
        ok = bench::FloorHolds("the listing", list[k].Best(), floor) && ok;
    }
    std::printf(
        "  A user opens a backup in a program just started, after the machine was left "
        "alone: the figures %s are the ones the user meets.\n",
        bench::MemoryStateName(bench::MemoryState::kIdle));
    if (listed != records || walked != records) return 1;
    ok = PeakOfLargeManifest("/proc/self/exe") == 0 && ok;
    ok = SparseManifest() && ok;
    ok = OnePathManifest() && ok;
    ok = CollidingDomains(runs) && ok;
    bench::PrintLoad("at the end");
    return ok ? 0 : 1;
}
