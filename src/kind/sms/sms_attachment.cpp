#include "kind/sms/sms_attachment.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "ib/kind_keys.h"
#include "kind/kind_util.h"
#include "kind/reader_query.h"
#include "kind/sqlite_db.h"
#include "kind/table_columns.h"
#include "mbdb/mbdb.h"
#include "util/ib_util.h"
#include "util/keyed_hash.h"
#include "util/wz_tool.h"

namespace ib {

namespace key = ib::keys::media;

namespace {

const char kFile[] = "src/kind/sms/sms_attachment";
const char kDevicePath[] = "Library/SMS/sms.db";
// An attachment's file name under the home and its type; its keys are made from the stored file
// found for it.
constexpr QueryColumn kAttachmentColumns[] = {
    {"filename", "filename"},
    {"mime_type", "mime_type"},
};
enum AttachmentColumn { kFilename, kMimeType };
constexpr ReaderQuery kAttachmentQuery{"AttachmentQuery",  kDevicePath,        "select ",
                                       kAttachmentColumns, " from attachment", "attachment"};
// The older database (iOS 5): the attachments of iMessages, then the parts of MMS messages.
constexpr ReaderQuery kMadridAttachmentQuery{
    "MadridAttachmentQuery",   kDevicePath,        "select ", kAttachmentColumns,
    " from madrid_attachment", "madrid_attachment"};
constexpr QueryColumn kPieceColumns[] = {
    {"message_id", "message_id"},
    {" part_id", "part_id"},
    {" content_type", "content_type"},
};
enum PieceColumn { kMessageId, kPartId, kContentType };
constexpr ReaderQuery kPieceQuery{"PieceQuery",  kDevicePath,        "select ",
                                  kPieceColumns, " from msg_pieces", "msg_pieces"};
// An MMS part's file: "Library/SMS/Parts/<xx>/<yy>/<message>-<part>.<extension>", the two
// folders not named in the database.
const char kPartsFolder[] = "Library/SMS/Parts/";
constexpr std::size_t kMaxFileName = 31;
// The folder of the attachments under the user's home, and the ways sms.db names that home: "~/"
// or the absolute "/var/mobile/" ("/private/var/mobile/" behind the link /var).
const char kAttachmentsFolder[] = "Library/SMS/Attachments/";
const char* const kHomePrefixes[] = {"~/", "/var/mobile/", "/private/var/mobile/"};

// What the part rows are read into: the attachments, and the file name stem of each part.
struct PieceRows {
    std::vector<AttachmentAsset*>* attachments;
    std::vector<std::pair<std::size_t, std::string>>* parts;
};

bool StartsWithNoCase(const char* text, const char* prefix) {
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

int OnPieceRow(void* context, const SqliteDb::Row& row) {
    auto* rows = static_cast<PieceRows*>(context);
    const char* message = row.Text(kMessageId);
    const char* part = row.Text(kPartId);
    const char* type = row.Text(kContentType);
    if (message == nullptr || part == nullptr) return 0;
    // The text of a message and its layout are no files.
    if (type != nullptr &&
        (StartsWithNoCase(type, "text/plain") || StartsWithNoCase(type, "application/smil")))
        return 0;
    auto* a = new AttachmentAsset;
    a->type = type != nullptr && std::strstr(type, "image") != nullptr ? 0 : 1;
    rows->parts->emplace_back(
        rows->attachments->size(),
        std::to_string(KindUtil::Number(message)) + "-" + std::to_string(KindUtil::Number(part)));
    rows->attachments->push_back(a);
    return 0;
}

// The device path of every MMS part file in the manifest, by its name without the extension
// ("874-1"); the first record of a name among the phone's own files wins, previews
// ("874-1-preview") are left out.
std::unordered_map<std::string_view, std::string_view, KeyedHash> PartFiles(const Mbdb* manifest) {
    std::unordered_map<std::string_view, std::string_view, KeyedHash> files;
    const Mbdb::RecordList* records = manifest->GetRecords();
    if (records == nullptr) return files;
    const std::string_view folder(kPartsFolder);
    for (const Mbdb::MBFileRecord* r : *records) {
        const std::string_view path = r->path;
        if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) continue;
        if (!Mbdb::IsPhoneFile(r)) continue;
        std::string_view name = path.substr(path.rfind('/') + 1);
        const std::size_t dot = name.rfind('.');
        if (dot != std::string_view::npos) name = name.substr(0, dot);
        if (name.empty() || name.find("-preview") != std::string_view::npos) continue;
        files.emplace(name, path);
    }
    return files;
}

// The device path of an attachment's stored filename: a file under the attachments folder of the
// home, however the home is written, is "Library/SMS/Attachments/..."; any other name is taken
// as it stands, without leading slashes.
std::string DevicePath(const char* filename) {
    for (const char* home : kHomePrefixes) {
        const std::size_t n = std::strlen(home);
        if (std::strncmp(filename, home, n) == 0 &&
            std::strncmp(filename + n, kAttachmentsFolder, std::strlen(kAttachmentsFolder)) == 0)
            return filename + n;
    }
    while (*filename == '/') ++filename;
    return filename;
}

// Canonical decomposition shortens a UTF-8 text at most to a third of its bytes (a sign of three
// bytes that decomposes to one letter: U+212A KELVIN SIGN to K).
constexpr std::size_t kMostShortening = 3;

}  // namespace

SmsAttachment::~SmsAttachment() {
    for (AttachmentAsset*& a : attachments_) TrackedDelete(kFile, __LINE__, a);
}

plist_t SmsAttachment::GetData(Mbdb* mbdb, int /*typeFilter*/) {
    if (!attachments_.empty() || Failed()) return ToPlist();
    mbdb_ = mbdb;
    const std::string path = KindUtil::LocateFirst(mbdb, kDevicePath);
    std::vector<std::pair<std::size_t, std::string>> parts;
    if (!path.empty()) Load(path, parts);
    if (mbdb != nullptr && !attachments_.empty()) {
        const Mbdb* manifest = CheckedPtr(mbdb);
        if (!parts.empty()) {
            const auto files = PartFiles(manifest);
            for (const auto& part : parts) {
                auto it = files.find(part.second);
                if (it != files.end()) CheckedPtr(attachments_[part.first])->relPath = it->second;
            }
        }
        const std::size_t longest = manifest->LongestPath();
        for (AttachmentAsset* a : attachments_) {
            CheckedPtr(a);
            // An empty device path names a domain's root folder, never an attachment; a name
            // longer than any path of the manifest is none of them, composed or not.
            if (a->relPath.empty() || a->relPath.size() > kMostShortening * longest) continue;
            if (a->relPath.size() <= longest) a->fullPath = manifest->FindMediaFile(a->relPath);
            if (a->fullPath.empty()) {
                // sms.db may keep a name composed that the manifest keeps decomposed.
                std::string nfd = KindUtil::Decomposed(a->relPath);
                if (nfd.size() > longest) nfd.clear();
                if (!nfd.empty() && nfd != a->relPath) {
                    a->fullPath = manifest->FindMediaFile(nfd);
                    if (!a->fullPath.empty()) a->relPath = std::move(nfd);
                }
            }
            if (!a->fullPath.empty()) a->size = WZGetFileSize(a->fullPath.c_str());
        }
    }
    return ToPlist();
}

void SmsAttachment::Load(const std::string& path,
                         std::vector<std::pair<std::size_t, std::string>>& parts) {
    static const std::string kUses =
        UsesOf({&kAttachmentQuery, &kMadridAttachmentQuery, &kPieceQuery});
    static const std::string kAttachmentSql = kAttachmentQuery.Sql(nullptr);
    static const std::string kMadridSql = kMadridAttachmentQuery.Sql(nullptr);
    static const std::string kPieceSql = kPieceQuery.Sql(nullptr);
    SqliteDb db(path, {kUses.c_str()});
    // The older database (iOS 5, and iOS 4 without iMessage) has no attachment table.
    const bool older =
        TableColumns(db, "madrid_attachment").Exists() || TableColumns(db, "msg_pieces").Exists();
    if (TableColumns(db, "attachment").Exists() || !older) {
        db.ExecRows(kAttachmentSql.c_str(), &SmsAttachment::OnAttachmentRow, &attachments_);
        return;
    }
    // One sequence over both tables, each in row order.
    db.ExecRows(kMadridSql.c_str(), &SmsAttachment::OnAttachmentRow, &attachments_);
    PieceRows rows{&attachments_, &parts};
    db.ExecRows(kPieceSql.c_str(), &OnPieceRow, &rows);
}

std::vector<const ReaderQuery*> SmsAttachment::Queries() {
    return {&kAttachmentQuery, &kMadridAttachmentQuery, &kPieceQuery};
}

int SmsAttachment::OnAttachmentRow(void* context, const SqliteDb::Row& row) {
    auto* attachments = static_cast<std::vector<AttachmentAsset*>*>(context);
    const char* filename = row.Text(kFilename);
    if (filename == nullptr) return 0;
    const char* mime = row.Text(kMimeType);
    auto* a = new AttachmentAsset;
    a->relPath = DevicePath(filename);
    a->type = mime != nullptr && std::strstr(mime, "image") != nullptr ? 0 : 1;
    attachments->push_back(a);
    return 0;
}

std::string SmsAttachment::FileName(std::size_t n, const std::string& relPath) {
    const char* ext = GetExtension(relPath.c_str());
    std::string name = "IMG_" + std::to_string(n) + (ext ? ext : "");
    if (name.size() > kMaxFileName) {
        std::size_t cut = kMaxFileName;
        // Back off to the start of a character.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return name;
}

plist_t SmsAttachment::ToPlist() const {
    if (attachments_.empty()) return nullptr;
    plist_t array = plist_new_array();
    std::size_t n = 0;
    for (const AttachmentAsset* a : attachments_) {
        ++n;
        CheckedPtr(a);
        if (a->fullPath.empty()) continue;
        plist_t dict = plist_new_dict();
        DictInsertString(dict, key::kFileName, FileName(n, a->relPath).c_str());
        DictInsertString(dict, key::kPath, a->fullPath.c_str());
        plist_dict_set_item(dict, key::kSize, plist_new_uint(a->size));
        plist_dict_set_item(dict, key::kType, plist_new_uint(static_cast<std::uint32_t>(a->type)));
        DictInsertString(dict, key::kQueryPath, a->relPath.c_str());
        plist_array_append_item(array, dict);
    }
    return array;
}

}  // namespace ib
