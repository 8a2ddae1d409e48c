// The backup reader WZ_IB: the one header its callers include.
//
// The library lists the iTunes backups of the current user and returns each kind of content of a
// backup as a property list. Only plain data crosses this boundary: the service table, the
// BackupInfo nodes, UTF-8 texts from the C heap and libplist nodes. Nothing throws across it.
#pragma once

#include <plist/plist.h>

#include <cstddef>
#include <cstdint>

#define WZ_IB_API extern "C" __attribute__((visibility("default")))

// The kind code passed to GetKindData; also the index of a device's result slots in the program.
enum RecoveryKind : std::uint32_t {
    KIND_CALL_HISTORY = 0,
    KIND_CONTACTS = 1,
    KIND_MESSAGES = 2,
    KIND_SMS_ATTACHMENTS = 3,
    KIND_NOTES = 4,
    KIND_SAFARI = 5,
    KIND_CALENDAR = 6,
    KIND_REMINDERS = 7,
    KIND_VOICE_MEMOS = 8,
    KIND_CAMERA_ROLL = 9,
    KIND_PHOTOS = 10,
};
constexpr std::uint32_t kKindCount = 11;
static_assert(KIND_PHOTOS + 1 == kKindCount, "the codes run from 0 to kKindCount - 1");

// Whether a table of one row per kind (each with a member kind) holds every kind once, in code
// order, so that a row is found at its kind's code.
template <class Row, std::size_t N>
constexpr bool CoversEveryKindInOrder(const Row (&rows)[N]) {
    if (N != kKindCount) return false;
    for (std::size_t i = 0; i < N; ++i) {
        if (rows[i].kind != i) return false;
    }
    return true;
}

// The short name by which the tools take and print a kind.
struct KindShortName {
    RecoveryKind kind;
    const char* name;
};
inline constexpr KindShortName kKindShortNames[] = {
    {KIND_CALL_HISTORY, "calls"}, {KIND_CONTACTS, "contacts"},
    {KIND_MESSAGES, "messages"},  {KIND_SMS_ATTACHMENTS, "attachments"},
    {KIND_NOTES, "notes"},        {KIND_SAFARI, "safari"},
    {KIND_CALENDAR, "calendar"},  {KIND_REMINDERS, "reminders"},
    {KIND_VOICE_MEMOS, "memos"},  {KIND_CAMERA_ROLL, "camera"},
    {KIND_PHOTOS, "photos"},
};
static_assert(CoversEveryKindInOrder(kKindShortNames), "one short name per kind, in code order");

// The order in which a scan asks for the kinds: the call history first (it is shown as soon as it
// arrives), the media kinds last.
inline constexpr RecoveryKind kKindScanOrder[] = {
    KIND_CALL_HISTORY, KIND_NOTES,       KIND_SAFARI,   KIND_CALENDAR,
    KIND_REMINDERS,    KIND_CONTACTS,    KIND_MESSAGES, KIND_SMS_ATTACHMENTS,
    KIND_VOICE_MEMOS,  KIND_CAMERA_ROLL, KIND_PHOTOS,
};

constexpr bool ScanOrderHoldsEveryKindOnce() {
    if (sizeof(kKindScanOrder) / sizeof(kKindScanOrder[0]) != kKindCount) return false;
    for (std::uint32_t kind = 0; kind < kKindCount; ++kind) {
        int times = 0;
        for (RecoveryKind k : kKindScanOrder) times += k == kind ? 1 : 0;
        if (times != 1) return false;
    }
    return true;
}
static_assert(ScanOrderHoldsEveryKindOnce(), "a scan asks for every kind once");

// GetKindStatus with this number answers for the backup's file list, Manifest.mbdb.
constexpr std::uint32_t KIND_MANIFEST = 0x100;

// What became of a kind of a backup, or of its file list (GetKindStatus).
enum KindOutcome : std::int32_t {
    OUTCOME_NOT_ASKED = 0,      // the kind has not been asked for yet
    OUTCOME_READ = 1,           // read whole (no items when the phone had none in its file)
    OUTCOME_NOT_IN_BACKUP = 2,  // the kind's file is not in a sound file list: the phone had none
    OUTCOME_NOT_READ_HERE = 3,  // the file list holds the newer file of the kind, which this
                                // reader does not read, and not the one it reads
    OUTCOME_READ_IN_PART = 4,   // the items before a failure were read; cause says why
    OUTCOME_UNREADABLE = 5,     // nothing could be read; cause says why
};

// Why a kind was not read whole.
enum ReadCause : std::int32_t {
    CAUSE_NONE = 0,
    CAUSE_FILE_MISSING = 1,       // the file list names a stored file that is not there
    CAUSE_NOT_REGULAR_FILE = 2,   // a link, FIFO, device or folder stands in its place
    CAUSE_NOT_DATABASE = 3,       // the stored file is no database (empty, or other bytes)
    CAUSE_DATABASE_DAMAGED = 4,   // the database is damaged (cut short, pages broken)
    CAUSE_OVER_ALLOWANCE = 5,     // reading it took more than its size allows
    CAUSE_PLIST_OVER_BOUNDS = 6,  // the property list is larger than a property list may be
    CAUSE_PLIST_UNREADABLE = 7,   // the property list is damaged or beyond its bounds
    CAUSE_MANIFEST_DAMAGED = 8,   // the backup's file list, Manifest.mbdb, is damaged
    CAUSE_NEWER_FILE = 9,         // kept in a newer file that this program does not read
};

// The outcome of one kind. The texts are the library's own constants: they stay valid for the
// whole run and are never freed.
struct KindStatus {
    std::int32_t outcome;  // a KindOutcome
    std::int32_t cause;    // a ReadCause; CAUSE_NONE when read whole or not in the backup
    const char* file;      // the device path the cause concerns ("Library/SMS/sms.db"), or null
    const char* text;      // the cause in English words, or null
};

// Reader classes; opaque to callers.
namespace ib {
class Mbdb;
class CallHistory;
class Contact;
class Sms;
class SmsAttachment;
class Note;
class History;
class Calendar;
class Recording;
class Photo;
}  // namespace ib

// One listed backup. The node, its texts and its readers belong to the library: they stay valid
// until FreeBackupList releases the list. Callers read the first four fields and pass the node
// back to GetKindData as the backup's handle.
struct BackupInfo {
    char* deviceName;          // Info.plist "Device Name", UTF-8; null when absent
    char* lastBackupDate;      // "YYYY-MM-DD hh:mm:ss" in local time; null when absent
    char* serialNumber;        // Info.plist "Serial Number"; null when absent
    std::int32_t isEncrypted;  // 1 when Manifest.plist says "IsEncrypted" true, else 0
    char* folderPath;          // the backup folder, UTF-8, ending with '/'
    ib::Mbdb* mbdb;            // the parsed Manifest.mbdb
    ib::CallHistory* callHistory;
    ib::Contact* contact;  // also lends names to callHistory and sms
    ib::Sms* sms;
    ib::SmsAttachment* smsAttachment;
    ib::Note* note;
    ib::History* history;
    ib::Calendar* calendar;  // calendar events and reminders
    ib::Recording* recording;
    ib::Photo* photo;  // camera roll and other photos
    BackupInfo* next;  // null at the tail
};

struct DataRecoveryService {
    // Lists the backups of the current user in the order the folder listing yields them.
    // Returns a new list (release it with FreeBackupList), or null when there is none.
    BackupInfo* (*ListBackups)();
    // Releases every node of the list from head on. Always returns false.
    bool (*FreeBackupList)(BackupInfo* head);
    // Returns one kind of a listed backup as a new array of dictionaries, or null (no items, or a
    // kind above 10). The caller frees the result with plist_free. Calls that reach one backup
    // must not overlap.
    plist_t (*GetKindData)(BackupInfo* backup, std::uint32_t kind);
    // What became of a kind that GetKindData was asked for, from what the reader kept: nothing
    // is read again. KIND_MANIFEST answers for the file list from the listing on. False, with
    // OUTCOME_NOT_ASKED, for a kind not asked for yet, a kind above 10 or a null backup.
    bool (*GetKindStatus)(BackupInfo* backup, std::uint32_t kind, KindStatus* status);
};

// A new service table; the caller releases it with FreeiDeviceBackupService.
WZ_IB_API DataRecoveryService* CreateDataRecoveryService();
// Releases the table only; lists it made stay valid.
WZ_IB_API void FreeiDeviceBackupService(DataRecoveryService* service);
