// Exports of a generated backup, end to end: the library reads every kind, the domain layer turns
// the property lists into records, and every record is exported; the pages hold every record,
// the copies equal the stored files, and the backup stays as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/app_util.h"
#include "common/string_util.h"
#include "domain/domain_export.h"
#include "domain/domain_ib.h"
#include "domain/export_destination.h"
#include "domain/kind_obj.h"
#include "domain/language_locale.h"
#include "export/export_fixture.h"
#include "gen/backup_gen.h"
#include "gen/sample.h"
#include "support/test_support.h"

namespace {

using export_test::Grid;
using testing_support::SnapshotTree;
using testing_support::TempDir;

// Converts a wxString to the UTF-8 std::string that the page cells are read back as, so
// expectations and cells compare byte for byte.
std::string U(const wxString& s) {
    std::string out;
    StringUtil::AppendUtf8(out, s);
    return out;
}

// Each test gets its own generated backup; SetUp opens it through the recovery service and turns
// the property list of every kind into records, and TearDown frees the records, the backup list
// and the service.
class ExportGeneratedBackup : public testing::Test {
  protected:
    // A failed ASSERT here ends SetUp early, but TearDown still runs, so every pointer it frees
    // starts as null and is checked or left zeroed.
    void SetUp() override {
        service_ = CreateDataRecoveryService();
        ASSERT_NE(service_, nullptr);
        head_ = service_->ListBackups();
        ASSERT_NE(head_, nullptr);
        for (std::uint32_t kind = 0; kind < kKindCount; ++kind) {
            plist_t list = service_->GetKindData(head_, kind);
            records_[kind] = DomainIB::ConvertKindData(kind, list);
            // The property list is freed as soon as it is converted, so the records have to
            // outlive it; a null list is still passed to ConvertKindData but is not freed.
            if (list != nullptr) plist_free(list);
        }
    }
    // This also runs after a SetUp that stopped early, so kinds that were never converted reach
    // DeleteKindRecords with their zeroed entry.
    void TearDown() override {
        for (std::uint32_t kind = 0; kind < kKindCount; ++kind) {
            DeleteKindRecords(kind, records_[kind]);
        }
        if (service_ != nullptr) {
            // The backup list belongs to the service that made it, so it is freed through that
            // service before the service itself is freed.
            if (head_ != nullptr) service_->FreeBackupList(head_);
            FreeiDeviceBackupService(service_);
        }
    }

    // Indices 0 to count-1 of the kind's records, so an export with this selection covers every
    // record; an empty kind gives an empty selection.
    std::vector<int> All(std::uint32_t kind) {
        std::vector<int> all;
        for (std::size_t i = 0; i < KindRecordCount(kind, records_[kind]); ++i) {
            all.push_back(static_cast<int>(i));
        }
        return all;
    }

    // The generator's sample options with only filler changed from their defaults.
    static gen::SampleOptions Filler() {
        gen::SampleOptions options;
        options.filler = 100;
        return options;
    }

    // backup_ is declared before folder_, so it is constructed first and folder_ can bind to its
    // folder string; reordering these members would bind the reference before the backup exists.
    testing_support::GeneratedBackup backup_{Filler(), "3d0d7e5fb2ce288813306e4d4636395e047a3d28"};
    // The folder ends with a separator, which is why the tests strip the last character to get the
    // device folder.
    const std::string& folder_ = backup_.BackupFolder();
    DataRecoveryService* service_ = nullptr;
    BackupInfo* head_ = nullptr;
    // One untyped record list per kind, cast to the kind's list type wherever cells are compared.
    void* records_[kKindCount] = {};
};

TEST_F(ExportGeneratedBackup, EveryKindExportsEveryRecord) {
    const auto before = SnapshotTree(folder_);
    struct Page {
        std::uint32_t kind;
        const char* file;
        std::size_t columns;
    };
    // Each page with the number of columns that every row, header included, must have.
    const Page pages[] = {
        {KIND_CALL_HISTORY, "Call History.html", 5},
        {KIND_CONTACTS, "Contacts.html", 11},
        {KIND_MESSAGES, "Messages.html", 7},
        {KIND_NOTES, "Notes.html", 3},
        {KIND_SAFARI, "Safari.html", 3},
        {KIND_CALENDAR, "Calendar.html", 8},
        {KIND_REMINDERS, "Reminders.html", 6},
    };
    TempDir out;
    for (const Page& p : pages) {
        SCOPED_TRACE(p.file);
        const std::size_t count = KindRecordCount(p.kind, records_[p.kind]);
        ASSERT_GT(count, 0u) << "the sample backup holds no records of this kind";
        // All pages go into one folder; each kind writes its own file name, so the exports do not
        // overwrite each other.
        export_test::RunExport(p.kind, records_[p.kind], All(p.kind), out.Path());
        const Grid grid = export_test::ReadPageData(out / p.file);
        ASSERT_FALSE(grid.empty());
        // Grouped pages have one row per record plus one per sub-row: for example, two chats with
        // 3 and 1 messages give 2 + 4 = 6 rows, plus the header row, 7.
        std::size_t expectedRows = count;
        if (p.kind == KIND_CONTACTS) {
            for (const Contact* c : *static_cast<ContactList*>(records_[p.kind])) {
                expectedRows += c->properties.size();
            }
        } else if (p.kind == KIND_MESSAGES) {
            for (const Sms* s : *static_cast<SmsList*>(records_[p.kind])) {
                expectedRows += s->messages.size();
            }
        }
        EXPECT_EQ(grid.size(), expectedRows + 1);
        for (const auto& row : grid) EXPECT_EQ(row.size(), p.columns);
    }
    // Spot checks of cells against the records.
    const auto& calls = *static_cast<CallHistoryList*>(records_[KIND_CALL_HISTORY]);
    const Grid callPage = export_test::ReadPageData(out / "Call History.html");
    // Row 0 is the header, and call history has no sub-rows, so the first call is row 1.
    EXPECT_EQ(callPage[1],
              (std::vector<std::string>{U(calls[0]->name), U(calls[0]->address), U(calls[0]->date),
                                        U(calls[0]->duration), U(calls[0]->type)}));
    const auto& chats = *static_cast<SmsList*>(records_[KIND_MESSAGES]);
    const Grid chatPage = export_test::ReadPageData(out / "Messages.html");
    // Rows are walked in export order: a conversation row with its 1-based number in column 0 and
    // the phone in column 2, then one row for each of its messages.
    std::size_t row = 1;
    for (std::size_t i = 0; i < chats.size(); ++i) {
        EXPECT_EQ(chatPage[row][0], std::to_string(i + 1));
        EXPECT_EQ(chatPage[row][2], U(chats[i]->phone));
        ++row;
        for (const Message* m : chats[i]->messages) {
            // A nonzero message type is shown as Sent and zero as Received.
            EXPECT_EQ(chatPage[row][5], m->type != 0 ? "Sent" : "Received");
            EXPECT_EQ(chatPage[row][6], U(m->text));
            ++row;
        }
    }
    // Every value of a contact has its row, also under a repeated label, in row order: the
    // fifth person holds three mobile numbers with other labels between them.
    const auto& contacts = *static_cast<ContactList*>(records_[KIND_CONTACTS]);
    const Grid contactPage = export_test::ReadPageData(out / "Contacts.html");
    row = 1;
    // Same layout as the messages: a numbered contact row with the name, then one row per property
    // with the label in column 9 and the value in column 10.
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        EXPECT_EQ(contactPage[row][0], std::to_string(i + 1));
        EXPECT_EQ(contactPage[row][1], U(contacts[i]->name));
        ++row;
        for (const auto& p : contacts[i]->properties) {
            EXPECT_EQ(contactPage[row][9], U(p.first));
            EXPECT_EQ(contactPage[row][10], U(p.second));
            ++row;
        }
    }
    ASSERT_GE(contacts.size(), 5u);
    std::vector<std::string> labels;
    std::set<std::string> values;
    // Labels keep their order, while values go into a set, so a value that is dropped or repeated
    // makes the set smaller than the label list.
    for (const auto& p : contacts[4]->properties) {
        labels.push_back(U(p.first));
        values.insert(U(p.second));
    }
    // A repeated label is numbered by its place among its repeats, so the second and third Mobile
    // become Mobile (2) and Mobile (3) while other labels lie between them.
    EXPECT_EQ(labels, (std::vector<std::string>{"Mobile", "iPhone", "Mobile (2)", "HomePage",
                                                "Mobile (3)"}));
    EXPECT_EQ(values.size(), labels.size());
    // Values without a label ("", then "(2)") and an address kept in parts have their rows too.
    std::set<std::pair<std::string, std::string>> pairs;
    // Sub-rows are the 11-cell rows with an empty first cell; the set gathers their label and
    // value pairs over all contacts, so each count below is 0 or 1.
    for (const auto& line : contactPage) {
        if (line.size() == 11 && line[0].empty()) pairs.emplace(line[9], line[10]);
    }
    // An address kept in parts is joined with ", " into one value.
    EXPECT_EQ(pairs.count({"Home", "8 Infinite Loop, Cupertino, CA, 95014, United States"}), 1u);
    EXPECT_EQ(pairs.count({"Home", "3 Infinite Loop, München, 80331, Germany"}), 1u);
    std::size_t unlabeled = 0, second = 0;
    for (const auto& pair : pairs) {
        // An unlabeled value has an empty label, and its second occurrence is labeled "(2)"; more
        // than one distinct unlabeled value has to appear.
        if (pair.first.empty() && !pair.second.empty()) ++unlabeled;
        if (pair.first == "(2)") ++second;
    }
    EXPECT_GT(unlabeled, 1u);
    EXPECT_GT(second, 0u);

    // Media kinds are exported as copies, and the folder is compared as a map from file name to
    // content with the files read from the backup.
    for (std::uint32_t kind :
         {KIND_SMS_ATTACHMENTS, KIND_VOICE_MEMOS, KIND_CAMERA_ROLL, KIND_PHOTOS}) {
        SCOPED_TRACE(kind);
        TempDir media;
        export_test::RunExport(kind, records_[kind], All(kind), media.Path());
        const auto copies = SnapshotTree(media.Path());
        std::map<std::string, std::string> expected;
        std::string missing;
        auto expect = [&](const wxString& name, const std::string& source) {
            struct stat st;
            // A record whose stored file cannot be found gets no copy; instead it gets a
            // tab-separated line in the list of what was not recovered.
            if (stat(source.c_str(), &st) != 0) {
                // Not stored: no copy, a line in the list beside the copies.
                missing += U(name) + "\tnot in the backup\n";
                return;
            }
            expected[DomainExport::SafeFileName(U(name))] = gen::ReadFile(source);
        };
        // Voice memos have their own list type; the other three kinds are all read as PhotoList.
        if (kind == KIND_VOICE_MEMOS) {
            for (const VoiceMemos* m : *static_cast<VoiceMemosList*>(records_[kind])) {
                expect(m->name, m->path);
            }
        } else {
            for (const Photo* ph : *static_cast<PhotoList*>(records_[kind])) {
                expect(ph->file_name, ph->path);
            }
        }
        EXPECT_FALSE(expected.empty());
        // The list file is expected only when at least one file was missing, and it holds the
        // missing lines in record order.
        if (!missing.empty()) expected["Not recovered.txt"] = missing;
        EXPECT_EQ(copies, expected);
    }
    // The backup is evidence: exporting changed nothing in it.
    EXPECT_EQ(SnapshotTree(folder_), before);
}

// A recovery into the backup would change the evidence: the folder of the backups, a backup
// folder (listed or not), any folder inside them, and links that lead there are refused before
// anything is written, by the export task itself, with a message in the user's language.
TEST_F(ExportGeneratedBackup, NothingIsWrittenIntoABackup) {
    const std::string root = backup_.BackupRoot();
    // The backup folder without its trailing separator, the form in which refusals name it.
    const std::string device = folder_.substr(0, folder_.size() - 1);
    TempDir elsewhere;
    // Folders that look like backups without being listed: a manifest of either form, or the
    // device's Info.plist beside Manifest.plist or Status.plist (a backup still being written).
    gen::MakeDirs(elsewhere / "old phone");
    gen::MakeDirs(elsewhere / "older phone/Snapshot");
    gen::MakeDirs(elsewhere / "new phone");
    gen::MakeDirs(elsewhere / "half written");
    gen::WriteFile(elsewhere / "old phone/Info.plist", "<plist/>");
    gen::WriteFile(elsewhere / "old phone/Manifest.plist", "<plist/>");
    gen::WriteFile(elsewhere / "older phone/Manifest.mbdb", "mbdb");
    gen::WriteFile(elsewhere / "new phone/Manifest.db", "SQLite format 3");
    gen::WriteFile(elsewhere / "half written/Info.plist", "<plist/>");
    gen::WriteFile(elsewhere / "half written/Status.plist", "<plist/>");
    // An Info.plist alone is an application bundle's or a project's, not a backup's.
    gen::MakeDirs(elsewhere / "Tool.app/Contents/Resources");
    gen::MakeDirs(elsewhere / "project/src");
    gen::WriteFile(elsewhere / "Tool.app/Contents/Info.plist", "<plist/>");
    gen::WriteFile(elsewhere / "project/Info.plist", "<plist/>");
    gen::MakeDirs(device + "/Inside");
    // One link leads into the backup, and one leads to a path inside it that does not exist yet,
    // so both links and paths not yet made are covered.
    ASSERT_EQ(symlink(device.c_str(), (elsewhere / "to the backup").c_str()), 0);
    ASSERT_EQ(symlink((device + "/not yet").c_str(), (elsewhere / "dangling").c_str()), 0);
    gen::MakeDirs(elsewhere / "plain");
    // in is the backup that the refusal names, and root tells whether the folder is the folder of
    // the backups rather than one backup.
    struct Case {
        const char* name;
        std::string folder;
        std::string in;  // the backup named in the message
        bool root;
    };
    const Case refused[] = {
        {"the folder of the backups", root, root, true},
        {"a new folder in it", root + "/Recovered", root, true},
        {"the backup folder", device, device, false},
        {"the backup folder with a slash", folder_, device, false},
        {"a folder inside it", device + "/Inside", device, false},
        {"a folder inside it not made yet", device + "/Inside/new/deeper", device, false},
        {"dot-dot into it", elsewhere / ("plain/../to the backup/x"), device, false},
        {"a link to it", elsewhere / "to the backup", device, false},
        {"a link into it that leads nowhere yet", elsewhere / "dangling", device, false},
        {"an unlisted folder with Info.plist and Manifest.plist", elsewhere / "old phone",
         elsewhere / "old phone", false},
        {"inside one with Manifest.mbdb", elsewhere / "older phone/Snapshot",
         elsewhere / "older phone", false},
        {"one with Manifest.db", elsewhere / "new phone/x", elsewhere / "new phone", false},
        {"one with Info.plist and Status.plist", elsewhere / "half written",
         elsewhere / "half written", false},
    };
    // The snapshot covers the whole application data folder, so a folder made next to the backups
    // would also show up.
    const auto before = SnapshotTree(backup_.AppData());
    // A locale is installed for the refusal messages checked below, and it is kept alive by this
    // pointer until it is reset.
    std::unique_ptr<wxLocale> german(
        LanguageLocale::Install(89, AppUtil::GetAppRoot() + "/Language"));
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        std::string in;
        bool isRoot = false;
        // Checked on its own first, then again through whole export runs, so refusing has to come
        // from the export task as well as from the check.
        EXPECT_FALSE(ExportDestination::MayWriteInto(c.folder, &in, &isRoot));
        EXPECT_EQ(in, c.in);
        EXPECT_EQ(isRoot, c.root);
        // One kind that writes a page and one that copies files, so both ways of writing are
        // refused.
        for (std::uint32_t kind : {KIND_NOTES, KIND_CAMERA_ROLL}) {
            const ExportOutcome outcome =
                export_test::RunExport(kind, records_[kind], All(kind), c.folder);
            EXPECT_TRUE(outcome.refused);
            EXPECT_EQ(outcome.recovered, 0);
            EXPECT_EQ(outcome.refusedIn, c.in);
            const std::string told = outcome.Describe().utf8_string();
            // rfind with position 0 succeeds only at the start, so this checks that the message
            // begins with the German text.
            EXPECT_EQ(told.rfind("Nichts wurde nach", 0), 0u) << told;
            EXPECT_NE(told.find(c.in), std::string::npos) << told;
        }
    }
    // Dropping the locale brings back the untranslated English text that the next check compares
    // in full.
    german.reset();
    EXPECT_EQ(ExportDestination::DescribeRefusal(device + "/Inside", device, false).utf8_string(),
              "Nothing was recovered into \"" + device + "/Inside\": it lies in the backup \"" +
                  device + "\", which is never changed. Choose a folder outside it.");
    // Not a byte changed, and no folder was made.
    EXPECT_EQ(SnapshotTree(backup_.AppData()), before);
    struct stat st;
    // lstat has to fail for folders a refused export would have had to create, including the
    // dangling link's target.
    EXPECT_NE(lstat((device + "/Inside/new").c_str(), &st), 0);
    EXPECT_NE(lstat((device + "/not yet").c_str(), &st), 0);
    EXPECT_NE(lstat((root + "/Recovered").c_str(), &st), 0);

    // Beside the backups, above them, and under an Info.plist of anything else, a recovery
    // writes.
    for (const std::string& folder :
         {elsewhere / "plain", backup_.OutputFolder("beside"), elsewhere / "project",
          elsewhere / "project/src", elsewhere / "Tool.app/Contents/Resources"}) {
        SCOPED_TRACE(folder);
        EXPECT_TRUE(ExportDestination::MayWriteInto(folder));
        const ExportOutcome outcome =
            export_test::RunExport(KIND_NOTES, records_[KIND_NOTES], All(KIND_NOTES), folder);
        EXPECT_FALSE(outcome.refused);
        EXPECT_EQ(outcome.recovered, static_cast<int>(All(KIND_NOTES).size()));
    }
    // The folder above the backups is writable even though it contains them.
    EXPECT_TRUE(ExportDestination::MayWriteInto(backup_.AppData()));
}

// The folder is opened once and every file goes into the folder that was opened: a folder
// swapped for a link to the backup after that receives the pages and copies, the backup nothing,
// and the outcome counts exactly what is in the opened folder.
TEST_F(ExportGeneratedBackup, AFolderSwappedForALinkAfterItWasOpenedSendsNothingThrough) {
    const std::string device = folder_.substr(0, folder_.size() - 1);
    const auto before = SnapshotTree(backup_.AppData());
    for (std::uint32_t kind : {KIND_CAMERA_ROLL, KIND_NOTES}) {
        SCOPED_TRACE(kind);
        TempDir elsewhere;
        const std::string chosen = elsewhere / "chosen";
        gen::MakeDirs(chosen);
        export_test::EventSink sink;
        RecoverRequest* request =
            export_test::MakeRequest(kind, records_[kind], All(kind), chosen, &sink);
        // The folder is opened before the swap, so everything the task writes afterwards has to go
        // into this opened folder and not through the path.
        ASSERT_TRUE(DomainExport::OpenFolder(request));
        // Swapped after the open, before the first file.
        ASSERT_EQ(std::rename(chosen.c_str(), (elsewhere / "opened").c_str()), 0);
        ASSERT_EQ(symlink(device.c_str(), chosen.c_str()), 0);
        DomainExport::ExportTask(request);
        const ExportOutcome outcome = sink.LastOutcome();
        EXPECT_FALSE(outcome.refused);
        const auto files = SnapshotTree(elsewhere / "opened");
        // The list of what was not recovered may or may not be written, so it is counted only when
        // the outcome names it.
        const std::size_t list = outcome.listFile.empty() ? 0 : 1;
        if (kind == KIND_NOTES) {
            EXPECT_EQ(files.size(), 1 + list);
            EXPECT_EQ(files.count(outcome.page), 1u);
        } else {
            EXPECT_EQ(files.size(), static_cast<std::size_t>(outcome.recovered) + list);
        }
        EXPECT_GT(outcome.recovered, 0);
        // Every checked record is either recovered or failed, never both and never neither.
        EXPECT_EQ(outcome.recovered + outcome.failed, outcome.checked);
        // No leftover .partial file may remain among the written ones.
        for (const auto& f : files) EXPECT_EQ(f.first.find(".partial"), std::string::npos);
    }
    EXPECT_EQ(SnapshotTree(backup_.AppData()), before);
}

// A bind mount shows a backup (or the folder of the backups) under a path of its own, which no
// comparison of paths recognises: what the folder is, is checked. Mounted in a private mount
// namespace of a child, as "unshare -Urm" does.
TEST_F(ExportGeneratedBackup, ABindMountOfABackupIsRefused) {
    const std::string device = folder_.substr(0, folder_.size() - 1);
    const std::string root = backup_.BackupRoot();
    gen::MakeDirs(device + "/Inside");
    TempDir elsewhere;
    gen::MakeDirs(elsewhere / "stick");
    gen::MakeDirs(elsewhere / "all");
    const auto before = SnapshotTree(backup_.AppData());
    // The ids are read before unshare, because inside a new user namespace that has no map yet
    // they no longer read as the outer ids.
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    const std::vector<int> notes = All(KIND_NOTES);
    const std::vector<int> pictures = All(KIND_CAMERA_ROLL);
    // The record pointers and selections are prepared in the parent and captured by reference for
    // the child.
    void* noteRecords = records_[KIND_NOTES];
    void* pictureRecords = records_[KIND_CAMERA_ROLL];
    const testing_support::ChildRun run = testing_support::RunInChild([&]() -> std::string {
        // A new user namespace lets an unprivileged process make its own mount namespace; any
        // failure is reported with the unshare prefix, which leads to a skip.
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            return std::string("unshare: ") + std::strerror(errno);
        }
        auto put = [](const char* file, const std::string& text) {
            std::ofstream out(file);
            out << text;
            return static_cast<bool>(out.flush());
        };
        // Linux requires setgroups to be denied before an unprivileged process may write gid_map;
        // root inside maps to the caller's own ids.
        if (!put("/proc/self/setgroups", "deny") ||
            !put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
            !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n")) {
            return "unshare: no id map";
        }
        // Making every mount private first keeps the bind mounts from spreading back to the
        // parent's namespace.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(device.c_str(), (elsewhere / "stick").c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            mount(root.c_str(), (elsewhere / "all").c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return std::string("unshare: mount: ") + std::strerror(errno);
        }
        struct stat st;
        // The backup's Info.plist has to be visible through the mount, or the test would prove
        // nothing.
        if (stat((elsewhere / "stick/Info.plist").c_str(), &st) != 0) return "mount shows nothing";
        const std::string folders[] = {elsewhere / "stick", elsewhere / "stick/Inside",
                                       elsewhere / "all", elsewhere / "all/Recovered"};
        std::string report;
        for (const std::string& folder : folders) {
            if (ExportDestination::MayWriteInto(folder)) report += "allowed " + folder + "\n";
            const ExportOutcome n = export_test::RunExport(KIND_NOTES, noteRecords, notes, folder);
            const ExportOutcome c =
                export_test::RunExport(KIND_CAMERA_ROLL, pictureRecords, pictures, folder);
            // Both kinds must be refused with nothing recovered; any breach adds a line, so an
            // empty report means every folder held.
            if (!n.refused || !c.refused || n.recovered + c.recovered != 0) {
                report += "written into " + folder + "\n";
            }
        }
        return report;
    });
    // Only a failure to set up the namespace skips the test; a failure to refuse is still reported
    // below.
    if (run.report.rfind("unshare", 0) == 0)
        GTEST_SKIP() << "no private mount here: " << run.report;
    EXPECT_EQ(run.end, testing_support::ChildEnd::kDone);
    EXPECT_EQ(run.report, "");
    EXPECT_EQ(SnapshotTree(backup_.AppData()), before);
}

TEST_F(ExportGeneratedBackup, PagesRenderInTheBrowser) {
    if (export_test::Browser::Path().empty()) {
        const char* ci = std::getenv("CI");
        if (ci != nullptr && *ci != '\0') FAIL() << "CI is set and no Chromium is installed";
        GTEST_SKIP() << "no Chromium installed";
    }
    TempDir out;
    for (std::uint32_t kind : {KIND_CONTACTS, KIND_MESSAGES}) {
        export_test::RunExport(kind, records_[kind], All(kind), out.Path());
    }
    for (const char* file : {"Contacts.html", "Messages.html"}) {
        SCOPED_TRACE(file);
        const Grid grid = export_test::ReadPageData(out / file);
        const std::string dom = export_test::Browser::DumpDom(export_test::FileUrl(out / file));
        ASSERT_FALSE(dom.empty());
        const auto table = export_test::ParseRendered(dom);
        EXPECT_EQ(table.header, grid[0]);
        ASSERT_EQ(table.rows.size(), grid.size() - 1);
        for (std::size_t i = 0; i < table.rows.size(); ++i) {
            EXPECT_EQ(table.rows[i].cells, grid[i + 1]) << "row " << i;
            // Rows with an empty first cell are sub-rows and have to render with the child class.
            EXPECT_EQ(table.rows[i].cls, grid[i + 1][0].empty() ? "child" : "parent");
        }
    }
}

}  // namespace
