#include "kind/calendar/calendar.h"

#include <cstring>

#include "ib/kind_keys.h"
#include "kind/kind_util.h"
#include "kind/reader_query.h"
#include "kind/sqlite_db.h"
#include "kind/table_columns.h"
#include "util/ib_util.h"

namespace ib {

namespace key = ib::keys::calendar;

namespace {

const char kFile[] = "src/kind/calendar/calendar";
const char kDevicePath[] = "Library/Calendar/Calendar.sqlitedb";
// A set flag: a value that is there, not empty and not "0".
bool IsSet(const char* value) {
    return value != nullptr && *value != 0 && std::strcmp(value, "0") != 0;
}

const char* YesNo(const SqliteDb::Row& row, int i, std::string& /*scratch*/) {
    return IsSet(row.Text(i)) ? "YES" : "NO";
}

// The item's columns, then those of reminders where the database has them (iOS 6 and later):
// the kind of item (3 a reminder), when it was ticked off, when it is due and in which zone. The
// dates and the status are made from more than their own column; "type" from the calendar's
// title and the kind of item.
constexpr QueryColumn kItemColumns[] = {
    {"c.title", "title"},
    {"ci.summary as title", "title", key::kTitle, shown::Text},
    {"l.title as location", "location", key::kLocation, shown::Text},
    {"ci.description", "description", key::kDescription, shown::Text},
    {"ci.url", "url", key::kUrl, shown::Text},
    {"ci.start_date", "start_date", key::kStartDate},
    {"ci.end_date", "end_date", key::kEndDate},
    {"ci.start_tz", "start_tz", key::kArea, shown::Text},
    {"ci.all_day", "all_day", key::kAllDay, YesNo},
    {"ci.status", "status", key::kStatus},
    QueryColumn{"ci.entity_type", "entity_type"}.Or("ci.entity_type", "NULL"),
    QueryColumn{"ci.completion_date", "completion_date"}.Or("ci.completion_date", "NULL"),
    QueryColumn{"ci.due_date", "due_date"}.Or("ci.due_date", "NULL"),
    QueryColumn{"ci.due_tz", "due_tz"}.Or("ci.due_tz", "NULL"),
};
enum ItemColumn {
    kCalendarTitle,
    kTitle,
    kLocation,
    kDescription,
    kUrl,
    kStartDate,
    kEndDate,
    kStartZone,
    kAllDay,
    kStatus,
    kEntityType,
    kCompletionDate,
    kDueDate,
    kDueZone,
};
constexpr ReaderQuery kItemQuery{
    "ItemQuery",
    kDevicePath,
    "select ",
    kItemColumns,
    " from CalendarItem ci left join Location l  on ci.location_id = l.ROWID left join Calendar c "
    "on c.ROWID = ci.calendar_id",
    "ci CalendarItem l Location c Calendar",
    "ci: location_id calendar_id; l: ROWID; c: ROWID"};
constexpr std::int64_t kReminderEntity = 3;
// A floating time zone: the time is the same wall-clock time wherever the phone is (all-day
// items, reminders due on a day).
const char kFloating[] = "_float";

const char* const kSpecialCalendars[] = {"Birthdays", "Facebook Birthdays",
                                         "DEFAULT_TASK_CALENDAR_NAME", "Reminders"};

struct ItemRows {
    std::vector<CalendarItem*>* items;

    // A missing date stays empty: the time of reading would pass for the item's own date. A
    // floating date shows its wall-clock time.
    static std::string Date(const char* value, const char* zone) {
        std::int64_t seconds = 0;
        if (value == nullptr || !KindUtil::DateSeconds(value, &seconds)) return std::string();
        if (zone != nullptr && std::strcmp(zone, kFloating) == 0)
            return KindUtil::AppleWallClock(seconds);
        return KindUtil::AppleTime(seconds);
    }
};

}  // namespace

Calendar::~Calendar() {
    for (CalendarItem*& item : items_) TrackedDelete(kFile, __LINE__, item);
}

bool Calendar::IsSpecialCalendar(const char* title) {
    if (title == nullptr || *title == 0) return false;
    for (const char* special : kSpecialCalendars) {
        if (std::strcmp(title, special) == 0) return true;
    }
    return false;
}

plist_t Calendar::GetData(Mbdb* mbdb, int typeFilter) {
    if (items_.empty() && !Failed()) {
        mbdb_ = mbdb;
        const std::string path = KindUtil::LocateFirst(mbdb, kDevicePath);
        if (!path.empty()) Load(path);
    }
    return ToPlist(typeFilter);
}

void Calendar::Load(const std::string& path) {
    static const std::string kUses = kItemQuery.Uses();
    SqliteDb db(path, {kUses.c_str()});
    ItemRows rows{&items_};
    Schema schema(db);
    const std::string sql = kItemQuery.Sql(&schema);
    db.ExecRows(sql.c_str(), &Calendar::OnItemRow, &rows);
}

std::vector<const ReaderQuery*> Calendar::Queries() {
    return {&kItemQuery};
}

int Calendar::OnItemRow(void* context, const SqliteDb::Row& row) {
    auto* rows = static_cast<ItemRows*>(context);
    auto* items = rows->items;
    auto* item = new CalendarItem;
    ReadTexts(kItemQuery, row, &item->texts);
    // A reminder by its kind, whatever the user named its list; the special calendars' items too.
    const char* entity = row.Text(kEntityType);
    const bool reminder = entity != nullptr && KindUtil::Number(entity) == kReminderEntity;
    item->type = reminder || IsSpecialCalendar(row.Text(kCalendarTitle)) ? 0 : 1;
    const char* zone = row.Text(kStartZone);
    const char* start = row.Text(kStartDate);
    item->texts[kStartDate] = ItemRows::Date(start, zone);
    item->texts[kEndDate] = ItemRows::Date(row.Text(kEndDate), zone);
    const char* due = row.Text(kDueDate);
    if (start == nullptr && due != nullptr && item->type == 0) {
        // A reminder without a start date is shown on its due date, in the zone it is due in.
        const char* dueZone = row.Text(kDueZone);
        item->texts[kStartDate] = ItemRows::Date(due, dueZone != nullptr ? dueZone : zone);
    }
    const bool ticked = item->type == 0 && row.Text(kCompletionDate) != nullptr;
    item->texts[kStatus] = ticked || IsSet(row.Text(kStatus)) ? "Completed" : "Uncompleted";
    items->push_back(item);
    return 0;
}

plist_t Calendar::ToPlist(int typeFilter) const {
    if (items_.empty()) return nullptr;
    static const std::vector<int> kKeyColumns = KeyColumns(kItemQuery, key::kKeys);
    plist_t array = plist_new_array();
    for (const CalendarItem* item : items_) {
        CheckedPtr(item);
        if (item->type != typeFilter) continue;
        plist_t dict = plist_new_dict();
        for (std::size_t k = 0; k < kKeyColumns.size(); ++k) {
            const char* name = key::kKeys[k];
            if (kKeyColumns[k] >= 0) {
                DictInsertString(dict, name, item->texts[kKeyColumns[k]].c_str());
            } else if (name == key::kType) {
                plist_dict_set_item(dict, name,
                                    plist_new_uint(static_cast<std::uint32_t>(item->type)));
            }
        }
        plist_array_append_item(array, dict);
    }
    return array;
}

}  // namespace ib
