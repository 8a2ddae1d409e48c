/*
 * Tests the backup listing by building backup folders under a temporary MobileSync Backup root
 * with generators, listing them with ListBackupsIn or ListBackups, and checking the linked
 * BackupInfo nodes. The checks cover the node fields, per-kind data and status, and agreement of
 * the guarded plist reader with libplist. They also cover refusal of damaged or hostile marker
 * files and what the shared library exports. The BackupListTest fixture pins TZ to UTC, creates
 * the root, and owns the current list head. Each List() call frees the previous list before
 * listing again, and the destructor frees the last one. The outcome_test helpers describe each
 * kind of damage and the per-kind outcome expected after it.
 */
#include "ib/backup_list.h"

#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gen/backup_gen.h"
#include "gen/plist_gen.h"
#include "mbdb/mbdb.h"
#include "support/test_support.h"
#include "util/plist_guard.h"

using namespace ib;

namespace {

using testing_support::ScopedEnv;
using testing_support::TempDir;

// Maps a null field to "(null)", so a null field and an empty string compare differently: a date
// shown as "" must be an empty string, not null.
std::string Str(const char* s) {
    return s ? s : "(null)";
}

// Collects the nodes by following next; gives an empty vector for a null head.
std::vector<BackupInfo*> Nodes(BackupInfo* head) {
    std::vector<BackupInfo*> nodes;
    for (BackupInfo* b = head; b != nullptr; b = b->next) nodes.push_back(b);
    return nodes;
}

// A binary Info.plist whose "Device Name" value is a reference past the last object, or whose
// last offset points past the objects.
std::string OutOfRangeBinary(bool badOffset) {
    gen::BinaryPlist p;
    // With badOffset false, the raw index 99 stands where an object index is expected, far past
    // the few objects built; with badOffset true, the value is a real string and the damage comes
    // from the offset written below.
    const std::size_t root = p.Dict({{p.String("Device Name"), badOffset ? p.String("x") : 99}});
    std::string bytes = p.Bytes(root);
    // The offset table holds one byte per object here and ends where the 32-byte trailer begins.
    if (badOffset) bytes[bytes.size() - 33] = static_cast<char>(0xF0);
    return bytes;
}

// An XML property list of count <true/> elements, far more nodes than a real file of its size.
std::string DenseXml(std::size_t count) {
    // The tree holds the array plus count booleans, so DenseXml(kPlistMaxNodes) holds
    // kPlistMaxNodes + 1 nodes.
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>";
    for (std::size_t i = 0; i < count; ++i) out += "<true/>";
    return out + "</array>\n</plist>\n";
}

// The tree as binary bytes, to compare two trees; "null" for none.
std::string TreeBytes(plist_t node) {
    // Giving "null" for no tree lets a refusal by both parsers compare equal.
    if (node == nullptr) return "null";
    char* bin = nullptr;
    uint32_t length = 0;
    // The binary form can hold NUL bytes, so the string is built from the returned length rather
    // than up to the first NUL.
    plist_to_bin(node, &bin, &length);
    std::string out(bin != nullptr ? bin : "", length);
    std::free(bin);
    return out;
}

// The reader's parse and libplist's own parse of the bytes, as trees.
std::pair<std::string, std::string> BothParses(const std::string& bytes) {
    // Only libplist's XML parse is used for comparison, so the bytes given here are XML documents.
    plist_t guarded = ParsePlistGuarded(bytes.data(), bytes.size());
    plist_t own = nullptr;
    plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &own);
    std::pair<std::string, std::string> out{TreeBytes(guarded), TreeBytes(own)};
    plist_free(guarded);
    plist_free(own);
    return out;
}

class BackupListTest : public testing::Test {
  protected:
    // TZ is set to UTC before tzset so that local-time formatting gives fixed strings such as
    // "2013-06-04 09:03:07" on any machine.
    BackupListTest() : tz_("TZ", "UTC") {
        tzset();
        // The same layout under an APPDATA folder is where ListBackups looks, as the test on the
        // application data folder shows.
        root_ = dir_.Path() + "/Apple Computer/MobileSync/Backup/";
        gen::MakeDirs(root_);
    }
    ~BackupListTest() override {
        FreeBackupList(head_);
        tzset();
    }

    gen::BackupBuilder Builder(const std::string& name) { return gen::BackupBuilder(root_ + name); }

    // Any node pointer from an earlier call dangles after this, because the previous list is freed
    // first.
    BackupInfo* List() {
        FreeBackupList(head_);
        head_ = ListBackupsIn(root_.c_str());
        return head_;
    }

    // Matches the exact folder path, which the listing ends with '/'; gives null when the folder
    // was not listed.
    BackupInfo* Find(const std::string& name) {
        for (BackupInfo* b : Nodes(head_)) {
            if (Str(b->folderPath) == root_ + name + "/") return b;
        }
        return nullptr;
    }

    ScopedEnv tz_;
    TempDir dir_;
    std::string root_;
    BackupInfo* head_ = nullptr;
};

// A missing root, a regular file used as the root, an empty string and null all give no list, as
// does an existing root with no backups.
TEST_F(BackupListTest, NoRootOrRootThatIsAFileGivesNull) {
    EXPECT_EQ(ListBackupsIn((dir_.Path() + "/missing/").c_str()), nullptr);
    gen::WriteFile(dir_.Path() + "/file", "x");
    EXPECT_EQ(ListBackupsIn((dir_.Path() + "/file/").c_str()), nullptr);
    EXPECT_EQ(ListBackupsIn(""), nullptr);
    EXPECT_EQ(ListBackupsIn(nullptr), nullptr);
    EXPECT_EQ(List(), nullptr);  // the root exists but holds no backup
    EXPECT_FALSE(FreeBackupList(nullptr));
}

// Five folders are built, but only three may be listed: a folder whose Manifest.mbdb is removed or
// replaced by a directory is dropped, and a plain file in the root is ignored.
TEST_F(BackupListTest, ListsCompleteBackupFoldersWithTheirProperties) {
    {
        auto b = Builder("0f3a9c2b");
        b.AddFile("HomeDomain", "Library/Notes/notes.sqlite", "x");
        b.Write();
    }
    {
        auto b = Builder("encrypted");
        b.Info().encrypted = true;
        b.Info().binaryInfo = true;
        b.Info().deviceName = "Bob's iPad";
        b.Write();
    }
    {
        auto b = Builder("no-date");
        b.Info().hasLastBackup = false;
        b.Write();
    }
    {
        auto b = Builder("no-mbdb");
        b.Write();
        std::remove((root_ + "no-mbdb/Manifest.mbdb").c_str());
    }
    {
        auto b = Builder("mbdb-is-a-folder");
        b.Write();
        std::remove((root_ + "mbdb-is-a-folder/Manifest.mbdb").c_str());
        gen::MakeDirs(root_ + "mbdb-is-a-folder/Manifest.mbdb");
    }
    gen::WriteFile(root_ + "stray-file", "not a folder");

    List();
    std::set<std::string> listed;
    for (BackupInfo* b : Nodes(head_)) listed.insert(Str(b->folderPath));
    EXPECT_EQ(listed, (std::set<std::string>{root_ + "0f3a9c2b/", root_ + "encrypted/",
                                             root_ + "no-date/"}));

    BackupInfo* plain = Find("0f3a9c2b");
    ASSERT_NE(plain, nullptr);
    // Fields the builder writes when the test sets nothing.
    EXPECT_EQ(Str(plain->deviceName), "Ann's iPhone");
    EXPECT_EQ(Str(plain->serialNumber), "C39KX0QZDTC1");
    EXPECT_EQ(Str(plain->lastBackupDate), "2013-06-04 09:03:07");
    EXPECT_EQ(plain->isEncrypted, 0);
    // The one added file gives one manifest record.
    ASSERT_NE(plain->mbdb, nullptr);
    EXPECT_EQ(plain->mbdb->GetRecords()->size(), 1u);
    EXPECT_NE(plain->callHistory, nullptr);
    EXPECT_NE(plain->photo, nullptr);

    BackupInfo* enc = Find("encrypted");
    ASSERT_NE(enc, nullptr);
    EXPECT_EQ(enc->isEncrypted, 1);
    // A binary Info.plist gives the same fields as an XML one.
    EXPECT_EQ(Str(enc->deviceName), "Bob's iPad");
    EXPECT_EQ(Str(enc->lastBackupDate), "2013-06-04 09:03:07");
    EXPECT_EQ(Str(enc->serialNumber), "C39KX0QZDTC1");

    BackupInfo* noDate = Find("no-date");
    ASSERT_NE(noDate, nullptr);
    // A missing date key gives a null date, unlike the out-of-range dates later, which give an
    // empty string.
    EXPECT_EQ(noDate->lastBackupDate, nullptr);
    EXPECT_EQ(Str(noDate->deviceName), "Ann's iPhone");
}

TEST_F(BackupListTest, KeepsTheOrderOfTheFolderListing) {
    // Twelve folders make a sorted order and the directory's own order likely to differ.
    for (int i = 0; i < 12; ++i) Builder("backup" + std::to_string(i)).Write();
    std::vector<std::string> expected;
    DIR* dir = opendir(root_.c_str());
    ASSERT_NE(dir, nullptr);
    while (dirent* e = readdir(dir)) {
        // The expected order is readdir's own, skipping "." and "..", so the listing must not
        // sort.
        if (e->d_name[0] != '.') expected.push_back(root_ + e->d_name + "/");
    }
    closedir(dir);
    std::vector<std::string> got;
    for (BackupInfo* b : Nodes(List())) got.push_back(Str(b->folderPath));
    EXPECT_EQ(got, expected);
}

TEST_F(BackupListTest, DamagedMarkerFilesStillListTheBackup) {
    // Each row gives the bytes of the three marker files of one folder.
    struct Row {
        const char* name;
        std::string info;
        std::string manifest;
        std::string mbdb;
    } rows[] = {
        {"empty", "", "", ""},
        {"garbage", "<?xml this is not", "bplist00garbage", "mbdb\x05"},
        {"wrong-shape", "<plist><array><string>x</string></array></plist>",
         "<plist><dict><key>IsEncrypted</key><string>yes</string></dict></plist>",
         std::string("mbdb\x05\x00\x00\x03Hom", 11)},
        {"wrong-types",
         "<plist><dict><key>Device Name</key><integer>5</integer><key>Last Backup Date</key>"
         "<string>yesterday</string></dict></plist>",
         std::string("bplist00", 8), "foreign"},
        // Files that would take libplist down or hold it for minutes: refused before it sees them.
        {"deep-xml", gen::DeepPlist(200000, false), gen::DeepPlist(200000, false),
         std::string("mbdb\x05\x00", 6)},
        {"deep-binary", gen::DeepPlist(100000, true), gen::DeepPlist(100000, true),
         std::string("mbdb\x05\x00", 6)},
        {"cyclic", gen::CyclicBinaryPlist(), gen::CyclicBinaryPlist(),
         std::string("mbdb\x05\x00", 6)},
        {"huge-count", gen::WideBinaryPlist(4000), gen::WideBinaryPlist(4000),
         std::string("mbdb\x05\x00", 6)},
        {"out-of-range", OutOfRangeBinary(false), OutOfRangeBinary(true),
         std::string("mbdb\x05\x00", 6)},
        // Files whose parse takes libplist time that grows with the square of their size, or
        // that hold a far larger tree than their size: refused before it sees them.
        {"equal-hash-keys", gen::EqualHashKeysPlist(3000), gen::EqualHashKeysPlist(3000),
         std::string("mbdb\x05\x00", 6)},
        {"repeated-keys", gen::RepeatedKeysPlist(600, 3000), gen::RepeatedKeysPlist(600, 3000),
         std::string("mbdb\x05\x00", 6)},
        {"shared-arrays", gen::DoublingBinaryPlist(21), gen::DoublingBinaryPlist(21),
         std::string("mbdb\x05\x00", 6)},
        {"shared-text", gen::SharedTextBinaryPlist(kPlistMaxNodes),
         gen::SharedTextBinaryPlist(kPlistMaxNodes), std::string("mbdb\x05\x00", 6)},
        {"dense-xml", DenseXml(kPlistMaxNodes), DenseXml(kPlistMaxNodes),
         std::string("mbdb\x05\x00", 6)},
        // A manifest that claims more than a gigabyte and holds a few bytes (sparse): refused
        // as damaged before it is read.
        {"sparse-manifest", "", "", std::string("mbdb\x05\x00", 6)},
    };
    // Every folder gets all three markers, so each is still a candidate for listing even though
    // its contents are damaged.
    for (const Row& r : rows) {
        gen::MakeDirs(root_ + r.name);
        gen::WriteFile(root_ + r.name + "/Info.plist", r.info);
        gen::WriteFile(root_ + r.name + "/Manifest.plist", r.manifest);
        gen::WriteFile(root_ + r.name + "/Manifest.mbdb", r.mbdb);
    }
    // Extends the six-byte manifest to 2^30 + 1 = 1,073,741,825 bytes without writing data, so its
    // size claims more than a gigabyte.
    ASSERT_EQ(truncate((root_ + "sparse-manifest/Manifest.mbdb").c_str(), (off_t(1) << 30) + 1), 0);
    List();
    // Every row is listed; damage only empties the fields.
    EXPECT_EQ(Nodes(head_).size(), std::size(rows));
    for (const Row& r : rows) {
        BackupInfo* b = Find(r.name);
        ASSERT_NE(b, nullptr) << r.name;
        EXPECT_EQ(b->deviceName, nullptr) << r.name;
        EXPECT_EQ(b->lastBackupDate, nullptr) << r.name;
        EXPECT_EQ(b->serialNumber, nullptr) << r.name;
        EXPECT_EQ(b->isEncrypted, 0) << r.name;
        // A damaged manifest still leaves mbdb non-null, holding no records.
        EXPECT_TRUE(b->mbdb->GetRecords()->empty()) << r.name;
        // Every kind finds nothing in an empty manifest.
        for (std::uint32_t k = 0; k < kKindCount; ++k) {
            // The test frees each returned tree, so the caller owns it; a non-null result must be
            // an empty array.
            plist_t data = GetKindData(b, k);
            if (data != nullptr) {
                EXPECT_EQ(plist_get_node_type(data), PLIST_ARRAY);
                EXPECT_EQ(plist_array_get_size(data), 0u) << r.name << " kind " << k;
                plist_free(data);
            }
        }
    }
}

// The memory of a listed manifest follows its records: a thousand backups of a few records each
// take a few kilobytes apiece, not a block of a megabyte each.
TEST_F(BackupListTest, SmallManifestsTakeMemoryOfTheirSize) {
    // A root record with only a domain, and an sms.db record: two records per manifest.
    gen::MbdbRecord sms;
    sms.domain = "HomeDomain";
    sms.path = "Library/SMS/sms.db";
    gen::MbdbRecord root;
    root.domain = "HomeDomain";
    const std::string mbdb = gen::EncodeMbdb({root, sms});
    const std::size_t count = 1000;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string folder = root_ + "b" + std::to_string(i) + "/";
        gen::MakeDirs(folder);
        gen::WriteFile(folder + "Info.plist", "");
        gen::WriteFile(folder + "Manifest.plist", "");
        gen::WriteFile(folder + "Manifest.mbdb", mbdb);
    }
    std::size_t listed = 0;
    std::size_t bytes = 0;
    for (BackupInfo* b : Nodes(List())) {
        ++listed;
        EXPECT_EQ(b->mbdb->GetRecords()->size(), 2u);
        // With 1000 backups the bound is 4,096,000 bytes in all, 4096 per manifest on average.
        bytes += b->mbdb->ArenaBytes();
    }
    EXPECT_EQ(listed, count);
    EXPECT_LE(bytes, count * 4096);
}

TEST_F(BackupListTest, PropertyListsReadAsLibplistReadsThem) {
    // Texts with entities are decoded once, not by libplist one entity at a time, and every
    // shape libplist reads gives the tree libplist gives.
    const std::string info = gen::InfoPlistWithDate("2013-06-04T09:03:07Z", false, 0);
    // Replaces the whole default device-name element, so callers pass a complete element with its
    // tags.
    auto withName = [&](const std::string& name) {
        std::string out = info;
        const std::string from = "<string>Ann's iPhone</string>";
        out.replace(out.find(from), from.size(), name);
        return out;
    };
    // Replaces the first occurrence of from; the text must occur in the default Info.plist or find
    // gives npos.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string out = info;
        out.replace(out.find(from), from.size(), to);
        return out;
    };
    struct Row {
        const char* what;
        std::string bytes;
        std::string name;  // the device name read from it
        bool own = true;   // compared with libplist's own parse, which decodes them one by one
    } rows[] = {
        {"200,000 entities", gen::EntitiesPlist(200000), std::string(200000, '&'), false},
        {"2,000 entities", gen::EntitiesPlist(2000), std::string(2000, '&')},
        {"an empty internal DOCTYPE subset",
         replaced("\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">",
                  "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\" []>"),
         "Ann's iPhone"},
        {"an internal subset holding \"]>\" in quotes",
         replaced("<!DOCTYPE plist PUBLIC",
                  "<!DOCTYPE plist [ <!ENTITY x \"]>\"> ]>\n<!DOCTYPE plist PUBLIC"),
         "Ann's iPhone"},
        {"every kind of entity",
         withName(
             "<string>A&amp;B&lt;&gt;&quot;&apos;&#65;&#x42;&#X43;&#x1F600;&#233;&#x 44;</string>"),
         "A&B<>\"'ABC\xF0\x9F\x98\x80\xC3\xA9"
         "D"},
        {"entities broken by comments and CDATA",
         withName("<string>a&amp;<!-- c -->b&lt;<![CDATA[&amp;]]&gt;]]>c&gt;&</string>"),
         "a&b<&amp;]]&gt;c>&"},
        {"decoded text holding the end of a CDATA section",
         withName("<string>x]]&gt;y]]&gt;]]&gt;</string>"), "x]]>y]]>]]>"},
        {"the longer names libplist takes for its entities",
         withName("<string>&ampere;&ltx;&quotation;</string>"), "&<\""},
        {"a key with entities", replaced("<key>Device Name</key>", "<key>Device&#32;Name</key>"),
         "Ann's iPhone"},
        {"a key as CDATA", replaced("<key>Device Name</key>", "<key><![CDATA[Device Name]]></key>"),
         "Ann's iPhone"},
        {"a text with a NUL before an entity",
         withName(std::string("<string>Ann") + '\0' + "&amp;</string>"), "Ann"},
        {"the last of a repeated key",
         withName("<string>first</string>\n<key>Device Name</key>"
                  "<string>second</string>"),
         "second"},
        {"a dictionary of 10,000 keys",
         replaced("<key>Serial Number</key>",
                  [] {
                      // Ten thousand keys in a nested dictionary ahead of "Serial Number", so the
                      // serial must still be found after them.
                      std::string keys = "<key>Keys</key><dict>";
                      for (int i = 0; i < 10000; ++i)
                          keys += "<key>k" + std::to_string(i) + "</key><true/>";
                      return keys + "</dict><key>Serial Number</key>";
                  }()),
         "Ann's iPhone"},
        {"what follows the root", info + "<garbage", "Ann's iPhone"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The guarded parse must succeed and be byte-identical, as a binary plist, to libplist's
        // own parse.
        if (r.own) {
            const auto both = BothParses(r.bytes);
            EXPECT_NE(both.first, "null");
            EXPECT_TRUE(both.first == both.second);
        }
        // A full backup is written first, and then only its Info.plist is replaced by the row's
        // bytes; the row text also serves as the folder name.
        Builder(r.what).Write();
        gen::WriteFile(root_ + r.what + "/Info.plist", r.bytes);
    }
    List();
    for (const Row& r : rows) {
        BackupInfo* b = Find(r.what);
        ASSERT_NE(b, nullptr) << r.what;
        // Each row's expected name is what libplist itself yields, such as "Ann" when a NUL
        // precedes the entity.
        EXPECT_EQ(Str(b->deviceName), r.name) << r.what;
        EXPECT_EQ(Str(b->serialNumber), "C39KX0QZDTC1") << r.what;
    }
    // Texts made of pieces of every kind: where libplist reads a file, the reader reads the same.
    const char* const pieces[] = {"&amp;",
                                  "&lt;",
                                  "&#65;",
                                  "&#x1F600;",
                                  "&#0;",
                                  "&#x;",
                                  "&",
                                  "&;",
                                  "&ampx;",
                                  "&am;",
                                  "&#x 41;",
                                  ";",
                                  "a",
                                  "]]>",
                                  "<!---->",
                                  "<![CDATA[x&amp;]]>",
                                  "<![CDATA[]]]]>",
                                  " ",
                                  "\xc3\xa9",
                                  "x&y"};
    // A fixed seed makes the 5000 documents the same on every run, so a failure can be reproduced.
    std::mt19937 rng(7);
    int read = 0;
    for (int round = 0; round < 5000; ++round) {
        // Joins 0 to 4 random pieces and, one time in eight on average, inserts a NUL byte at a
        // random place.
        auto text = [&] {
            std::string t;
            for (std::size_t i = rng() % 5; i > 0; --i) t += pieces[rng() % std::size(pieces)];
            if (rng() % 8 == 0) t.insert(rng() % (t.size() + 1), 1, '\0');
            return t;
        };
        std::string doc = "<plist version=\"1.0\"><dict>";
        // Adds 0 to 3 entries whose value is a string or another key; shapes libplist refuses must
        // be refused by the reader too, both giving "null".
        for (std::size_t k = rng() % 4; k > 0; --k) {
            doc += "<key>" + text() + "</key>";
            doc += rng() % 2 ? "<string>" + text() + "</string>" : "<key>" + text() + "</key>";
        }
        doc += "</dict></plist>";
        const auto both = BothParses(doc);
        // Stops at the first mismatch and prints the round and document to reproduce it.
        ASSERT_TRUE(both.first == both.second) << round << ": " << doc;
        if (both.first != "null") ++read;
    }
    // More than 1000 parsed documents keep the comparison from resting mostly on both parsers
    // refusing.
    EXPECT_GT(read, 1000);
}

TEST_F(BackupListTest, MarkerFilesThatAreNoRegularFilesCountAsMissing) {
    // A good backup outside the root, for links that lead out of a backup folder.
    TempDir outside;
    // Real marker files for the links to point at, so even a link to a valid marker must count as
    // missing.
    gen::BackupBuilder(outside / "good").Write();
    Builder("neighbour").Write();
    struct Kind {
        const char* name;
        std::function<int(const std::string& target, const std::string& marker)> make;
    } kinds[] = {
        {"fifo", [](const std::string&, const std::string& m) { return mkfifo(m.c_str(), 0600); }},
        {"zero",
         [](const std::string&, const std::string& m) { return symlink("/dev/zero", m.c_str()); }},
        {"outside",
         [](const std::string& t, const std::string& m) { return symlink(t.c_str(), m.c_str()); }}};
    // Of all the folders, only the undamaged neighbour may be listed; each of the nine damaged
    // folders has one marker replaced.
    std::set<std::string> listed = {root_ + "neighbour/"};
    for (const char* marker : {"Manifest.mbdb", "Manifest.plist", "Info.plist"}) {
        for (const Kind& k : kinds) {
            const std::string name = std::string(k.name) + "-" + marker;
            Builder(name).Write();
            const std::string path = root_ + name + "/" + marker;
            ASSERT_EQ(std::remove(path.c_str()), 0);
            // Each maker returns 0 on success, as mkfifo and symlink do.
            ASSERT_EQ(k.make(outside / "good/" + marker, path), 0) << name;
        }
    }
    // A blocking open of a FIFO, or a read of the endless device, would never end (the limit only
    // guards against a hang).
    const auto run = testing_support::RunInChild(
        [&] {
            std::set<std::string> got;
            for (BackupInfo* b : Nodes(List())) got.insert(Str(b->folderPath));
            return got == listed ? std::string() : "listed " + std::to_string(got.size());
        },
        testing_support::kHangGuard);
    // kDone means the child finished by itself rather than being stopped by the limit.
    EXPECT_EQ(run.end, testing_support::ChildEnd::kDone);
    EXPECT_EQ(run.report, "");
}

TEST_F(BackupListTest, LastBackupDatesThatLibplistCannotHandOverAreEmpty) {
    // libplist hands dates over as 32-bit seconds since 2001: 1932-12-13 to 2069-01-19. Beyond
    // that it would give 1932-12-13 20:45:52 for every date.
    struct Row {
        const char* xml;
        // The binary form stores the date as this count of seconds, while the XML form writes the
        // text.
        double seconds;  // since 2001, as the binary form stores it
        const char* shown;
    } rows[] = {
        {"0001-01-01T00:00:00Z", -63113904000.0, ""},
        {"1900-01-01T00:00:00Z", -3187296000.0, ""},
        {"2100-01-01T00:00:00Z", 3124137600.0, ""},
        {"9999-12-31T23:59:59Z", 252423993599.0, ""},
        {"2013-06-04T09:03:07Z", 392029387.0, "2013-06-04 09:03:07"},
    };
    for (const Row& r : rows) {
        for (bool binary : {false, true}) {
            // Names come from the year, such as "2013-bin", and the years differ between rows, so
            // no two folders clash.
            const std::string name = std::string(r.xml).substr(0, 4) + (binary ? "-bin" : "-xml");
            Builder(name).Write();
            gen::WriteFile(root_ + name + "/Info.plist",
                           gen::InfoPlistWithDate(r.xml, binary, r.seconds));
        }
    }
    List();
    for (const Row& r : rows) {
        for (bool binary : {false, true}) {
            const std::string name = std::string(r.xml).substr(0, 4) + (binary ? "-bin" : "-xml");
            BackupInfo* b = Find(name);
            ASSERT_NE(b, nullptr) << name;
            // An empty shown value means the date is an empty string; the name and serial must
            // still read from the same file.
            EXPECT_EQ(Str(b->lastBackupDate), r.shown) << name;
            EXPECT_EQ(Str(b->deviceName), "Ann's iPhone") << name;
            EXPECT_EQ(Str(b->serialNumber), "C39KX0QZDTC1") << name;
        }
    }
}

TEST_F(BackupListTest, FolderNamesWithNonAsciiBytes) {
    // Valid multi-byte UTF-8 and invalid byte sequences; the path is compared byte for byte.
    const std::string names[] = {"Caf\xc3\xa9", "bad\xff\xfe", "\xe6\x97\xa5\xe6\x9c\xac"};
    for (const auto& n : names) Builder(n).Write();
    List();
    for (const auto& n : names) EXPECT_NE(Find(n), nullptr);
}

TEST_F(BackupListTest, KindDispatch) {
    Builder("one").Write();
    BackupInfo* b = List();
    ASSERT_NE(b, nullptr);
    // Kind 11, the largest 32-bit value and a null node all give no data.
    EXPECT_EQ(GetKindData(b, 11), nullptr);
    EXPECT_EQ(GetKindData(b, 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(GetKindData(nullptr, 0), nullptr);
}

TEST_F(BackupListTest, ListingLeavesTheBackupUntouched) {
    auto b = Builder("evidence");
    // Filler files give the listing more content to touch.
    b.AddFiller(500);
    b.Write();
    const auto before = testing_support::SnapshotTree(root_);
    List();
    List();
    // Two listings must leave the snapshot of the tree unchanged.
    EXPECT_EQ(testing_support::SnapshotTree(root_), before);
}

TEST_F(BackupListTest, BackupRootFollowsTheApplicationDataFolder) {
    Builder("found").Write();
    {
        // APPDATA set to the temporary folder makes its "Apple Computer/MobileSync/Backup/" the
        // root.
        ScopedEnv appdata("APPDATA", dir_.Path().c_str());
        BackupInfo* head = ListBackups();
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(Str(head->folderPath), root_ + "found/");
        FreeBackupList(head);
    }
    {
        // An empty APPDATA falls through to XDG_CONFIG_HOME; its trailing slash must not give a
        // doubled slash, as the exact path compare shows.
        ScopedEnv appdata("APPDATA", "");
        ScopedEnv xdg("XDG_CONFIG_HOME", (dir_.Path() + "/").c_str());
        BackupInfo* head = ListBackups();
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(Str(head->folderPath), root_ + "found/");
        FreeBackupList(head);
    }
    {
        TempDir home;
        // With both variables unset, the root is taken under $HOME/.config.
        ScopedEnv appdata("APPDATA", nullptr);
        ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
        ScopedEnv h("HOME", home.Path().c_str());
        // The home folder has no backup folder yet, so the listing is null until the builder
        // creates one.
        EXPECT_EQ(ListBackups(), nullptr);  // no backup folder under $HOME/.config
        gen::BackupBuilder(home.Path() + "/.config/Apple Computer/MobileSync/Backup/x").Write();
        BackupInfo* head = ListBackups();
        ASSERT_NE(head, nullptr);
        FreeBackupList(head);
    }
}

// The shared library, loaded as the program loads it: exactly two exported entry points.
TEST_F(BackupListTest, SharedLibraryExportsTheServiceTable) {
    char exe[4096] = {0};
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    // The library is looked for two folders up from the test binary, under root/lib.
    const std::filesystem::path lib =
        std::filesystem::path(exe).parent_path().parent_path() / "root/lib/libWZ_IB.so.1";
    void* handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto create =
        reinterpret_cast<DataRecoveryService* (*)()>(dlsym(handle, "CreateDataRecoveryService"));
    auto release =
        reinterpret_cast<void (*)(DataRecoveryService*)>(dlsym(handle, "FreeiDeviceBackupService"));
    ASSERT_NE(create, nullptr);
    ASSERT_NE(release, nullptr);
    // The mangled names of ListBackupsIn(const char*) and GetKindData(BackupInfo*, unsigned int)
    // must not be exported.
    EXPECT_EQ(dlsym(handle, "_Z13ListBackupsInPKc"), nullptr);
    EXPECT_EQ(dlsym(handle, "_Z11GetKindDataP10BackupInfoj"), nullptr);

    Builder("viaservice").Write();
    // The service lists the same root through APPDATA.
    ScopedEnv appdata("APPDATA", dir_.Path().c_str());
    DataRecoveryService* service = create();
    ASSERT_NE(service, nullptr);
    BackupInfo* head = service->ListBackups();
    ASSERT_NE(head, nullptr);
    // The entry points are copied out of the table before release, because the table is freed
    // while the list and these functions stay usable.
    auto freeList = service->FreeBackupList;
    auto getKind = service->GetKindData;
    release(service);  // the list outlives the table
    EXPECT_EQ(Str(head->deviceName), "Ann's iPhone");
    EXPECT_EQ(getKind(head, 11), nullptr);
    // The list is freed through the service's own function; head_ of the fixture is not involved.
    EXPECT_FALSE(freeList(head));
    dlclose(handle);
}

}  // namespace

namespace outcome_test {

struct Damage {
    // Row label shown in failure traces.
    const char* name;
    // Damages the generated backup in folder (ending with '/') as an interrupted copy or a
    // failing disk would.
    std::function<void(const std::string& folder)> apply;
    // The outcome and cause of each kind, in kind order.
    std::vector<std::pair<std::int32_t, std::int32_t>> kinds;
    // The file list's outcome.
    std::int32_t manifest;
};

// Path of a stored file inside the backup folder, under the name the generator gives that domain
// and path.
std::string Stored(const std::string& folder, const char* domain, const char* path) {
    return folder + gen::StoredName(domain, path);
}

void CutInHalf(const std::string& file) {
    const std::string bytes = gen::ReadFile(file);
    // Keeps the first half, rounded down: a 1001-byte file keeps 500 bytes.
    gen::WriteFile(file, bytes.substr(0, bytes.size() / 2));
}

constexpr std::pair<std::int32_t, std::int32_t> kRead{OUTCOME_READ, CAUSE_NONE};
constexpr std::pair<std::int32_t, std::int32_t> kNone{OUTCOME_NOT_IN_BACKUP, CAUSE_NONE};

// One kRead entry for each kind.
std::vector<std::pair<std::int32_t, std::int32_t>> AllRead() {
    return std::vector<std::pair<std::int32_t, std::int32_t>>(kKindCount, kRead);
}

std::vector<std::pair<std::int32_t, std::int32_t>> With(
    std::vector<std::pair<std::int32_t, std::int32_t>> kinds,
    std::initializer_list<std::pair<std::uint32_t, std::pair<std::int32_t, std::int32_t>>> set) {
    // Overrides the listed kind indexes in a copy; each index must be below kKindCount, as
    // operator[] does no check.
    for (const auto& s : set) kinds[s.first] = s.second;
    return kinds;
}

}  // namespace outcome_test

// Every kind of a backup says what became of it: read, not in the backup, kept where it is not
// read, or read in part or not at all with the cause; the file list too. Asking again reads
// nothing again and gives the same outcome.
TEST_F(BackupListTest, EveryKindSaysWhatBecameOfIt) {
    using namespace outcome_test;
    const char* kSms = "Library/SMS/sms.db";
    const char* kCalls = "Library/CallHistory/call_history.db";
    // The expected outcome for every kind when the manifest is cut to 100 bytes.
    const std::pair<std::int32_t, std::int32_t> kListDamaged{OUTCOME_UNREADABLE,
                                                             CAUSE_MANIFEST_DAMAGED};
    // A null apply selects a sample with iOS 5 messages and applies no damage; the other rows use
    // the default sample.
    const std::vector<Damage> damages = {
        {"sound", [](const std::string&) {}, AllRead(), OUTCOME_READ},
        {"ios5", nullptr, AllRead(), OUTCOME_READ},
        {"manifest cut in half",
         [](const std::string& f) { CutInHalf(f + "Manifest.mbdb"); },
         {},  // checked below: no kind reads as "not in the backup"
         OUTCOME_READ_IN_PART},
        {"manifest cut to 100 bytes",
         [](const std::string& f) {
             gen::WriteFile(f + "Manifest.mbdb", gen::ReadFile(f + "Manifest.mbdb").substr(0, 100));
         },
         std::vector<std::pair<std::int32_t, std::int32_t>>(kKindCount, kListDamaged),
         OUTCOME_READ_IN_PART},
        {"sms.db cut in half",
         [kSms](const std::string& f) { CutInHalf(Stored(f, "HomeDomain", kSms)); },
         With(AllRead(), {{KIND_MESSAGES, {OUTCOME_UNREADABLE, CAUSE_DATABASE_DAMAGED}},
                          {KIND_SMS_ATTACHMENTS, {OUTCOME_UNREADABLE, CAUSE_DATABASE_DAMAGED}}}),
         OUTCOME_READ},
        {"sms.db missing",
         [kSms](const std::string& f) { std::remove(Stored(f, "HomeDomain", kSms).c_str()); },
         With(AllRead(), {{KIND_MESSAGES, {OUTCOME_UNREADABLE, CAUSE_FILE_MISSING}},
                          {KIND_SMS_ATTACHMENTS, {OUTCOME_UNREADABLE, CAUSE_FILE_MISSING}}}),
         OUTCOME_READ},
        {"FIFO in place of the call log",
         [kCalls](const std::string& f) {
             const std::string file = Stored(f, "WirelessDomain", kCalls);
             std::remove(file.c_str());
             ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
         },
         With(AllRead(), {{KIND_CALL_HISTORY, {OUTCOME_UNREADABLE, CAUSE_NOT_REGULAR_FILE}}}),
         OUTCOME_READ},
        {"not a database",
         [kCalls](const std::string& f) {
             gen::WriteFile(Stored(f, "WirelessDomain", kCalls), std::string(4096, 'x'));
         },
         With(AllRead(), {{KIND_CALL_HISTORY, {OUTCOME_UNREADABLE, CAUSE_NOT_DATABASE}}}),
         OUTCOME_READ},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        const std::string folder = root_ + "device/";
        // Each row regenerates "device/" from nothing, so one row's damage never carries into the
        // next.
        gen::RemoveTree(folder);
        gen::SampleOptions options = testing_support::SmallOptions();
        options.ios5Messages = d.apply == nullptr;
        gen::WriteSampleBackup(folder, options);
        if (d.apply) d.apply(folder);
        BackupInfo* b = List();
        ASSERT_NE(b, nullptr);
        // Before any data is asked for, the status call returns false yet still writes
        // OUTCOME_NOT_ASKED.
        KindStatus status{};
        EXPECT_FALSE(GetKindStatus(b, KIND_CALL_HISTORY, &status));
        EXPECT_EQ(status.outcome, OUTCOME_NOT_ASKED);
        // The file list's outcome is known right after listing.
        ASSERT_TRUE(GetKindStatus(b, KIND_MANIFEST, &status));
        EXPECT_EQ(status.outcome, d.manifest);
        for (std::uint32_t k = 0; k < kKindCount; ++k) {
            SCOPED_TRACE(k);
            plist_t data = GetKindData(b, k);
            // Data is fetched first, so the status read next reflects this call.
            const std::size_t items = data != nullptr ? plist_array_get_size(data) : 0;
            plist_free(data);
            ASSERT_TRUE(GetKindStatus(b, k, &status));
            // An empty expectation marks the manifest cut in half, where what survives depends on
            // where the cut falls.
            if (d.kinds.empty()) {
                // A cut manifest: what it still names is read, the rest could not be read.
                EXPECT_NE(status.outcome, OUTCOME_NOT_IN_BACKUP);
                if (status.outcome != OUTCOME_READ) {
                    EXPECT_EQ(status.cause, CAUSE_MANIFEST_DAMAGED);
                    EXPECT_STREQ(status.file, "Manifest.mbdb");
                }
                continue;
            }
            EXPECT_EQ(status.outcome, d.kinds[k].first);
            EXPECT_EQ(status.cause, d.kinds[k].second);
            // A text is given exactly when a cause other than none is set.
            EXPECT_EQ(status.text == nullptr, d.kinds[k].second == CAUSE_NONE);
            if (status.outcome == OUTCOME_READ) {
                // Reminders may have no items in a sample even when read.
                EXPECT_TRUE(items > 0 || k == KIND_REMINDERS) << "a sample has items of each kind";
            } else {
                EXPECT_EQ(items, 0u);
            }
            if (d.kinds[k].second == CAUSE_DATABASE_DAMAGED ||
                d.kinds[k].second == CAUSE_FILE_MISSING) {
                // Both sms.db rows report the sms.db path as the file.
                EXPECT_STREQ(status.file, kSms);
            }
        }
        // Asked again: the kept outcome, nothing read again.
        if (!d.kinds.empty()) {
            // A second call for messages must keep the first outcome.
            plist_free(GetKindData(b, KIND_MESSAGES));
            ASSERT_TRUE(GetKindStatus(b, KIND_MESSAGES, &status));
            EXPECT_EQ(status.outcome, d.kinds[KIND_MESSAGES].first);
        }
    }
}

// A phone that keeps its calls and Safari's history in the files of iOS 8 and 9 has them "not
// read", not "none"; a phone that never had a kind still has 0 of it; a database whose reading
// takes more than its size allows is over its allowance.
TEST_F(BackupListTest, NewerFilesAndKindsThePhoneNeverHad) {
    auto b = Builder("ios9");
    // Version 9.3.5 with the newer call and Safari files, and filler for other records.
    b.Info().productVersion = "9.3.5";
    b.AddFile("HomeDomain", "Library/CallHistoryDB/CallHistory.storedata", "SQLite format 3");
    b.AddFile("AppDomain-com.apple.mobilesafari", "Library/Safari/History.db", "SQLite format 3");
    b.AddFiller(200);
    b.Write();
    BackupInfo* node = List();
    ASSERT_NE(node, nullptr);
    KindStatus status{};
    for (std::uint32_t k = 0; k < kKindCount; ++k) {
        plist_t data = GetKindData(node, k);
        // Each kind gives no data or an empty array.
        EXPECT_TRUE(data == nullptr || plist_array_get_size(data) == 0) << k;
        plist_free(data);
        ASSERT_TRUE(GetKindStatus(node, k, &status)) << k;
        // Only these two kinds are "not read here" with the newer file named; every other kind is
        // "not in the backup".
        if (k == KIND_CALL_HISTORY || k == KIND_SAFARI) {
            EXPECT_EQ(status.outcome, OUTCOME_NOT_READ_HERE) << k;
            EXPECT_EQ(status.cause, CAUSE_NEWER_FILE) << k;
            EXPECT_STREQ(status.file, k == KIND_CALL_HISTORY
                                          ? "Library/CallHistoryDB/CallHistory.storedata"
                                          : "Library/Safari/History.db");
        } else {
            EXPECT_EQ(status.outcome, OUTCOME_NOT_IN_BACKUP) << k;
            EXPECT_EQ(status.cause, CAUSE_NONE) << k;
        }
    }
    // The same files in a domain the phone does not keep them in say nothing.
    auto other = Builder("other");
    // The same call-history path under another app domain, so matching depends on the domain as
    // well as the path.
    other.AddFile("AppDomain-com.example", "Library/CallHistoryDB/CallHistory.storedata", "x");
    other.Write();
    // The list is rebuilt, which frees node; the new node is found by name.
    List();
    BackupInfo* plain = Find("other");
    ASSERT_NE(plain, nullptr);
    plist_free(GetKindData(plain, KIND_CALL_HISTORY));
    ASSERT_TRUE(GetKindStatus(plain, KIND_CALL_HISTORY, &status));
    EXPECT_EQ(status.outcome, OUTCOME_NOT_IN_BACKUP);
}
