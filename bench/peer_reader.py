#!/usr/bin/env python3
"""A plain reader of a backup's eleven kinds, written with Python's standard library only
(sqlite3, plistlib, hashlib, os; gc to keep the cyclic collector off while it reads): the peer
that the program's first scan is held against. It builds the same records as the library's
GetKindData, as dictionaries, running the library's own SQL texts (`ibdump queries` prints them
for the backup; nothing of them is copied here).

Usage:
  peer_reader.py --queries QUERIES.json --root ROOT --time
      lists the backup under ROOT (its three files read, as the program's listing does), then
      reads every kind in the scan's order and prints the seconds of that read (the listing
      left out, as the program's scan leaves it out) and the number of records.
  peer_reader.py --queries QUERIES.json --root ROOT --check IBDUMP_OUTPUT
      compares every kind, key order included, with `ibdump --root ROOT kind 0 all`'s output;
      prints the first difference and ends with status 1 when there is one.
"""
import argparse
import gc
import hashlib
import json
import os
import plistlib
import sqlite3
import sys
import time
import unicodedata

APPLE_EPOCH = 978307200
SCAN_ORDER = [0, 4, 5, 6, 7, 1, 2, 3, 8, 9, 10]

# Where the phone keeps its own files: the first rule that covers a path gives its domains.
PHONE_RULES = [
    ("Library/SMS/sms.db", False, ("HomeDomain",)),
    ("Library/AddressBook/AddressBook.sqlitedb", False, ("HomeDomain",)),
    ("Library/Notes/notes.sqlite", False, ("HomeDomain",)),
    ("Library/Calendar/Calendar.sqlitedb", False, ("HomeDomain",)),
    ("Library/Safari/History.plist", False, ("HomeDomain",)),
    ("Library/Safari/Bookmarks.db", False, ("HomeDomain",)),
    ("Library/CallHistory/call_history.db", False, ("WirelessDomain",)),
    ("Library/SMS/Attachments/", True, ("MediaDomain",)),
    ("Library/SMS/Parts/", True, ("MediaDomain",)),
    ("Media/Recordings/", True, ("MediaDomain",)),
    ("Media/", True, ("CameraRollDomain", "MediaDomain")),
]


PHONE_DOMAINS = {d.encode() for _, _, ds in PHONE_RULES for d in ds}
PHONE_FOLDERS = tuple({r.encode()[:8] for r, _, _ in PHONE_RULES})


def domains_of(path):
    for rule, folder, domains in PHONE_RULES:
        if (path.startswith(rule) and len(path) > len(rule)) if folder else path == rule:
            return domains
    return ()


# ---- the manifest ----------------------------------------------------------------------------

def read_manifest(folder):
    """The records of Manifest.mbdb in file order, each (domain, path) as bytes."""
    with open(os.path.join(folder, "Manifest.mbdb"), "rb") as f:
        data = f.read()
    if data[:6] != b"mbdb\x05\x00":
        return []
    records = []
    at, end = 6, len(data)

    def string():
        nonlocal at
        if at + 2 > end:
            raise EOFError
        n = int.from_bytes(data[at:at + 2], "big")
        at += 2
        if n in (0, 0xFFFF):
            return b""
        if at + n > end:
            raise EOFError
        at += n
        return data[at - n:at]

    try:
        while at < end:
            domain, path = string(), string()
            string(), string(), string()
            if at + 40 > end:
                break
            count = data[at + 39]
            at += 40
            for _ in range(count):
                string(), string()
            records.append((domain, path))
    except EOFError:
        pass
    return records


class Manifest:
    def __init__(self, folder, records):
        self.folder = folder
        self.records = records
        self.index = None
        self.phone = None

    def stored(self, record):
        domain, path = record
        return self.folder + hashlib.sha1(domain + b"-" + path).hexdigest()

    def find(self, path, last=False):
        """The stored file of the phone's first (or last) record of path, or ""."""
        if self.index is None:
            self.index = {}
            for i, (domain, p) in enumerate(self.records):
                self.index.setdefault((p, domain), []).append(i)
        key = path.encode()
        best = None
        for domain in domains_of(path):
            hits = self.index.get((key, domain.encode()))
            if hits:
                at = hits[-1] if last else hits[0]
                if best is None or (at > best if last else at < best):
                    best = at
        return "" if best is None else self.stored(self.records[best])

    def phone_records(self):
        """The phone's own records in file order, each with its path as text."""
        if self.phone is None:
            self.phone = []
            for domain, path in self.records:
                if domain in PHONE_DOMAINS and path.startswith(PHONE_FOLDERS):
                    p = path.decode("utf-8", "surrogateescape")
                    if domain.decode() in domains_of(p):
                        self.phone.append(((domain, path), p))
        return self.phone


def file_size(path):
    try:
        return os.path.getsize(path)
    except OSError:
        return 0


# ---- values as the library reads them ------------------------------------------------------------

def text(v):
    if type(v) is str:
        return v
    if v is None:
        return ""
    if isinstance(v, str):
        return v
    if isinstance(v, bytes):
        return v.decode("utf-8", "replace")
    if isinstance(v, float):
        s = "%.15g" % v
        return s if any(c in s for c in ".eninf") else s + ".0"
    return str(v)


def number(v):
    """strtoll of the column's text."""
    if type(v) is int:
        return v
    if v is None:
        return 0
    s = text(v).lstrip(" \t\n\r")
    i = 0
    if s[:1] in "+-" and s[:1]:
        i = 1
    j = i
    while j < len(s) and s[j].isdigit():
        j += 1
    return int(s[:j]) if j > i else 0


def date_seconds(v):
    """The whole seconds of a date column, None when it holds no number."""
    if v is None:
        return 0
    if isinstance(v, int):
        return v
    if isinstance(v, float):
        return int(v)
    s = text(v).strip(" \t\n\r")
    try:
        float(s)
    except ValueError:
        return None
    if "e" in s or "E" in s:
        return int(float(s))
    return number(s)


def local_time(seconds):
    try:
        t = time.localtime(seconds)
    except (OverflowError, OSError, ValueError):
        return ""
    if not 0 <= t.tm_year <= 9999:
        return ""
    return "%04d-%02d-%02d %02d:%02d:%02d" % t[:6]


def apple_date(v):
    if type(v) is int:
        return local_time(v + APPLE_EPOCH)
    s = date_seconds(v)
    return "" if s is None else local_time(s + APPLE_EPOCH)


def unix_date(v):
    s = date_seconds(v)
    return "" if s is None else local_time(s)


def duration(seconds):
    if seconds < 0 or seconds > 0xFFFFFFFF:
        seconds = 0
    return "%02d:%02d:%02d" % (seconds // 3600, seconds % 3600 // 60, seconds % 60)


def wall_clock(seconds):
    t = time.gmtime(seconds + APPLE_EPOCH)
    return "%04d-%02d-%02d %02d:%02d:%02d" % t[:6]


def connect(path):
    return sqlite3.connect("file:%s?immutable=1" % path.replace("?", "%3f"), uri=True)


def columns(db, table):
    return {r[1].lower() for r in db.execute("pragma table_info(%s)" % table)}


# ---- the kinds ---------------------------------------------------------------------------

class Reader:
    def __init__(self, manifest, sql):
        self.m = manifest
        self.sql = sql
        self.persons = None
        self.names = None
        self.calendar = None
        self.pictures = None

    # contacts
    def load_contacts(self):
        self.persons = {}
        path = self.m.find("Library/AddressBook/AddressBook.sqlitedb")
        if not path:
            return
        db = connect(path)
        for row in db.execute(self.sql["PersonQuery"]):
            pid = number(row[0])
            name = " ".join(w for w in text(row[1]).split(" ") if w)
            created = row[8]
            self.persons[pid] = {
                "id": pid, "name": name, "organization": text(row[2]),
                "department": text(row[3]), "note": text(row[4]),
                "birthday": clean_date(row[5]), "jobTitle": text(row[6]),
                "nickName": text(row[7]),
                "creationDate": apple_date(created) if created not in (None, "") else "",
                "properties": []}
        parted = {}
        for rid, label, value, uid, prop in db.execute(self.sql["MultiValueQuery"]):
            person = self.persons.get(number(rid))
            if person is None:
                continue
            kind = number(prop)
            entry = [clean_label(label), clean_date(value) if kind == 12 else clean_value(value)]
            person["properties"].append(entry)
            if (value is None or value == "") and uid is not None:
                parted[number(uid)] = (entry, kind, [])
        if parted:
            for parent, key, value in db.execute(self.sql["EntryQuery"]):
                if parent is None:
                    continue
                p = parted.get(number(parent))
                if p is not None:
                    p[2].append((text(key), text(value)))
            for entry, kind, parts in parted.values():
                if parts:
                    entry[1] = join_parts(kind, parts)
        db.close()

    def name_of(self, phone):
        if self.persons is None:
            self.load_contacts()
        if not phone or not self.persons:
            return None
        if self.names is None:
            self.names = {}
            for pid in sorted(self.persons):
                person = self.persons[pid]
                for _, value in person["properties"]:
                    if value:
                        self.names.setdefault(value, person["name"])
        return self.names.get(phone)

    def contacts(self):
        if self.persons is None:
            self.load_contacts()
        out = []
        for pid in sorted(self.persons):
            p = dict(self.persons[pid])
            p["properties"] = property_dict(p["properties"])
            out.append(p)
        return out

    def calls(self):
        path = self.m.find("Library/CallHistory/call_history.db")
        if not path:
            return None
        db = connect(path)
        calls = []
        for name, address, date, flags, dur, country, network in db.execute(self.sql["CallQuery"]):
            f = number(flags)
            calls.append({"name": text(name), "address": text(address), "date": unix_date(date),
                          "type": "Incoming" if f == 4 else "Outgoing" if f == 5 else "Unknown",
                          "duration": duration(number(dur)), "country_code": text(country),
                          "network_code": text(network)})
        db.close()
        for call in calls:
            if not call["name"]:
                name = self.name_of(call["address"])
                if name is not None:
                    call["name"] = name
        return calls or None

    def notes(self):
        out = []
        path = self.m.find("Library/Notes/notes.sqlite")
        if path:
            db = connect(path)
            for created, modified, title, body in db.execute(self.sql["NoteQuery"]):
                out.append({"create_date": apple_date(created), "modify_date": apple_date(modified),
                            "title": text(title), "body": text(body)})
            db.close()
        return out

    def safari(self):
        out = []
        history = bookmarks = False
        for record, path in self.m.phone_records():
            if not history and path == "Library/Safari/History.plist":
                history = True
                try:
                    with open(self.m.stored(record), "rb") as f:
                        root = plistlib.load(f)
                except Exception:
                    root = None
                dates = root.get("WebHistoryDates") if isinstance(root, dict) else None
                for item in dates if isinstance(dates, list) else []:
                    if isinstance(item, dict):
                        entry = history_entry(item)
                        if entry is not None:
                            out.append(entry)
            elif not bookmarks and path == "Library/Safari/Bookmarks.db":
                bookmarks = True
                db = connect(self.m.stored(record))
                for title, url in db.execute(self.sql["BookmarkQuery"]):
                    if url is None or url in ("", "NULL"):
                        continue
                    out.append({"url": text(url), "type": "bookmark", "title": text(title),
                                "lastVisitedDate": "", "visitCount": 1})
                db.close()
            if history and bookmarks:
                break
        return out

    def calendar_items(self, kind):
        if self.calendar is None:
            self.calendar = []
            path = self.m.find("Library/Calendar/Calendar.sqlitedb")
            if path:
                db = connect(path)
                for row in db.execute(self.sql["ItemQuery"]):
                    self.calendar.append(calendar_item(row))
                db.close()
        if not self.calendar:
            return None
        return [dict(i) for i in self.calendar if i["type"] == (1 if kind == 6 else 0)]

    def messages(self):
        path = self.m.find("Library/SMS/sms.db")
        if not path:
            return []
        db = connect(path)
        tables = {r[0].lower() for r in db.execute("select name from sqlite_master")}
        chats = {}
        members = {}
        if "chat" in tables or "msg_group" not in tables:
            chat_sql, member_sql = self.sql["ChatQuery"], self.sql["ChatMemberQuery"]
            joined = db.execute(self.sql["AnyChatMessageQuery"]).fetchone() is not None
            message_sql = self.sql["ChatMessageQuery" if joined else "HandleMessageQuery"]
            group = False
        else:
            chat_sql, member_sql = self.sql["GroupQuery"], self.sql["GroupMemberQuery"]
            message_sql = self.sql["GroupMessageQuery"]
            group = True
        for (cid,) in db.execute(chat_sql):
            chats[number(cid)] = {"id": number(cid), "phone": "", "another": "", "message": []}
        for cid, address in db.execute(member_sql):
            if address:
                members.setdefault(number(cid), []).append(text(address))
        for row in db.execute(message_sql):
            chat = chats.get(number(row[0]))
            if chat is None:
                continue
            if group:
                gid, country, madrid, body, date, flags, mflags, address = row
                madrid = number(madrid) != 0
                s = date_seconds(date)
                shown = "" if s is None else local_time(s + (APPLE_EPOCH if madrid else 0))
                sent = (number(mflags) & 0x8000) if madrid else (number(flags) & 1)
                chat["message"].append({"country": text(country),
                                        "service": "iMessage" if madrid else "SMS",
                                        "text": text(body), "date": shown,
                                        "type": 1 if sent else 0})
            else:
                cid, country, service, address, body, date, mine = row[:7]
                chat["message"].append({"country": text(country), "service": text(service),
                                        "text": text(body), "date": apple_date(date),
                                        "type": number(mine)})
            if not chat["phone"] and address is not None:
                chat["phone"] = text(address)
        db.close()
        out = []
        for cid in sorted(chats):
            chat = chats[cid]
            addresses = members.get(cid)
            if not addresses:
                name = self.name_of(chat["phone"])
                if name and not chat["another"]:
                    chat["another"] = name
            else:
                chat["phone"] = ", ".join(addresses)
                names = [self.name_of(a) or None for a in addresses]
                chat["another"] = (", ".join(n or a for n, a in zip(names, addresses))
                                   if any(names) else "")
            if not chat["message"]:
                del chat["message"]
            out.append(chat)
        return out

    def attachments(self):
        path = self.m.find("Library/SMS/sms.db")
        items, parts = [], []
        if path:
            db = connect(path)
            tables = {r[0].lower() for r in db.execute("select name from sqlite_master")}
            older = "madrid_attachment" in tables or "msg_pieces" in tables
            queries = (["AttachmentQuery"] if "attachment" in tables or not older
                       else ["MadridAttachmentQuery"])
            for q in queries:
                for filename, mime in db.execute(self.sql[q]):
                    if filename is None:
                        continue
                    items.append([device_path(text(filename)),
                                  0 if mime is not None and "image" in text(mime) else 1, "", 0])
            if queries == ["MadridAttachmentQuery"]:
                for message, part, ctype in db.execute(self.sql["PieceQuery"]):
                    if message is None or part is None:
                        continue
                    t = text(ctype).lower() if ctype is not None else ""
                    if ctype is not None and (t.startswith("text/plain") or
                                              t.startswith("application/smil")):
                        continue
                    parts.append((len(items), "%d-%d" % (number(message), number(part))))
                    items.append(["", 0 if ctype is not None and "image" in text(ctype) else 1,
                                  "", 0])
            db.close()
        if not items:
            return None
        if parts:
            files = {}
            for _, p in self.m.phone_records():
                if p.startswith("Library/SMS/Parts/") and len(p) > len("Library/SMS/Parts/"):
                    name = p[p.rfind("/") + 1:]
                    if "." in name:
                        name = name[:name.rfind(".")]
                    if name and "-preview" not in name:
                        files.setdefault(name, p)
            for at, stem in parts:
                if stem in files:
                    items[at][0] = files[stem]
        out = []
        for n, (rel, kind, full, size) in enumerate(items, 1):
            if not rel:
                continue
            full = self.m.find(rel, last=True)
            if not full:
                nfd = unicodedata.normalize("NFD", rel)
                if nfd != rel:
                    full = self.m.find(nfd, last=True)
                    if full:
                        rel = nfd
            if not full:
                continue
            ext = rel[rel.rfind("."):] if "." in rel else ""
            name = ("IMG_%d" % n + ext).encode()[:31].decode("utf-8", "ignore")
            out.append({"file_name": name, "path": full, "size": file_size(full), "type": kind,
                        "query_path": rel})
        return out

    def memos(self):
        path = self.m.find("Media/Recordings/Recordings.db")
        memos = []
        if path:
            db = connect(path)
            for date, dur, stored in db.execute(self.sql["RecordingQuery"]):
                s = text(stored)
                slash = s.rfind("/")
                memos.append({"date": apple_date(date), "duration": duration(number(dur)),
                              "name": s[slash + 1:] if 0 <= slash < len(s) - 1 else "",
                              "path": "", "size": 0})
            db.close()
        if not memos:
            return None
        wanted = {}
        for i, memo in enumerate(memos):
            if memo["name"]:
                wanted.setdefault(memo["name"], []).append(i)
        left = sum(len(v) for v in wanted.values())
        for record, p in self.m.phone_records():
            if not left:
                break
            for name in [n for n in wanted if n in p]:
                for i in wanted.pop(name):
                    memos[i]["path"] = self.m.stored(record)
                    memos[i]["size"] = file_size(memos[i]["path"])
                    left -= 1
        return memos

    def photos(self, kind):
        if self.pictures is None:
            self.pictures = []
            path = self.m.find("Media/PhotoData/Photos.sqlite")
            if path:
                db = connect(path)
                for joined, name in db.execute(self.sql["AssetQuery"]):
                    joined = text(joined)
                    query = "Media/" + joined
                    full = self.m.find(query, last=True)
                    self.pictures.append({"file_name": text(name), "path": full,
                                          "size": file_size(full) if full else 0,
                                          "type": 1 if "DCIM" in joined else 0,
                                          "query_path": query})
                db.close()
        if not self.pictures:
            return None
        want = 1 if kind == 9 else 0
        return [dict(p) for p in self.pictures if p["type"] == want and p["path"]]

    def kind(self, k):
        return {0: self.calls, 1: self.contacts, 2: self.messages, 3: self.attachments,
                4: self.notes, 5: self.safari, 6: lambda: self.calendar_items(6),
                7: lambda: self.calendar_items(7), 8: self.memos, 9: lambda: self.photos(9),
                10: lambda: self.photos(10)}[k]()


def device_path(filename):
    for home in ("~/", "/var/mobile/", "/private/var/mobile/"):
        if filename.startswith(home) and filename[len(home):].startswith("Library/SMS/Attachments/"):
            return filename[len(home):]
    return filename.lstrip("/")


def history_entry(item):
    entry = None
    for key, value in item.items():
        if entry is None:
            if not isinstance(value, str):
                return None
            entry = {"url": value, "type": "history"}
            continue
        if key == "title" and isinstance(value, str):
            entry["title"] = value
        elif key == "lastVisitedDate":
            if isinstance(value, str):
                s = date_seconds(value)
                entry["lastVisitedDate"] = "" if s is None else local_time(s + APPLE_EPOCH)
            elif isinstance(value, (int, float)):
                entry["lastVisitedDate"] = local_time(int(value) + APPLE_EPOCH)
        elif key == "visitCount" and isinstance(value, int) and value >= 0:
            entry["visitCount"] = value
    return entry


def calendar_item(row):
    (cal, title, location, desc, url, start, end, zone, all_day, status, entity, completed, due,
     due_zone) = row
    special = cal in ("Birthdays", "Facebook Birthdays", "DEFAULT_TASK_CALENDAR_NAME", "Reminders")
    kind = 0 if (entity is not None and number(entity) == 3) or special else 1

    def date(v, z):
        s = None if v is None else date_seconds(v)
        if s is None:
            return ""
        return wall_clock(s) if z == "_float" else local_time(s + APPLE_EPOCH)

    start_date = date(start, zone)
    if start is None and due is not None and kind == 0:
        start_date = date(due, due_zone if due_zone is not None else zone)
    is_set = lambda v: v is not None and text(v) not in ("", "0")
    return {"title": text(title), "type": kind, "location": text(location),
            "description": text(desc), "url": text(url), "start_date": start_date,
            "end_date": date(end, zone), "area": text(zone),
            "all_day": "YES" if is_set(all_day) else "NO",
            "status": "Completed" if (kind == 0 and completed is not None) or is_set(status)
            else "Uncompleted"}


def clean_label(v):
    if v is None or v == "":
        return ""
    s = text(v)
    at = s.find("_$!<")
    if at < 0:
        return s
    s = s[at + 4:]
    close = s.find(">!$_")
    return s if close < 0 else s[:close]


def clean_value(v):
    if v is None or v == "":
        return ""
    s = text(v)
    if all(c.isdigit() or c == "-" for c in s):
        return s.replace("-", "")
    return s


def clean_date(v):
    if v is None or v == "":
        return ""
    s = text(v)
    try:
        seconds = float(s)
    except ValueError:
        return s
    if s.strip() != s or not abs(seconds) < 1e12:
        return s
    days = 11323 + int(seconds // 86400)
    import datetime
    try:
        d = datetime.date(1970, 1, 1) + datetime.timedelta(days=days)
    except OverflowError:
        return s
    return "--%02d-%02d" % (d.month, d.day) if d.year == 1604 else "%04d-%02d-%02d" % (
        d.year, d.month, d.day)


def join_parts(kind, parts):
    if kind == 5:
        return ", ".join(v for k in ("Street", "City", "State", "ZIP", "Country")
                         for key, v in parts if v and key == k)
    return ", ".join(v if not k else k + ": " + v for k, v in parts if v)


def property_dict(properties):
    labels = [label for label, _ in properties]
    keys = list(labels)
    if len(set(labels)) != len(labels):
        taken = set(labels)
        seen, following = set(), {}
        for i, label in enumerate(labels):
            if label not in seen:
                seen.add(label)
                continue
            n = following.get(label, 2)
            while True:
                key = "(%d)" % n if not label else "%s (%d)" % (label, n)
                n += 1
                if key not in taken:
                    taken.add(key)
                    break
            following[label] = n
            keys[i] = key
    return {k: v for k, (_, v) in zip(keys, properties)}


# ---- the backup and the driver -------------------------------------------------------------

def list_backup(root):
    """The first backup under root whose three files are there, read as the listing reads them."""
    for name in sorted(os.listdir(root)):
        folder = root + name + "/"
        if all(os.path.exists(folder + f) for f in ("Manifest.mbdb", "Manifest.plist",
                                                      "Info.plist")):
            with open(folder + "Info.plist", "rb") as f:
                plistlib.load(f)
            with open(folder + "Manifest.plist", "rb") as f:
                plistlib.load(f)
            return Manifest(folder, read_manifest(folder))
    return None


def same(a, b, where):
    """The first difference of two values, key order included, or None."""
    if isinstance(a, dict) and isinstance(b, dict):
        if list(a) != list(b):
            return f"{where}: keys {list(a)} against {list(b)}"
        for k in a:
            d = same(a[k], b[k], f"{where}.{k}")
            if d:
                return d
        return None
    if isinstance(a, list) and isinstance(b, list):
        if len(a) != len(b):
            return f"{where}: {len(a)} items against {len(b)}"
        for i, (x, y) in enumerate(zip(a, b)):
            d = same(x, y, f"{where}[{i}]")
            if d:
                return d
        return None
    if a != b or type(a) != type(b):
        return f"{where}: {a!r} against {b!r}"
    return None


def check(reader, dump):
    with open(dump, "rb") as f:
        sections = f.read().split(b"== kind ")[1:]
    for section in sections:
        head, body = section.split(b"\n", 1)
        k = int(head.split()[0])
        expected = None if body.startswith(b"(none)") else plistlib.loads(body)
        d = same(reader.kind(k), expected, f"kind {k}")
        if d:
            print("different:", d)
            return 1
    print(f"the same as ibdump in all {len(sections)} kinds")
    return 0


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--queries", required=True)
    p.add_argument("--root", required=True)
    p.add_argument("--check")
    p.add_argument("--time", action="store_true")
    a = p.parse_args()
    with open(a.queries) as f:
        sql = json.load(f)
    root = a.root if a.root.endswith("/") else a.root + "/"
    manifest = list_backup(root)
    if manifest is None:
        print("no backup under", root, file=sys.stderr)
        return 1
    reader = Reader(manifest, sql)
    if a.check:
        return check(reader, a.check)
    # The records hold no cycles: the collector would only walk the growing lists again and again.
    gc.disable()
    start = time.perf_counter()
    count = 0
    for k in SCAN_ORDER:
        data = reader.kind(k)
        count += len(data) if data else 0
    print(f"{time.perf_counter() - start:.6f} {count}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
