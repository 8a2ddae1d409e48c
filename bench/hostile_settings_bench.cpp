// Reads hostile settings documents beside a plain document of the largest size that is read, each
// read the same way in the same run, and prints their times and the ratio. The plain document is
// the floor: a correct reader must at least read a real file of that size, and a hostile one
// should cost no more than a few times that.
//   - the theme's layout file (face.xml, LoadFaceLayout): elements nested 200,000 deep, and a
//     document type whose entities expand to 4 TB of text (a "billion laughs"), against a plain
//     layout file of 1 MB (the largest that is read); target at most 20x;
//   - the update check's answer (DomainOption::ParseUpdateInfo): entities that expand to 20 GB of
//     text and an answer of 200 KB (beyond the largest that is read) one after the other, against
//     a plain answer of 60 KB; target at most 50x.
// Each figure is the best and the median of the runs; the ratio is taken of the medians.
//
// Usage: hostile_settings_bench [--runs N]
#include <fcntl.h>
#include <unistd.h>
#include <wx/init.h>
#include <wx/mstream.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_util.h"
#include "common/face_layout.h"
#include "domain/domain_option.h"
#include "gen/backup_gen.h"

namespace {

// The standard error stream goes nowhere while the documents are read: the layout prints every
// parse error there.
class QuietStderr {
  public:
    QuietStderr() : saved_(dup(2)) {
        std::fflush(stderr);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 2);
            close(null);
        }
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, 2);
            close(saved_);
        }
    }

  private:
    int saved_;
};

// Prints the case, its time and the floor's, the ratio of the medians and whether it meets the
// target; false when it does not.
bool Report(const char* what, const bench::Spread& hostile, const bench::Spread& plain,
            double target) {
    const double ratio = plain.Median() > 0 ? hostile.Median() / plain.Median() : 0.0;
    const bool met = ratio <= target;
    std::printf("  %-30s hostile %s ms | plain %s ms | %.3fx (target at most %.0fx: %s)\n", what,
                hostile.Text("%.3f", 1e3).c_str(), plain.Text("%.3f", 1e3).c_str(), ratio, target,
                met ? "met" : "missed");
    std::fflush(stdout);
    return met;
}

// ---- the layout file ----

// A plain layout file of about the largest size that is read.
std::string PlainLayout() {
    std::string doc = "<face>";
    for (int i = 0; doc.size() < static_cast<std::size_t>(kMaxFaceFileBytes) - 64; ++i)
        doc += "<e" + std::to_string(i % 1000) + " x=\"1\"/>";
    return doc + "</face>";
}

std::string DeepLayout() {
    std::string doc;
    for (int i = 0; i < 200000; ++i) doc += "<a x=\"1\">";
    return doc;
}

// Eleven levels of entities, each ten of the one before: 40 x 10^11 characters.
std::string LaughingLayout() {
    std::string doc = "<!DOCTYPE face [<!ENTITY a0 \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\">";
    for (int i = 1; i < 12; ++i) {
        const std::string prev = "&a" + std::to_string(i - 1) + ";";
        std::string value;
        for (int k = 0; k < 10; ++k) value += prev;
        doc += "<!ENTITY a" + std::to_string(i) + " \"" + value + "\">";
    }
    return doc + "]><face><a x=\"&a11;\"/></face>";
}

// Times runs loads of the layout file at path.
bench::Spread LoadLayout(const std::string& path, int runs) {
    const wxString file = wxString::FromUTF8(path);
    QuietStderr quiet;
    LoadFaceLayout(file);  // the file in the system's cache
    return bench::Times(runs, [&] {
        FaceLayout.clear();
        LoadFaceLayout(file);
    });
}

// ---- the update answer ----

wxString Latest(const std::string& xml) {
    wxMemoryInputStream stream(xml.data(), xml.size());
    return DomainOption::ParseUpdateInfo(stream);
}

// Nine levels of entities, each ten of the one before: 20 x 10^9 characters.
std::string LaughingAnswer() {
    std::string bomb = "<!DOCTYPE u [<!ENTITY a0 \"xxxxxxxxxxxxxxxxxxxx\">";
    for (int i = 1; i < 10; ++i) {
        std::string value;
        for (int k = 0; k < 10; ++k) value += "&a" + std::to_string(i - 1) + ";";
        bomb += "<!ENTITY a" + std::to_string(i) + " \"" + value + "\">";
    }
    return bomb + "]><u><p n=\"Tavrenmoss Quellstone\" v=\"&a9;\"/></u>";
}

std::string SpacedAnswer(std::size_t spaces) {
    std::string answer = "<u><p n=\"Tavrenmoss Quellstone\" v=\"2.2\"/>";
    answer.append(spaces, ' ');
    return answer + "</u>";
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    bench::RunsAndFolders(argc, argv, &runs);
    wxInitializer toolkit;
    if (!toolkit.IsOk()) {
        std::fprintf(stderr, "hostile_settings_bench: the toolkit did not start\n");
        return 1;
    }
    bench::PrintLoad("start");
    bool ok = true;

    char pattern[] = "/tmp/hostile-settings-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const std::string dir = pattern;
    const std::string plainPath = dir + "/plain.xml";
    const std::string deepPath = dir + "/deep.xml";
    const std::string laughPath = dir + "/laugh.xml";
    const std::string plainLayout = PlainLayout();
    gen::WriteFile(plainPath, plainLayout);
    gen::WriteFile(deepPath, DeepLayout());
    gen::WriteFile(laughPath, LaughingLayout());
    std::printf("layout file, %d runs each; the floor is a plain file of %.2f MB\n", runs,
                plainLayout.size() / 1048576.0);
    const bench::Spread plainLoads = LoadLayout(plainPath, runs);
    ok = Report("nested 200,000 deep", LoadLayout(deepPath, runs), plainLoads, 20) && ok;
    ok = Report("entities of 4 TB", LoadLayout(laughPath, runs), plainLoads, 20) && ok;
    FaceLayout.clear();
    gen::RemoveTree(dir);

    const std::string plain = SpacedAnswer(60 * 1024);
    const std::string laugh = LaughingAnswer();
    const std::string big = SpacedAnswer(200 * 1024);
    if (Latest(plain) != "2.2" || !Latest(laugh).empty() || !Latest(big).empty()) {
        std::fprintf(stderr, "hostile_settings_bench: an answer was not read as expected\n");
        return 1;
    }
    std::printf("update answer, %d runs each; the floor is a plain answer of %.0f KB\n", runs,
                plain.size() / 1024.0);
    const bench::Spread plainAnswer = bench::Times(runs, [&] { Latest(plain); });
    const bench::Spread hostileAnswers = bench::Times(runs, [&] {
        Latest(laugh);
        Latest(big);
    });
    ok = Report("entities of 20 GB, 200 KB", hostileAnswers, plainAnswer, 50) && ok;

    bench::PrintLoad("end");
    return ok ? 0 : 1;
}
