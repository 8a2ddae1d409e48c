// ibdump: lists the iTunes backups it finds, prints the manifest of one backup, and dumps any
// kind of one backup as an XML property list.
#include <plist/plist.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/process_memory.h"
#include "ib/backup_list.h"
#include "kind/reader_query.h"
#include "kind/sqlite_db.h"
#include "mbdb/mbdb.h"
#include "util/ib_util.h"

using namespace ib;

namespace {

// Prints the help text to stderr and returns 2, so a caller can exit with status 2 through `return
// Usage();`. The --help path calls it but exits with 0 instead.
int Usage() {
    std::fprintf(stderr,
                 "usage: ibdump [--root DIR] list\n"
                 "       ibdump [--root DIR] manifest INDEX\n"
                 "       ibdump [--root DIR] kind INDEX KIND|all\n"
                 "       ibdump [--root DIR] queries INDEX\n"
                 "Each kind's line says what became of it: read, not in the backup, not read\n"
                 "(kept in a newer file), read in part or could not be read, with the cause.\n"
                 "KIND is a number from 0 to 10 or one of:");
    // The kind names are listed in table order, and they are the same strings that ParseKind
    // matches, so the help always agrees with what is accepted.
    for (const KindShortName& k : kKindShortNames) std::fprintf(stderr, " %s", k.name);
    std::fprintf(stderr,
                 "\nqueries prints every reader query's SQL text as the reader runs it on that "
                 "backup's\ndatabases, as one JSON object from the query's name to its text.");
    std::fprintf(stderr, "\nThe default root is the current user's iTunes backup folder.\n");
    return 2;
}

// Turns a null C string into "" so that printf's %s is never handed a null pointer.
const char* Text(const char* s) {
    return s ? s : "";
}

// Narrows the size to int because printf's "%.*s" precision takes an int. The views are printed
// this way since they need not end in a NUL.
int Len(std::string_view s) {
    return static_cast<int>(s.size());
}

// Accepts only text that strtol reads completely with a value of 0 or more: "3" gives 3, while "",
// "3x" and "-1" fail and leave *out unchanged. Leading whitespace is skipped by strtol, so " 3"
// passes.
bool ParseIndex(const char* text, long* out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || v < 0) return false;
    *out = v;
    return true;
}

// A number is tried first, so "5" is kind 5 and "11" is -1 without any name lookup. Otherwise the
// text must equal one of the first kKindCount short names, and -1 means neither matched.
int ParseKind(const char* text) {
    long v = 0;
    if (ParseIndex(text, &v)) return v < static_cast<long>(kKindCount) ? static_cast<int>(v) : -1;
    for (std::uint32_t i = 0; i < kKindCount; ++i) {
        if (std::strcmp(text, kKindShortNames[i].name) == 0) return static_cast<int>(i);
    }
    return -1;
}

// Gives the words for each outcome that Usage describes. Any other value, including an outcome
// that was never set, prints as "not asked".
const char* OutcomeWords(std::int32_t outcome) {
    switch (outcome) {
        case OUTCOME_READ:
            return "read";
        case OUTCOME_NOT_IN_BACKUP:
            return "not in the backup";
        case OUTCOME_NOT_READ_HERE:
            return "not read";
        case OUTCOME_READ_IN_PART:
            return "read in part";
        case OUTCOME_UNREADABLE:
            return "could not be read";
        default:
            return "not asked";
    }
}

// ": <outcome>", and ": <cause> (<file>)" where there is a cause.
void PrintOutcome(const KindStatus& status) {
    std::printf(": %s", OutcomeWords(status.outcome));
    // The cause is printed only when text is set. A null file then shows as empty parentheses.
    if (status.text != nullptr) std::printf(": %s (%s)", status.text, Text(status.file));
}

void DumpKind(BackupInfo* backup, std::uint32_t kind) {
    // The kind is read first, so that its line can say what became of it; the property list
    // follows as before.
    plist_t data = GetKindData(backup, kind);
    // Zero-initialised so that fields GetKindStatus leaves untouched read as null or 0 in
    // PrintOutcome.
    KindStatus status{};
    GetKindStatus(backup, kind, &status);
    // kind indexes kKindShortNames without a check, so callers pass only values below kKindCount.
    std::printf("== kind %u (%s)", kind, kKindShortNames[kind].name);
    PrintOutcome(status);
    std::printf("\n");
    // The header line is printed even when there is no data, followed by "(none)".
    if (data == nullptr) {
        std::printf("(none)\n");
        return;
    }
    char* xml = nullptr;
    uint32_t len = 0;
    // The XML is written with its returned length rather than as a C string. The buffer is
    // released with free and the tree with plist_free, and the tree is freed only on this path.
    plist_to_xml(data, &xml, &len);
    if (xml != nullptr) std::fwrite(xml, 1, len, stdout);
    std::free(xml);
    plist_free(data);
}

// A JSON string of the text.
std::string Json(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Every reader query's text on the backup's own databases (a text put together from the columns
// a table has differs between them), so that another reader can run the same SQL.
void DumpQueries(BackupInfo* backup) {
    std::printf("{");
    // The first entry is preceded by a newline and each later one by ",\n", so there is no
    // trailing comma. With no queries the output is "{\n}".
    const char* separator = "\n";
    for (const ReaderQuery* query : ReaderQueries()) {
        // The query's device path is looked up in the manifest to find the stored file, which is
        // opened with the tables the query uses.
        const std::string path = backup->mbdb->FindStoredFile(query->devicePath);
        const std::string uses = query->Uses();
        SqliteDb db(path, {uses.c_str()});
        Schema schema(db);
        // Only built queries receive the schema read from this database. The others give their
        // fixed text.
        const std::string sql = query->Sql(query->Built() ? &schema : nullptr);
        std::printf("%s  %s: %s", separator, Json(query->name).c_str(), Json(sql).c_str());
        separator = ",\n";
    }
    std::printf("\n}\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Runs before any argument parsing or backup reading.
    ProcessMemory::SetUp();
    std::vector<const char*> args;
    std::string root;
    // --root may appear anywhere among the arguments, and the last one wins. A '/' is appended so
    // names can be joined directly, and an empty value becomes "/".
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--root") == 0) {
            if (i + 1 >= argc) return Usage();
            root = argv[++i];
            if (root.empty() || root.back() != '/') root += '/';
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            Usage();
            return 0;
        } else {
            args.push_back(argv[i]);
        }
    }
    // The command is checked before the backup root is looked up, so a bad command exits with 2
    // without reading any folder.
    if (args.empty()) return Usage();
    const std::string command = args[0];
    if (command != "list" && command != "manifest" && command != "kind" && command != "queries")
        return Usage();

    // Used only when no --root was given.
    if (root.empty()) root = GetBackupRoot();
    if (root.empty()) {
        std::fprintf(stderr, "ibdump: no application-data folder (set HOME or APPDATA)\n");
        return 1;
    }
    BackupInfo* head = ListBackupsIn(root.c_str());
    if (head == nullptr) {
        std::fprintf(stderr, "ibdump: no backup found under %s\n", root.c_str());
        return 1;
    }
    std::vector<BackupInfo*> backups;
    // The linked list is copied into a vector, so an INDEX is a position in list order, the same
    // order that "list" prints.
    for (BackupInfo* b = head; b != nullptr; b = b->next) backups.push_back(b);

    // Stays 0 unless the kind argument is missing or unknown, which sets 2. The earlier failures
    // return 1 directly.
    int status = 0;
    if (command == "list") {
        std::printf("index\tdevice name\tlast backup\tserial number\tencrypted\tfolder\n");
        for (std::size_t i = 0; i < backups.size(); ++i) {
            const BackupInfo* b = backups[i];
            std::printf("%zu\t%s\t%s\t%s\t%s\t%s\n", i, Text(b->deviceName),
                        Text(b->lastBackupDate), Text(b->serialNumber),
                        b->isEncrypted ? "yes" : "no", Text(b->folderPath));
        }
    } else {
        long index = 0;
        // Rejects a missing index, a non-numeric or negative one, and any index at or above the
        // count. The list is freed before returning.
        if (args.size() < 2 || !ParseIndex(args[1], &index) ||
            index >= static_cast<long>(backups.size())) {
            std::fprintf(stderr, "ibdump: no backup with index %s (there are %zu)\n",
                         args.size() < 2 ? "(missing)" : args[1], backups.size());
            FreeBackupList(head);
            return 1;
        }
        BackupInfo* backup = backups[static_cast<std::size_t>(index)];
        // The manifest's status is checked for every indexed command. A cause is reported on
        // stderr, but the command still runs.
        KindStatus manifest{};
        GetKindStatus(backup, KIND_MANIFEST, &manifest);
        if (manifest.text != nullptr) {
            std::fprintf(stderr, "ibdump: backup %ld: %s: %s (%s)\n", index,
                         OutcomeWords(manifest.outcome), manifest.text, Text(manifest.file));
        }
        if (command == "queries") {
            DumpQueries(backup);
        } else if (command == "manifest") {
            std::printf("domain\tpath\tstored file\tmode\tsize\tproperties\n");
            for (const Mbdb::MBFileRecord* r : *backup->mbdb->GetRecords()) {
                char name[40];
                // FileNameInto fills the 40-byte buffer, and precision 40 caps what is printed.
                // The mode is six octal digits, so 0100644 prints as 100644.
                std::printf("%.*s\t%.*s\t%.*s\t%06o\t%u\t", Len(r->domain), r->domain.data(),
                            Len(r->path), r->path.data(), 40, r->FileNameInto(name),
                            static_cast<unsigned>(r->mode), r->size);
                // Properties are joined as name=value with commas and no leading comma.
                for (unsigned p = 0; p < r->propertyCount; ++p) {
                    const auto& prop = r->properties[p];
                    std::printf("%s%.*s=%.*s", p ? "," : "", Len(prop.name), prop.name.data(),
                                Len(prop.value), prop.value.data());
                }
                std::printf("\n");
            }
        } else if (args.size() < 3) {
            std::fprintf(stderr,
                         "ibdump: kind: give a kind number (0 to 10), a kind name or all\n");
            status = 2;
        } else if (std::strcmp(args[2], "all") == 0) {
            // Dumps every kind in order from 0 to kKindCount-1.
            for (std::uint32_t k = 0; k < kKindCount; ++k) DumpKind(backup, k);
        } else {
            const int kind = ParseKind(args[2]);
            if (kind < 0) {
                std::fprintf(stderr, "ibdump: unknown kind '%s'\n", args[2]);
                status = 2;
            } else {
                DumpKind(backup, static_cast<std::uint32_t>(kind));
            }
        }
    }
    // Reached on every path once the list exists, including the status-2 kind errors.
    FreeBackupList(head);
    return status;
}
