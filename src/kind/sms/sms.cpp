#include "kind/sms/sms.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "ib/kind_keys.h"
#include "kind/contact/contact.h"
#include "kind/kind_util.h"
#include "kind/reader_query.h"
#include "kind/sql_order.h"
#include "kind/sqlite_db.h"
#include "util/ib_util.h"

namespace ib {

namespace chat_key = ib::keys::messages;
namespace message_key = ib::keys::message;

namespace {

const char kFile[] = "src/kind/sms/sms";
const char kDevicePath[] = "Library/SMS/sms.db";
// A message of the rows ordered by chat alone, waiting for its place among its chat's messages:
// the date and row id that place it, its chat, its dictionary, and where its other party's
// address is kept (none when addressLength is 0).
struct RunMessage {
    SqlKeyValue date;
    SqlKeyValue row;
    Chat* chat = nullptr;
    plist_t md = nullptr;
    std::size_t address = 0;
    std::size_t addressLength = 0;
};

// What the message rows are read into.
struct MessageRows {
    std::map<std::int32_t, Chat*>* chats = nullptr;
    // The query the rows come from, and the column of each message key in it.
    const ReaderQuery* query = nullptr;
    const std::vector<int>* keyColumns = nullptr;
    // The chat of the previous row: rows come grouped by chat.
    Chat* last = nullptr;
    std::string scratch;
    // Rows ordered by chat alone: the messages of the present chat value, that value, their
    // addresses one after the other, and whether a row's keys were ones the reader does not
    // order itself.
    std::vector<RunMessage> run;
    SqlKeyValue runChat;
    std::string addresses;
    bool unsortable = false;
};

// The addresses of each conversation's members, in the order the database lists them.
using Members = std::unordered_map<std::int32_t, std::vector<std::string>, KeyedHash>;

// The column text, or the empty text for SQL NULL, into an existing text.
void Assign(std::string& to, const char* value) {
    if (value != nullptr) to.assign(value);
}

// The chats, each by its id; the older database's groups likewise.
constexpr QueryColumn kChatColumns[] = {{"rowid", "rowid"}};
constexpr ReaderQuery kChatQuery{"ChatQuery",  kDevicePath,  "select ",
                                 kChatColumns, " from chat", "chat"};
constexpr ReaderQuery kGroupQuery{"GroupQuery", kDevicePath,       "select ",
                                  kChatColumns, " from msg_group", "msg_group"};

// Whether chat_message_join says which chat each message belongs to.
constexpr QueryColumn kAnyColumns[] = {QueryColumn{"1", "1"}.Reads("")};
constexpr ReaderQuery kAnyChatMessageQuery{
    "AnyChatMessageQuery", kDevicePath, "select ", kAnyColumns, " from chat_message_join limit 1",
    "chat_message_join"};

// A handle's address: the number as the phone showed it, else the canonical id (an iMessage
// handle often has only the latter, an e-mail address always); where handle has no id, the
// number.
constexpr QueryColumn HandleAddress(const char* blank) {
    return QueryColumn{blank[0] == ' ' ? " coalesce(nullif(h.uncanonicalized_id,''),h.id)"
                                       : "coalesce(nullif(h.uncanonicalized_id,''),h.id)",
                       "uncanonicalized_id"}
        .Reads("h: uncanonicalized_id id")
        .Or("h.id", blank[0] == ' ' ? " h.uncanonicalized_id" : "h.uncanonicalized_id");
}

// The members of each chat in the order chat_handle_join lists them: the chat, the member's
// address. The older database's group members likewise.
constexpr QueryColumn kChatMemberColumns[] = {{"chj.chat_id", "chat_id"}, HandleAddress(" ")};
constexpr ReaderQuery kChatMemberQuery{
    "ChatMemberQuery",
    kDevicePath,
    "select ",
    kChatMemberColumns,
    " from chat_handle_join chj join handle h on h.ROWID = chj.handle_id order by chj.ROWID",
    "chj chat_handle_join h handle",
    "chj: handle_id ROWID; h: ROWID"};
constexpr QueryColumn kGroupMemberColumns[] = {{"group_id", "group_id"}, {" address", "address"}};
constexpr ReaderQuery kGroupMemberQuery{"GroupMemberQuery",
                                        kDevicePath,
                                        "select ",
                                        kGroupMemberColumns,
                                        " from group_member order by ROWID",
                                        "group_member",
                                        "group_member: ROWID"};
enum MemberColumn { kMemberChat, kMemberAddress };

// The messages of each chat as chat_message_join gives them, the owner's own (without a
// handle) included; the sender's country and service from the handle where the message has one.
// Within a chat by date, then in the order the messages were stored. The chat, then the message's
// keys, and the other party's address between them; the message's row id last.
constexpr QueryColumn kChatMessageColumns[] = {
    {"cmj.chat_id", "chat_id"},
    QueryColumn{" case when h.ROWID is null then m.country else h.country end", "country",
                message_key::kCountry, shown::Text}
        .Reads("m: country; h: ROWID country")
        .Or("m.country", " case when h.ROWID is null then NULL else h.country end"),
    QueryColumn{" case when h.ROWID is null then m.service else h.service end", "service",
                message_key::kService, shown::Text}
        .Reads("m: service; h: ROWID service")
        .Or("m.service", " case when h.ROWID is null then NULL else h.service end"),
    HandleAddress(" "),
    {" m.text", "text", message_key::kText, shown::Text},
    {" m.date", "date", message_key::kDate, shown::AppleDateTyped},
    {" m.is_from_me", "is_from_me", message_key::kType, shown::Number32},
    {" m.ROWID", "ROWID"},
};
// The message rows ordered as the reader keeps them, and ordered by chat alone (the reader puts
// each chat's messages in order itself where it can: Sms::Load).
#define IB_CHAT_MESSAGES_BY_CHAT                                                                 \
    " from chat_message_join cmj join message m on m.ROWID = cmj.message_id left join handle h " \
    "on h.ROWID = m.handle_id order by cmj.chat_id"
#define IB_HANDLE_MESSAGES_BY_CHAT                                                                \
    " from message m ,handle h , chat_handle_join chj where m.handle_id = h.ROWID and h.ROWID = " \
    "chj.handle_id order by chj.chat_id"
constexpr ReaderQuery kChatMessageQuery{"ChatMessageQuery",
                                        kDevicePath,
                                        "select ",
                                        kChatMessageColumns,
                                        IB_CHAT_MESSAGES_BY_CHAT ", m.date, m.ROWID",
                                        "cmj chat_message_join m message h handle",
                                        "cmj: message_id; m: ROWID handle_id; h: ROWID"};
constexpr ReaderQuery kChatMessageByChatQuery{"ChatMessageByChatQuery",
                                              kDevicePath,
                                              "select ",
                                              kChatMessageColumns,
                                              IB_CHAT_MESSAGES_BY_CHAT,
                                              "cmj chat_message_join m message h handle",
                                              "cmj: message_id; m: ROWID handle_id; h: ROWID"};

// Without chat_message_join: a message belongs to every chat that includes its handle. The
// columns of ChatMessageQuery, at the same places.
constexpr QueryColumn kHandleMessageColumns[] = {
    {"chj.chat_id", "chat_id"},
    {"h.country", "country", message_key::kCountry, shown::Text},
    {"h.service", "service", message_key::kService, shown::Text},
    HandleAddress(""),
    {" m.text", "text", message_key::kText, shown::Text},
    {"m.date", "date", message_key::kDate, shown::AppleDateTyped},
    {"m.is_from_me", "is_from_me", message_key::kType, shown::Number32},
    {" m.ROWID", "ROWID"},
};
constexpr ReaderQuery kHandleMessageQuery{"HandleMessageQuery",
                                          kDevicePath,
                                          "select ",
                                          kHandleMessageColumns,
                                          IB_HANDLE_MESSAGES_BY_CHAT ", m.date, m.ROWID",
                                          "m message h handle chj chat_handle_join",
                                          "m: handle_id ROWID; h: ROWID; chj: handle_id"};
constexpr ReaderQuery kHandleMessageByChatQuery{"HandleMessageByChatQuery",
                                                kDevicePath,
                                                "select ",
                                                kHandleMessageColumns,
                                                IB_HANDLE_MESSAGES_BY_CHAT,
                                                "m message h handle chj chat_handle_join",
                                                "m: handle_id ROWID; h: ROWID; chj: handle_id"};
#undef IB_CHAT_MESSAGES_BY_CHAT
#undef IB_HANDLE_MESSAGES_BY_CHAT
enum MessageColumn { kMessageChat, kAddress = 3, kMessageDate = 5, kMessageRow = 7 };
constexpr bool SameName(const char* a, const char* b) {
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}
// A column added to the tables above goes where these stay in place.
static_assert(SameName(kChatMessageColumns[kAddress].name, "uncanonicalized_id") &&
                  SameName(kChatMessageColumns[kMessageDate].name, "date") &&
                  SameName(kChatMessageColumns[kMessageRow].name, "ROWID") &&
                  SameName(kHandleMessageColumns[kAddress].name, "uncanonicalized_id") &&
                  SameName(kHandleMessageColumns[kMessageDate].name, "date") &&
                  SameName(kHandleMessageColumns[kMessageRow].name, "ROWID"),
              "the message columns that the reader reads by place");

// The older database (iOS 5): a conversation per msg_group, its members in group_member, SMS
// rows dated from 1970 and iMessage rows (is_madrid) from 2001. The group, the country, whether
// an iMessage (its "service"), the text, the date, the flags of an SMS and of an iMessage (its
// "type"), the other party's address.
constexpr QueryColumn kGroupMessageColumns[] = {
    {"m.group_id", "group_id"},
    {" m.country", "country", message_key::kCountry, shown::Text},
    QueryColumn{" ifnull(m.is_madrid,0)", "is_madrid", message_key::kService}
        .Reads("m: is_madrid")
        .Or("m.is_madrid", " ifnull(NULL,0)"),
    {" m.text", "text", message_key::kText, shown::Text},
    {" m.date", "date", message_key::kDate},
    {" m.flags", "flags", message_key::kType},
    QueryColumn{" m.madrid_flags", "madrid_flags"}.Or("m.madrid_flags", " NULL"),
    QueryColumn{" coalesce(nullif(m.address,''), m.madrid_handle)", "address"}
        .Reads("m: address madrid_handle")
        .Or("m.madrid_handle", " coalesce(nullif(m.address,''), NULL)"),
};
enum GroupMessageColumn {
    kGroupId,
    kCountry,
    kMadrid,
    kText,
    kDate,
    kFlags,
    kMadridFlags,
    kGroupAddress
};
// Within a group by the time each row's own epoch gives it.
std::string GroupMessageOrder(const std::vector<std::string>& selects) {
    const std::string madrid = selects[kMadrid].substr(1);
    return " from message m order by m.group_id, case when " + madrid + " <> 0 then m.date + " +
           std::to_string(kAppleEpochUnixSeconds) + " else m.date end, m.ROWID";
}
constexpr ReaderQuery kGroupMessageQuery{
    "GroupMessageQuery", kDevicePath,     "select ",         kGroupMessageColumns, "",
    "m message",         "m: ROWID date", &GroupMessageOrder};

int OnMemberRow(void* context, const SqliteDb::Row& row) {
    auto* members = static_cast<Members*>(context);
    const char* address = row.Text(kMemberAddress);
    if (address == nullptr || *address == 0) return 0;
    const std::int32_t id = KindUtil::Number32(row.Text(kMemberChat));
    (*members)[id].emplace_back(address);
    return 0;
}

int OnAnyRow(void* context, const SqliteDb::Row& row) {
    *static_cast<bool*>(context) = true;
    return 0;
}

// The direction bits: an SMS row's flags are 2 when received and 3 when sent (33 and 35 a send
// that failed); an iMessage row's madrid_flags carry 0x8000 when sent (36869, 45061, 32773) and
// not when received (12289, 77825).
constexpr std::int64_t kSmsSentBit = 0x1;
constexpr std::int64_t kMadridSentBit = 0x8000;

// Joins texts with ", ".
std::string Join(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& t : texts) {
        if (!out.empty()) out += ", ";
        out += t;
    }
    return out;
}

Chat* ChatOf(MessageRows* rows, std::int32_t id) {
    Chat* chat = rows->last;
    if (chat == nullptr || chat->chat_id != id) {
        auto it = rows->chats->find(id);
        if (it == rows->chats->end()) return nullptr;
        chat = rows->last = CheckedPtr(it->second);
    }
    return chat;
}

// Declared here, defined with the other row functions below.
int OnRunRow(void* context, const SqliteDb::Row& row);
bool PlaceRun(MessageRows* rows);

// The messages of rows->query (ordered by chat alone) put into their chats by date and row id.
// That is SQLite's order where every key is a number or NULL (a collation orders texts only) and
// no chat has two messages of the same keys. False where they do not (rows->unsortable, with no
// message put: SQLite sorts then) or where the query fails.
bool ReadByChat(SqliteDb& db, Schema& schema, MessageRows* rows) {
    const std::string sql = rows->query->Sql(&schema);
    bool read = db.ExecRows(sql.c_str(), &OnRunRow, rows);
    if (read && !PlaceRun(rows)) {
        rows->unsortable = true;
        read = false;
    }
    for (RunMessage& m : rows->run) plist_free(m.md);
    rows->run.clear();
    rows->addresses.clear();
    return read;
}

}  // namespace

Chat::~Chat() {
    plist_free(messages);
}

Sms::~Sms() {
    Clear();
}

void Sms::Clear() {
    for (auto& entry : chats_) TrackedDelete(kFile, __LINE__, entry.second);
    chats_.clear();
}

plist_t Sms::GetData(Mbdb* mbdb, int /*typeFilter*/) {
    plist_t array = plist_new_array();
    mbdb_ = mbdb;
    const std::string path = KindUtil::LocateFirst(mbdb, kDevicePath);
    if (path.empty()) return array;
    Load(path, array);
    return array;
}

void Sms::Load(const std::string& path, plist_t array) {
    // Every call reads the chats again; what an earlier call read is replaced as a whole.
    Clear();
    static const std::string kUses =
        UsesOf({&kChatQuery, &kGroupQuery, &kAnyChatMessageQuery, &kChatMemberQuery,
                &kGroupMemberQuery, &kChatMessageQuery, &kChatMessageByChatQuery,
                &kHandleMessageQuery, &kHandleMessageByChatQuery, &kGroupMessageQuery});
    static const std::string kChatSql = kChatQuery.Sql(nullptr);
    static const std::string kGroupSql = kGroupQuery.Sql(nullptr);
    static const std::string kAnySql = kAnyChatMessageQuery.Sql(nullptr);
    static const std::string kGroupMemberSql = kGroupMemberQuery.Sql(nullptr);
    static const std::vector<int> kChatKeys = KeyColumns(kChatMessageQuery, message_key::kKeys);
    static const std::vector<int> kHandleKeys = KeyColumns(kHandleMessageQuery, message_key::kKeys);
    static const std::vector<int> kGroupKeys = KeyColumns(kGroupMessageQuery, message_key::kKeys);
    SqliteDb db(path, {kUses.c_str()});
    Members members;
    MessageRows rows;
    rows.chats = &chats_;
    Schema schema(db);
    if (schema.Of("chat").Exists() || !schema.Of("msg_group").Exists()) {
        if (!db.ExecRows(kChatSql.c_str(), &Sms::OnChatRow, &chats_)) return;
        db.ExecRows(kChatMemberQuery.Sql(&schema).c_str(), &OnMemberRow, &members);
        bool joined = false;
        db.ExecRows(kAnySql.c_str(), &OnAnyRow, &joined);
        rows.keyColumns = joined ? &kChatKeys : &kHandleKeys;
        // Each chat's messages by date and row id: put in order here from the rows ordered by
        // chat (SQLite's sorter would carry every column of every row), or, where the keys do
        // not allow that, sorted by SQLite.
        rows.query = joined ? &kChatMessageByChatQuery : &kHandleMessageByChatQuery;
        const SqliteDb::Cost mark = db.Spent();
        if (!ReadByChat(db, schema, &rows)) {
            if (!rows.unsortable) return DropMessages();
            // The same rows again, sorted by SQLite: read as if they were read that way alone.
            db.TakeBack(mark);
            DropMessages();
            for (auto& entry : chats_) CheckedPtr(entry.second)->phone.clear();
            rows.query = joined ? &kChatMessageQuery : &kHandleMessageQuery;
            const std::string sql = rows.query->Sql(&schema);
            if (!db.ExecRows(sql.c_str(), &Sms::OnMessageRow, &rows)) return DropMessages();
        }
    } else {
        if (!db.ExecRows(kGroupSql.c_str(), &Sms::OnChatRow, &chats_)) return;
        db.ExecRows(kGroupMemberSql.c_str(), &OnMemberRow, &members);
        rows.query = &kGroupMessageQuery;
        rows.keyColumns = &kGroupKeys;
        if (!db.ExecRows(kGroupMessageQuery.Sql(&schema).c_str(), &Sms::OnGroupMessageRow, &rows))
            return DropMessages();
    }
    NameChats(members);
    ToPlist(array);
}

void Sms::DropMessages() {
    for (auto& entry : chats_) {
        Chat* chat = CheckedPtr(entry.second);
        plist_free(chat->messages);
        chat->messages = nullptr;
    }
}

void Sms::NameChats(const Members& members) {
    Contact* contact = contact_ != nullptr ? CheckedPtr(contact_) : nullptr;
    // A person without a name (a business listed by its organization) names nobody.
    auto nameOf = [&](const std::string& address) -> const char* {
        const char* name =
            contact != nullptr ? contact->FindNameByPhone(mbdb_, address.c_str()) : nullptr;
        return name != nullptr && *name != 0 ? name : nullptr;
    };
    for (auto& entry : chats_) {
        Chat* chat = CheckedPtr(entry.second);
        auto it = members.find(chat->chat_id);
        if (it == members.end() || it->second.empty()) {
            // No members listed: the address of the chat's first message names it.
            const char* name = nameOf(chat->phone);
            if (name != nullptr && chat->another.empty()) chat->another = name;
            continue;
        }
        const std::vector<std::string>& addresses = it->second;
        chat->phone = Join(addresses);
        // A group is named by its members, each by name where the address book has one.
        std::vector<std::string> names;
        names.reserve(addresses.size());
        bool named = false;
        for (const std::string& address : addresses) {
            const char* name = nameOf(address);
            named = named || name != nullptr;
            names.emplace_back(name != nullptr ? name : address);
        }
        chat->another = named ? Join(names) : std::string();
    }
}

std::vector<const ReaderQuery*> Sms::Queries() {
    return {&kChatQuery,
            &kAnyChatMessageQuery,
            &kChatMemberQuery,
            &kChatMessageQuery,
            &kChatMessageByChatQuery,
            &kHandleMessageQuery,
            &kHandleMessageByChatQuery,
            &kGroupQuery,
            &kGroupMemberQuery,
            &kGroupMessageQuery};
}

int Sms::OnChatRow(void* context, const SqliteDb::Row& row) {
    auto* chats = static_cast<std::map<std::int32_t, Chat*>*>(context);
    Chat* chat = new Chat;
    chat->chat_id = KindUtil::Number32(row.Text(0));
    Chat*& slot = (*chats)[chat->chat_id];
    TrackedDelete(kFile, __LINE__, slot);
    slot = chat;
    return 0;
}

namespace {

// A message's dictionary: each key the shown value of its column, or what code gives a key its
// column does not show alone.
template <class Code>
plist_t MessageDict(MessageRows* rows, const SqliteDb::Row& row, Code&& code) {
    plist_t md = plist_new_dict();
    const std::vector<int>& columns = *rows->keyColumns;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        const int c = columns[k];
        if (c < 0) continue;
        const QueryColumn& column = rows->query->columns[c];
        if (column.text != nullptr || column.number != nullptr) {
            PutColumn(md, *rows->query, c, row, rows->scratch);
        } else {
            code(md, column.key, c);
        }
    }
    return md;
}

template <class Code>
void AppendMessage(Chat* chat, MessageRows* rows, const SqliteDb::Row& row, Code&& code) {
    if (chat->messages == nullptr) chat->messages = plist_new_array();
    plist_array_append_item(chat->messages, MessageDict(rows, row, code));
}

bool RunBefore(const RunMessage& a, const RunMessage& b) {
    const int date = CompareKeyValues(a.date, b.date);
    return date != 0 ? date < 0 : CompareKeyValues(a.row, b.row) < 0;
}

// Puts the waiting messages of one chat value into their chats by date and row id, each chat's
// address from its first message that has one. False, with nothing put, where two of them have
// the same date and row id: SQLite leaves the order of those open, and only its sort gives it.
bool PlaceRun(MessageRows* rows) {
    std::vector<RunMessage>& run = rows->run;
    if (!std::is_sorted(run.begin(), run.end(), RunBefore))
        std::sort(run.begin(), run.end(), RunBefore);
    for (std::size_t i = 1; i < run.size(); ++i) {
        if (!RunBefore(run[i - 1], run[i])) return false;
    }
    for (RunMessage& m : run) {
        Chat* chat = m.chat;
        if (chat->messages == nullptr) chat->messages = plist_new_array();
        plist_array_append_item(chat->messages, m.md);
        m.md = nullptr;
        if (chat->phone.empty() && m.addressLength != 0)
            chat->phone.assign(rows->addresses, m.address, m.addressLength);
    }
    run.clear();
    rows->addresses.clear();
    return true;
}

// A row ordered by chat alone: its message waits until its chat value's rows have come. A row
// whose keys are not all numbers or NULL, or a chat with two messages of the same keys, stops
// the rows (SQLite sorts them instead).
int OnRunRow(void* context, const SqliteDb::Row& row) {
    auto* rows = static_cast<MessageRows*>(context);
    SqlKeyValue chatKey;
    RunMessage m;
    // The keys first: a column read as text is converted, and its class then unknown.
    if (!ReadKeyValue(row, kMessageChat, &chatKey) || !ReadKeyValue(row, kMessageDate, &m.date) ||
        !ReadKeyValue(row, kMessageRow, &m.row)) {
        rows->unsortable = true;
        return 1;
    }
    if (!rows->run.empty() && CompareKeyValues(chatKey, rows->runChat) != 0 && !PlaceRun(rows)) {
        rows->unsortable = true;
        return 1;
    }
    rows->runChat = chatKey;
    m.chat = ChatOf(rows, KindUtil::Number32(row, kMessageChat));
    if (m.chat == nullptr) return 0;
    m.md = MessageDict(rows, row, [](plist_t, const char*, int) {});
    const char* address = row.Text(kAddress);
    if (address != nullptr && *address != 0) {
        m.address = rows->addresses.size();
        m.addressLength = std::strlen(address);
        rows->addresses.append(address, m.addressLength);
    }
    rows->run.push_back(m);
    return 0;
}

}  // namespace

int Sms::OnMessageRow(void* context, const SqliteDb::Row& row) {
    auto* rows = static_cast<MessageRows*>(context);
    Chat* chat = ChatOf(rows, KindUtil::Number32(row, kMessageChat));
    if (chat == nullptr) return 0;
    AppendMessage(chat, rows, row, [](plist_t, const char*, int) {});
    if (chat->phone.empty()) Assign(chat->phone, row.Text(kAddress));
    return 0;
}

int Sms::OnGroupMessageRow(void* context, const SqliteDb::Row& row) {
    auto* rows = static_cast<MessageRows*>(context);
    Chat* chat = ChatOf(rows, KindUtil::Number32(row.Text(kGroupId)));
    if (chat == nullptr) return 0;
    const bool madrid = KindUtil::Number(row.Text(kMadrid)) != 0;
    AppendMessage(chat, rows, row, [&](plist_t md, const char* name, int column) {
        if (column == kMadrid) {
            DictInsertString(md, name, madrid ? "iMessage" : "SMS");
        } else if (column == kDate) {
            char text[20] = {0};
            std::int64_t seconds = 0;
            if (KindUtil::DateSeconds(row.Text(kDate), &seconds)) {
                if (madrid) {
                    KindUtil::AppleTimeInto(seconds, text);
                } else {
                    KindUtil::UnixTimeInto(seconds, text);
                }
            }
            DictInsertString(md, name, text);
        } else if (column == kFlags) {
            const std::int64_t flags = KindUtil::Number(row.Text(madrid ? kMadridFlags : kFlags));
            const bool sent = (flags & (madrid ? kMadridSentBit : kSmsSentBit)) != 0;
            plist_dict_set_item(md, name, plist_new_uint(sent ? 1 : 0));
        }
    });
    if (chat->phone.empty()) Assign(chat->phone, row.Text(kGroupAddress));
    return 0;
}

void Sms::ToPlist(plist_t array) {
    for (auto& entry : chats_) {
        Chat* chat = CheckedPtr(entry.second);
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, chat_key::kId,
                            plist_new_uint(static_cast<std::uint32_t>(chat->chat_id)));
        DictInsertString(dict, chat_key::kPhone, chat->phone.c_str());
        DictInsertString(dict, chat_key::kAnother, chat->another.c_str());
        // The messages built from the rows go into the result as they are.
        if (chat->messages != nullptr) {
            plist_dict_set_item(dict, chat_key::kMessage, chat->messages);
            chat->messages = nullptr;
        }
        plist_array_append_item(array, dict);
    }
}

}  // namespace ib
