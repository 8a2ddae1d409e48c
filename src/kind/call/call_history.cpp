/*
 * Reads the backup's call log once into Call objects and hands it out as an array of dictionaries.
 * GetData finds the database in the manifest and Load runs kCallQuery, with OnCallRow turning each
 * row into a Call whose texts follow kCallColumns. After a complete read, calls whose log gives no
 * name get one from the Contact set by SetContact, looked up by their address. ToPlist then writes
 * one dictionary per call, each key taken from the column that shows it.
 */
#include "kind/call/call_history.h"

#include "ib/kind_keys.h"
#include "kind/contact/contact.h"
#include "kind/kind_util.h"
#include "kind/reader_query.h"
#include "kind/sqlite_db.h"
#include "util/ib_util.h"

namespace ib {

namespace key = ib::keys::call;

namespace {

const char kFile[] = "src/kind/call/call_history";
const char kDevicePath[] = "Library/CallHistory/call_history.db";

// The flags column decides the type: 4 gives "Incoming", 5 gives "Outgoing", and any other value
// gives "Unknown".
const char* CallType(const SqliteDb::Row& row, int i, std::string& /*scratch*/) {
    const std::int64_t flags = KindUtil::Number(row.Text(i));
    if (flags == 4) return "Incoming";
    if (flags == 5) return "Outgoing";
    return "Unknown";
}

// The call log's columns; every one is shown under its key.
constexpr QueryColumn kCallColumns[] = {
    {"name", "name", key::kName, shown::Text},
    {"address", "address", key::kAddress, shown::Text},
    {"date", "date", key::kDate, shown::UnixDate},
    {"flags", "flags", key::kType, CallType},
    {"duration", "duration", key::kDuration, shown::Duration},
    {"country_code", "country_code", key::kCountryCode, shown::Text},
    {"network_code", "network_code", key::kNetworkCode, shown::Text},
};
// These indexes point into Call::texts and must match the order of kCallColumns, where name is
// column 0 and address is column 1.
enum CallColumn { kName, kAddress };
constexpr ReaderQuery kCallQuery{"CallQuery",  kDevicePath,  "select ",
                                 kCallColumns, " from call", "call"};

}  // namespace

// The log owns every Call it read and frees each one here.
CallHistory::~CallHistory() {
    for (Call*& call : calls_) TrackedDelete(kFile, __LINE__, call);
}

plist_t CallHistory::GetData(Mbdb* mbdb, int /*typeFilter*/) {
    // A log that read no rows and did not fail is located and read again on each call.
    if (calls_.empty() && !Failed()) {
        mbdb_ = mbdb;
        // The path is empty when mbdb is null or the backup has no call log; nothing is read then,
        // and ToPlist returns null.
        const std::string path = KindUtil::LocateFirst(mbdb, kDevicePath);
        if (!path.empty()) Load(path);
    }
    return ToPlist();
}

// Rows that arrived before a failed read stay in calls_; only the name fill is skipped.
void CallHistory::Load(const std::string& path) {
    static const std::string kUses = kCallQuery.Uses();
    static const std::string kSql = kCallQuery.Sql(nullptr);
    SqliteDb db(path, {kUses.c_str()});
    if (!db.ExecRows(kSql.c_str(), &CallHistory::OnCallRow, &calls_)) return;
    // Names are filled in only from a call log that was read whole.
    if (contact_ == nullptr) return;
    Contact* contact = CheckedPtr(contact_);
    for (Call* call : calls_) {
        CheckedPtr(call);
        // A name the log already holds is kept; only empty names are looked up.
        if (!call->Name().empty()) continue;
        // The first lookup may read the address book through mbdb_; with no matching value the
        // name stays empty.
        const char* name = contact->FindNameByPhone(mbdb_, call->Address().c_str());
        if (name != nullptr) call->texts[kName] = name;
    }
}

std::vector<const ReaderQuery*> CallHistory::Queries() {
    return {&kCallQuery};
}

const std::string& Call::Name() const {
    return texts[kName];
}

const std::string& Call::Address() const {
    return texts[kAddress];
}

// Each row becomes a new Call appended to calls_, which owns it until the destructor.
int CallHistory::OnCallRow(void* context, const SqliteDb::Row& row) {
    auto* calls = static_cast<std::vector<Call*>*>(context);
    Call* call = new Call;
    ReadTexts(kCallQuery, row, &call->texts);
    calls->push_back(call);
    return 0;
}

plist_t CallHistory::ToPlist() const {
    if (calls_.empty()) return nullptr;
    // Every key of a call is shown by a column.
    static const std::vector<int> kKeyColumns = KeyColumns(kCallQuery, key::kKeys);
    plist_t array = plist_new_array();
    for (const Call* call : calls_) {
        CheckedPtr(call);
        plist_t dict = plist_new_dict();
        for (int column : kKeyColumns) {
            // A key that no column shows has index -1 and is left out of the dictionary.
            if (column >= 0)
                DictInsertString(dict, kCallColumns[column].key, call->texts[column].c_str());
        }
        plist_array_append_item(array, dict);
    }
    return array;
}

}  // namespace ib
