/*
 * Lists the backup folders under a root that hold the three manifest files. Each one becomes a
 * BackupInfo node with its device properties, its parsed Mbdb file list and its kind readers, and
 * FreeBackupList releases the whole chain. GetKindData maps a kind number through EntryOf to a
 * reader and type filter, runs the reader inside a ReadScope, and stores a KindStatus that
 * StatusOf derives from the reader's failure, the file list's damage and which device files the
 * list holds. GetKindStatus later returns that stored status, or for KIND_MANIFEST the file list's
 * own state, so a kind reports OUTCOME_NOT_ASKED until GetKindData has run for it.
 */
#include "ib/backup_list.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/wz_base.h"
#include "kind/calendar/calendar.h"
#include "kind/call/call_history.h"
#include "kind/contact/contact.h"
#include "kind/note/note.h"
#include "kind/photo/photo.h"
#include "kind/recording/recording.h"
#include "kind/safari/history.h"
#include "kind/sms/sms.h"
#include "kind/sms/sms_attachment.h"
#include "mbdb/mbdb.h"
#include "util/ib_util.h"
#include "util/plist_guard.h"
#include "util/read_outcome.h"
#include "util/wz_tool.h"

namespace ib {

namespace {

// The result goes into fields that FreeBackupList releases with free().
char* PlistString(plist_t dict, const char* key) {
    plist_t node = plist_dict_get_item(dict, key);
    return PlistStringValue(node);
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool IsDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// folderPath ends with '/', so the file names are appended directly. A missing plist, or one that
// is not a dictionary, leaves the fields as they were.
void ReadBackupProperties(BackupInfo* node) {
    const std::string folder = node->folderPath;
    plist_t info = ReadPlistFile((folder + "Info.plist").c_str());
    if (info != nullptr && plist_get_node_type(info) == PLIST_DICT) {
        node->deviceName = PlistString(info, "Device Name");
        node->serialNumber = PlistString(info, "Serial Number");
        plist_t date = plist_dict_get_item(info, "Last Backup Date");
        if (date != nullptr && plist_get_node_type(date) == PLIST_DATE) {
            // A date that libplist cannot hand over gives the empty text, not a wrong date.
            int32_t sec = 0;
            node->lastBackupDate = PlistDateSeconds(date, &sec)
                                       ? FormatAppleTime(static_cast<std::int64_t>(sec))
                                       : static_cast<char*>(std::calloc(24, 1));
        }
    }
    plist_free(info);

    plist_t manifest = ReadPlistFile((folder + "Manifest.plist").c_str());
    if (manifest != nullptr && plist_get_node_type(manifest) == PLIST_DICT) {
        plist_t enc = plist_dict_get_item(manifest, "IsEncrypted");
        uint8_t value = 0;
        if (enc != nullptr && plist_get_node_type(enc) == PLIST_BOOLEAN)
            plist_get_bool_val(enc, &value);
        // isEncrypted is 0 when the key is missing or not a boolean.
        node->isEncrypted = value ? 1 : 0;
    }
    plist_free(manifest);
}

void CreateKinds(BackupInfo* node) {
    node->callHistory = new CallHistory;
    node->sms = new Sms;
    node->contact = new Contact;
    node->calendar = new Calendar;
    node->note = new Note;
    node->photo = new Photo;
    node->history = new History;
    node->smsAttachment = new SmsAttachment;
    node->recording = new Recording;
    // Call history and SMS share the one Contact reader, which the node owns and deletes.
    node->callHistory->SetContact(node->contact);
    node->sms->SetContact(node->contact);
}

// root must end with '/': root "/b/" and entry "x" give "/b/x/". Returns null for an empty root or
// a folder that cannot be opened; the nodes keep readdir's order.
BackupInfo* ListBackupsIn(const char* root) {
    if (root == nullptr || *root == 0) return nullptr;
    const std::string rootPath = root;
    DIR* dir = opendir(rootPath.c_str());
    if (dir == nullptr) return nullptr;
    BackupInfo* head = nullptr;
    BackupInfo* tail = nullptr;
    while (struct dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        const std::string folder = rootPath + name + "/";
        if (!IsDirectory(folder)) continue;
        if (!WZIsFileExists((folder + "Manifest.mbdb").c_str()) ||
            !WZIsFileExists((folder + "Manifest.plist").c_str()) ||
            !WZIsFileExists((folder + "Info.plist").c_str())) {
            continue;
        }
        // calloc zeroes the node, so next and any field left unset are null for the readers and
        // FreeBackupList. If allocation fails, the list built so far is returned.
        auto* node = static_cast<BackupInfo*>(std::calloc(1, sizeof(BackupInfo)));
        if (node == nullptr) break;
        node->folderPath = strdup(folder.c_str());
        if (node->folderPath == nullptr) {
            std::free(node);
            break;
        }
        ReadBackupProperties(node);
        node->mbdb = new Mbdb;
        CreateKinds(node);
        // The file list is parsed after the readers exist and before the node joins the list.
        node->mbdb->Parse(folder);
        if (tail == nullptr) {
            head = node;
        } else {
            tail->next = node;
        }
        tail = node;
    }
    closedir(dir);
    return head;
}

BackupInfo* ListBackups() {
    const std::string root = GetBackupRoot();
    // With no backup root there is nothing to list.
    if (root.empty()) return nullptr;
    return ListBackupsIn(root.c_str());
}

bool FreeBackupList(BackupInfo* head) {
    static const char kFile[] = "src/ib/backup_list.cpp";
    while (head != nullptr) {
        // next is saved first, because the node is freed below.
        BackupInfo* next = head->next;
        std::free(head->lastBackupDate);
        TrackedDelete(kFile, __LINE__, head->mbdb);
        TrackedDelete(kFile, __LINE__, head->callHistory);
        TrackedDelete(kFile, __LINE__, head->contact);
        TrackedDelete(kFile, __LINE__, head->sms);
        TrackedDelete(kFile, __LINE__, head->smsAttachment);
        TrackedDelete(kFile, __LINE__, head->note);
        TrackedDelete(kFile, __LINE__, head->history);
        TrackedDelete(kFile, __LINE__, head->calendar);
        TrackedDelete(kFile, __LINE__, head->recording);
        TrackedDelete(kFile, __LINE__, head->photo);
        std::free(head->folderPath);
        std::free(head->deviceName);
        std::free(head->serialNumber);
        std::free(head);
        head = next;
    }
    return false;
}

namespace {

// A kind's reader and the type filter passed to its GetData and Status.
struct KindEntry {
    Kind* reader;
    int typeFilter;
};

// The table is rebuilt from the node's pointers on each call, and the caller must keep kind below
// kKindCount. The calendar and photo readers each serve two kinds, told apart by filter 1 or 0.
KindEntry EntryOf(BackupInfo* backup, std::uint32_t kind) {
    const KindEntry table[kKindCount] = {
        {backup->callHistory, 0},   {backup->contact, 0},  {backup->sms, 0},
        {backup->smsAttachment, 0}, {backup->note, 0},     {backup->history, 0},
        {backup->calendar, 1},      {backup->calendar, 0}, {backup->recording, 0},
        {backup->photo, 1},         {backup->photo, 0},
    };
    return table[kind];
}

// The device files a kind reads, and the newer file of the kind that no reader reads (the phone
// keeps its calls and Safari's history there from iOS 8 on).
struct KindFiles {
    const char* files[2];
    const char* newer;
};
// The rows must stay in the same kind order as EntryOf's table.
const KindFiles kKindFiles[kKindCount] = {
    {{"Library/CallHistory/call_history.db", nullptr},
     "Library/CallHistoryDB/CallHistory.storedata"},
    {{"Library/AddressBook/AddressBook.sqlitedb", nullptr}, nullptr},
    {{"Library/SMS/sms.db", nullptr}, nullptr},
    {{"Library/SMS/sms.db", nullptr}, nullptr},
    {{"Library/Notes/notes.sqlite", nullptr}, nullptr},
    {{"Library/Safari/History.plist", "Library/Safari/Bookmarks.db"}, "Library/Safari/History.db"},
    {{"Library/Calendar/Calendar.sqlitedb", nullptr}, nullptr},
    {{"Library/Calendar/Calendar.sqlitedb", nullptr}, nullptr},
    {{"Media/Recordings/Recordings.db", nullptr}, nullptr},
    {{"Media/PhotoData/Photos.sqlite", nullptr}, nullptr},
    {{"Media/PhotoData/Photos.sqlite", nullptr}, nullptr},
};
const char kManifestFile[] = "Manifest.mbdb";

// The outcome of a kind from what its reader kept, the items it gave and the file list.
KindStatus StatusOf(const Kind& reader, std::uint32_t kind, const Mbdb* mbdb, plist_t data) {
    // A kind counts as read unless a case below applies, and the first matching case wins.
    KindStatus status{OUTCOME_READ, CAUSE_NONE, nullptr, nullptr};
    const bool items = data != nullptr && plist_get_node_type(data) == PLIST_ARRAY &&
                       plist_array_get_size(data) > 0;
    const KindFiles& files = kKindFiles[kind];
    std::string stored[2];
    int wanted = 0;
    int found = 0;
    // wanted counts the listed files and found counts those the file list locates.
    for (int i = 0; i < 2; ++i) {
        if (files.files[i] == nullptr) continue;
        ++wanted;
        if (mbdb != nullptr) stored[i] = mbdb->FindStoredFile(files.files[i]);
        if (!stored[i].empty()) ++found;
    }
    const bool newer =
        files.newer != nullptr && mbdb != nullptr && !mbdb->FindStoredFile(files.newer).empty();
    // A reader failure comes first. The file named is the first listed one, unless the failure's
    // stored path matches the second, as when Safari fails on Bookmarks.db.
    if (reader.Failed()) {
        const ReadFailure& failure = reader.Failure();
        status.outcome = items ? OUTCOME_READ_IN_PART : OUTCOME_UNREADABLE;
        status.cause = failure.cause;
        status.file = files.files[0];
        for (int i = 0; i < 2; ++i) {
            if (!stored[i].empty() && stored[i] == failure.storedFile) status.file = files.files[i];
        }
    } else if (mbdb != nullptr && mbdb->Damaged() && found < wanted) {
        // A file not found in a damaged file list may lie beyond the damage.
        status.outcome = items ? OUTCOME_READ_IN_PART : OUTCOME_UNREADABLE;
        status.cause = CAUSE_MANIFEST_DAMAGED;
        status.file = kManifestFile;
    } else if (newer && stored[0].empty()) {
        status.outcome = OUTCOME_NOT_READ_HERE;
        status.cause = CAUSE_NEWER_FILE;
        status.file = files.newer;
    } else if (found == 0) {
        status.outcome = OUTCOME_NOT_IN_BACKUP;
    }
    status.text = ReadCauseText(status.cause);
    return status;
}

}  // namespace

// Returns null for a null backup, an out-of-range kind or a missing reader.
plist_t GetKindData(BackupInfo* backup, std::uint32_t kind) {
    if (backup == nullptr || kind >= kKindCount) return nullptr;
    const KindEntry e = EntryOf(backup, kind);
    if (e.reader == nullptr) return nullptr;
    Kind* reader = CheckedPtr(e.reader);
    plist_t data = nullptr;
    {
        ReadScope scope(&reader->Failure());
        data = reader->GetData(backup->mbdb, e.typeFilter);
    }
    // The status is stored per type filter, so kinds that share a reader keep separate outcomes.
    reader->Status(e.typeFilter) = StatusOf(*reader, kind, backup->mbdb, data);
    return data;
}

bool GetKindStatus(BackupInfo* backup, std::uint32_t kind, KindStatus* status) {
    if (status == nullptr) return false;
    *status = KindStatus{OUTCOME_NOT_ASKED, CAUSE_NONE, nullptr, nullptr};
    if (backup == nullptr) return false;
    // The manifest is handled before the range check and uses no reader.
    if (kind == KIND_MANIFEST) {
        if (backup->mbdb == nullptr) return false;
        const Mbdb* mbdb = CheckedPtr(backup->mbdb);
        status->outcome = OUTCOME_READ;
        if (mbdb->Damaged()) {
            status->outcome =
                mbdb->GetRecords()->empty() ? OUTCOME_UNREADABLE : OUTCOME_READ_IN_PART;
            status->cause = CAUSE_MANIFEST_DAMAGED;
            status->file = kManifestFile;
            status->text = ReadCauseText(CAUSE_MANIFEST_DAMAGED);
        }
        return true;
    }
    if (kind >= kKindCount) return false;
    const KindEntry e = EntryOf(backup, kind);
    if (e.reader == nullptr) return false;
    *status = CheckedPtr(e.reader)->Status(e.typeFilter);
    // True only once GetKindData has set a status for this kind.
    return status->outcome != OUTCOME_NOT_ASKED;
}

}  // namespace ib
