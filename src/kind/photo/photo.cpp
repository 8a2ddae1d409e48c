/*
 * Reads the photo library's assets once, keeps them, and answers each kind by filtering what was
 * read. On the first GetData, OnAssetRow makes a GenericAsset per row with its path under Media/,
 * its DCIM type and its column texts. GetData then looks each of those paths up in the manifest
 * for the stored file and its size. ToPlist gives only the assets of the requested type whose file
 * was found. The Photo owns the assets and deletes them in its destructor.
 */
#include "kind/photo/photo.h"

#include <cstring>

#include "ib/kind_keys.h"
#include "kind/kind_util.h"
#include "kind/reader_query.h"
#include "kind/sqlite_db.h"
#include "mbdb/mbdb.h"
#include "util/ib_util.h"
#include "util/wz_tool.h"

namespace ib {

namespace key = ib::keys::media;

namespace {

const char kFile[] = "src/kind/photo/photo";
const char kDevicePath[] = "Media/PhotoData/Photos.sqlite";
// A name taken whole (a NUL in it included), shown with each NUL as U+FFFD.
const char* WholeName(const SqliteDb::Row& row, int i, std::string& scratch) {
    std::size_t size = 0;
    const char* value = row.Text(i, &size);
    scratch = KindUtil::Shown(value != nullptr ? std::string(value, size) : std::string());
    return scratch.c_str();
}

// The path under Media/ (the asset's "query_path", and its "type" by a DCIM folder in it), then
// the file's name. "path" and "size" are those of the stored file found for the asset.
constexpr QueryColumn kAssetColumns[] = {
    QueryColumn{"ZDIRECTORY || '/' || ZFILENAME", "path"}.Reads(
        "ZGENERICASSET: ZDIRECTORY ZFILENAME"),
    {"ZFILENAME", "ZFILENAME", key::kFileName, WholeName},
};
// kPath is 0, the index of the joined directory and file name in kAssetColumns.
enum AssetColumn { kPath };
constexpr ReaderQuery kAssetQuery{
    "AssetQuery",
    kDevicePath,
    "select ",
    kAssetColumns,
    " from ZGENERICASSET where ZFILENAME is not null and ZDIRECTORY is not null",
    "ZGENERICASSET"};

}  // namespace

Photo::~Photo() {
    for (GenericAsset*& a : assets_) TrackedDelete(kFile, __LINE__, a);
}

plist_t Photo::GetData(Mbdb* mbdb, int typeFilter) {
    // Once assets are held, or Failed() holds, the library is not read again; a read that found no
    // rows is tried anew at the next call.
    if (!assets_.empty() || Failed()) return ToPlist(typeFilter);
    mbdb_ = mbdb;
    const std::string path = KindUtil::LocateFirst(mbdb, kDevicePath);
    if (!path.empty()) Load(path);
    // Without a manifest every path stays empty, so ToPlist skips every asset.
    if (mbdb != nullptr && !assets_.empty()) {
        const Mbdb* manifest = CheckedPtr(mbdb);
        for (GenericAsset* a : assets_) {
            CheckedPtr(a);
            a->path = manifest->FindMediaFile(a->query_path);
            // size stays 0 for an asset whose file was not found.
            if (!a->path.empty()) a->size = WZGetFileSize(a->path.c_str());
        }
    }
    return ToPlist(typeFilter);
}

void Photo::Load(const std::string& path) {
    static const std::string kUses = kAssetQuery.Uses();
    static const std::string kSql = kAssetQuery.Sql(nullptr);
    SqliteDb db(path, {kUses.c_str()});
    db.ExecRows(kSql.c_str(), &Photo::OnAssetRow, &assets_);
}

std::vector<const ReaderQuery*> Photo::Queries() {
    return {&kAssetQuery};
}

int Photo::OnAssetRow(void* context, const SqliteDb::Row& row) {
    auto* assets = static_cast<std::vector<GenericAsset*>*>(context);
    // Names are taken whole: the manifest names a file by all the bytes of its path, so a name
    // holding a NUL still finds its file.
    auto whole = [&](int i) {
        std::size_t size = 0;
        const char* value = row.Text(i, &size);
        return value != nullptr ? std::string(value, size) : std::string();
    };
    const std::string joined = whole(kPath);
    auto* a = new GenericAsset;
    // "DCIM" anywhere in the joined text counts, the file name included:
    // "DCIM/100APPLE/IMG_0001.JPG" gives 1.
    a->type = joined.find("DCIM") != std::string::npos ? 1 : 0;
    a->query_path = "Media/" + joined;
    ReadTexts(kAssetQuery, row, &a->texts);
    assets->push_back(a);
    return 0;
}

plist_t Photo::ToPlist(int typeFilter) const {
    // Null rather than an empty array when no asset row was read; once rows are held the result is
    // an array, empty when none passes the filter.
    if (assets_.empty()) return nullptr;
    static const std::vector<int> kKeyColumns = KeyColumns(kAssetQuery, key::kKeys);
    plist_t array = plist_new_array();
    for (const GenericAsset* a : assets_) {
        CheckedPtr(a);
        if (a->type != typeFilter || a->path.empty()) continue;
        plist_t dict = plist_new_dict();
        // Keys are walked in the order of key::kKeys; a key filled by a column takes its stored
        // text, four keys take the asset's own fields, and any other key is left out.
        for (std::size_t k = 0; k < kKeyColumns.size(); ++k) {
            const char* name = key::kKeys[k];
            if (kKeyColumns[k] >= 0) {
                DictInsertString(dict, name, a->texts[kKeyColumns[k]].c_str());
            } else if (name == key::kPath) {
                DictInsertString(dict, name, a->path.c_str());
            } else if (name == key::kSize) {
                plist_dict_set_item(dict, name, plist_new_uint(a->size));
            } else if (name == key::kType) {
                plist_dict_set_item(dict, name,
                                    plist_new_uint(static_cast<std::uint32_t>(a->type)));
            } else if (name == key::kQueryPath) {
                // query_path holds the file name's bytes whole, a NUL included, so it is passed
                // through Shown like the name.
                DictInsertString(dict, name, KindUtil::Shown(a->query_path).c_str());
            }
        }
        plist_array_append_item(array, dict);
    }
    return array;
}

}  // namespace ib
