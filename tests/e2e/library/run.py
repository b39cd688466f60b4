"""Black-box suite of the local library commands, through tessarka-headless.

Each scenario starts the program on a fresh application data folder, feeds it command calls as
JSON lines and compares every answer with the expected one. Rows that no command writes (item
files, metadata values, doctored columns) are put into the account database with Python's sqlite3
module between calls, as another writer would.
"""

import json
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from headless import Headless, Tally, build_dir  # noqa: E402

BUILD = build_dir(sys.argv)
HEADLESS = os.path.join(BUILD, "tessarka-headless")
EMPTY_SHA = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"

tally = Tally()
check = tally.check


class App(Headless):
    """One run of tessarka-headless on its own data folder, removed on close."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="tsr-e2e-library-")
        super().__init__(HEADLESS, os.path.join(self.root, "data"))

    def files_dir(self, account="u1"):
        return os.path.join(self.data, "accounts", account, "files")

    def close(self):
        super().close(timeout=30)
        shutil.rmtree(self.root, ignore_errors=True)


def run_table(app, table):
    for name, command, args, want in table:
        check(name, app.call(command, args), want)


def library(id, account="u1", **fields):
    record = {"id": id, "accountId": account, "serverId": None, "name": "Library " + id, "description": None,
              "origin": "server", "syncStatus": "synced", "localVersion": 1, "createdAt": None,
              "updatedAt": None, "serverUpdatedAt": None, "rawServerJson": None}
    record.update(fields)
    return record


def item(id, library_id="lib", account="u1", **fields):
    record = {"id": id, "accountId": account, "libraryId": library_id, "serverId": None,
              "zoteroLibraryKey": None, "zoteroItemKey": None, "title": None, "authorsJson": None, "year": None,
              "doi": None, "abstractText": None, "itemType": None, "origin": "server", "syncStatus": "synced",
              "localVersion": 1, "isDeleted": False, "createdAt": None, "updatedAt": None,
              "serverUpdatedAt": None, "rawZoteroJson": None, "rawServerJson": None}
    record.update(fields)
    return record


def file_row(id, item_id, role="primary_pdf", updated_at=None, account="u1", rel=None):
    return {"id": id, "accountId": account, "itemId": item_id, "fileRole": role, "storageType": "managed_local",
            "managedRelPath": rel if rel is not None else id + ".pdf", "originalSourcePath": None,
            "originalFileName": id + ".pdf", "mimeType": "application/pdf", "fileSize": 10, "sha256": "h",
            "md5": None, "availabilityStatus": "available", "copyStatus": "copied", "remoteUrl": None,
            "ossKey": None, "createdAt": None, "updatedAt": updated_at}


def insert_files(app, rows, account="u1"):
    conn = app.db(account)
    for r in rows:
        conn.execute(
            "INSERT INTO item_files (id, account_id, item_id, file_role, storage_type, managed_rel_path, "
            "original_file_name, mime_type, file_size, sha256, availability_status, copy_status, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            (r["id"], r["accountId"], r["itemId"], r["fileRole"], r["storageType"], r["managedRelPath"],
             r["originalFileName"], r["mimeType"], r["fileSize"], r["sha256"], r["availabilityStatus"],
             r["copyStatus"], r["updatedAt"]))
    conn.close()


def bind_error(command, key, reason):
    return ("err", f"invalid args `{key}` for command `{command}`: {reason}")


def missing(command, key):
    return bind_error(command, key, f"command {command} missing required key {key}")


# ---------------------------------------------------------------- account database and bootstrap

def scenario_bootstrap():
    app = App()
    status = "get_local_bootstrap_status"
    run_table(app, [
        ("bootstrap before init", status, {"accountId": "u1"}, ("err", "account database is not initialized")),
        ("init without accountId", "init_account_db", {}, missing("init_account_db", "accountId")),
        ("init with account_id in place of accountId", "init_account_db", {"account_id": "u1"},
         missing("init_account_db", "accountId")),
        ("init with a null accountId", "init_account_db", {"accountId": None},
         bind_error("init_account_db", "accountId", "invalid type: null, expected a string")),
        ("init with an empty accountId", "init_account_db", {"accountId": ""}, ("err", "accountId is required")),
        ("init with a blank accountId", "init_account_db", {"accountId": " \t\u00a0\u3000"},
         ("err", "accountId is required")),
        ("init with a separator in accountId", "init_account_db", {"accountId": "a/b"},
         ("err", "invalid accountId")),
        ("init with accountId ..", "init_account_db", {"accountId": ".."}, ("err", "invalid accountId")),
    ])
    check("nothing created by refused calls", os.path.exists(os.path.join(app.data, "accounts")), False)
    check("bytes body refused at accountId", app.call(status, body=[1, 2]),
          bind_error(status, "accountId",
                     f"command {status} expected a value for key accountId but the IPC call used a bytes payload"))

    db_path = os.path.join(app.data, "accounts", "u1", "db", "tessarka.db")
    want_init = ('{"ok":{"accountId":" u1 ","dbPath":' + json.dumps(db_path) + ',"filesDir":'
                 + json.dumps(app.files_dir()) + ',"initialized":true,"schemaVersion":2}}')
    check("init answers its status, keys in order", app.raw("init_account_db", {"accountId": " u1 ", "app": 5}),
          want_init)
    check("init created db, files and tmp",
          [os.path.isdir(os.path.join(app.data, "accounts", "u1", d)) for d in ("db", "files", "tmp")],
          [True, True, True])
    check("a fresh database", app.raw(status, {"accountId": "u1"}),
          '{"ok":{"accountId":"u1","initialSyncCompleted":false,"libraryCount":0,"itemCount":0,"lastSyncAt":null}}')
    check("second init answers the same", app.raw("init_account_db", {"accountId": " u1 "}), want_init)

    # Only the exact text "true" completes the initial sync.
    for value, want in [("true", True), ("TRUE", False), ("True", False), ("1", False), ("yes", False),
                        ("true ", False), ("", False)]:
        app.sql("INSERT OR REPLACE INTO app_meta (key, value, updated_at) VALUES "
                f"('initial_sync_completed', '{value}', 'x')")
        got = app.call(status, {"accountId": "u1"})
        check(f"initial_sync_completed {value!r}", got[1]["initialSyncCompleted"] if got[0] == "ok" else got,
              want)

    app.sql("INSERT INTO app_meta (key, value, updated_at) VALUES ('last_sync_at', 'not a time', 'x');"
            "INSERT INTO libraries (id, account_id, name, origin, sync_status) VALUES "
            "('l1', 'u1', 'A', 'zotero', 'synced'), ('l2', 'u1', 'B', 'server', 'synced'),"
            "('l3', 'u2', 'C', 'server', 'synced');"
            "INSERT INTO items (id, account_id, library_id, origin, sync_status, is_deleted) VALUES "
            "('i1', 'u1', 'l1', 'server', 'synced', 0), ('i2', 'u1', 'l2', 'server', 'synced', 0),"
            "('i3', 'u1', 'l2', 'server', 'synced', 1), ('i4', 'u2', 'l3', 'server', 'synced', 0),"
            "('i5', ' u1 ', 'l1', 'server', 'synced', 0);")
    run_table(app, [
        ("counts and last sync", status, {"accountId": "u1"},
         ("ok", {"accountId": "u1", "initialSyncCompleted": False, "libraryCount": 2, "itemCount": 2,
                 "lastSyncAt": "not a time"})),
        ("untrimmed id compares as sent", status, {"accountId": " u1 "},
         ("ok", {"accountId": " u1 ", "initialSyncCompleted": False, "libraryCount": 0, "itemCount": 1,
                 "lastSyncAt": "not a time"})),
    ])
    app.sql("UPDATE app_meta SET value = NULL WHERE key = 'last_sync_at'")
    got = app.call(status, {"accountId": "u1"})
    check("a NULL metadata value is an error", got[0], "err")

    os.remove(os.path.join(app.data, "accounts", "u1", "db", "tessarka.db"))
    check("database removed", app.call(status, {"accountId": "u1"}), ("err", "account database is not initialized"))
    app.close()


# ---------------------------------------------------------------- upserts and the library listing

def scenario_upserts():
    app = App()
    app.call("init_account_db", {"accountId": "u1"})
    libs, items, listing = "upsert_local_libraries", "upsert_local_items", "get_local_libraries"
    no_name = library("x")
    del no_name["name"]
    run_table(app, [
        ("records missing", libs, {"accountId": "u1"}, missing(libs, "records")),
        ("accountId missing is named first", libs, {"records": 5}, missing(libs, "accountId")),
        ("records not an array", libs, {"accountId": "u1", "records": "x"},
         bind_error(libs, "records", 'invalid type: string "x", expected a sequence')),
        ("a record without name", libs, {"accountId": "u1", "records": [library("a"), no_name]},
         bind_error(libs, "records", "missing field `name`")),
        ("empty records, no database", libs, {"accountId": "u9", "records": []},
         ("err", "account database is not initialized")),
        ("empty records", libs, {"accountId": "u1", "records": []}, ("ok", None)),
        ("empty listing", listing, {"accountId": "u1"}, ("ok", [])),
        ("third record of another account", libs,
         {"accountId": "u1", "records": [library("a"), library("b"), library("c", account="u2")]},
         ("err", "library account_id does not match request accountId")),
        ("account differing in case", libs, {"accountId": "u1", "records": [library("a", account="U1")]},
         ("err", "library account_id does not match request accountId")),
        ("nothing of a refused batch", listing, {"accountId": "u1"}, ("ok", [])),
        ("item of an unknown library", items, {"accountId": "u1", "records": [item("i", library_id="nope")]},
         ("err", "FOREIGN KEY constraint failed")),
        ("one malformed item among many", items,
         {"accountId": "u1", "records": [item("i1"), item("i2", localVersion=1.5), item("i3")]},
         bind_error(items, "records", "invalid type: floating point `1.5`, expected i64")),
    ])
    same_time = "2024-05-01T00:00:00Z"
    stored = [
        library("zeta", name="Zeta", updatedAt=same_time, createdAt="2024-01-01"),
        library("alpha", name="alpha", updatedAt=same_time, createdAt="2024-01-01"),
        library("newer-created", name="m", updatedAt=same_time, createdAt="2024-02-01"),
        library("no-update", name="a", createdAt="2025-01-01"),
        library("latest", name="z", updatedAt="2024-06-01T00:00:00Z"),
    ]
    run_table(app, [
        ("libraries written", libs, {"accountId": "u1", "records": stored}, ("ok", None)),
        ("listing order", listing, {"accountId": "u1"},
         ("ok", [stored[4], stored[2], stored[0], stored[1], stored[3]])),
        ("same id twice: the later wins", libs,
         {"accountId": "u1", "records": [library("lib", name="first"), library("lib", name="second")]},
         ("ok", None)),
        ("item with every field", items,
         {"accountId": "u1", "records": [item("i1", rawZoteroJson="{}", isDeleted=True, title="T")]},
         ("ok", None)),
        ("re-upsert clears and undeletes", items, {"accountId": "u1", "records": [item("i1", title="T2")]},
         ("ok", None)),
    ])
    check("later record stored", app.query("SELECT name FROM libraries WHERE id = 'lib'"), [("second",)])
    check("columns replaced", app.query("SELECT title, raw_zotero_json, is_deleted FROM items WHERE id = 'i1'"),
          [("T2", None, 0)])
    app.close()


# ---------------------------------------------------------------- items page

def scenario_items_page():
    app = App()
    app.call("init_account_db", {"accountId": "u1"})
    page = "get_local_items"
    i = [
        item("b", title="B", updatedAt="2024-03-01", createdAt="2024-01-01"),
        item("a", title="A", updatedAt="2024-03-01", createdAt="2024-01-01"),  # ties: title ascending
        item("c", title="C", updatedAt="2024-03-01", createdAt="2024-02-01"),  # later created first
        item("d", title="D", updatedAt="2024-04-01"),
        item("e", title="E"),  # no update time: last
    ]
    app.call("upsert_local_libraries", {"accountId": "u1", "records": [library("lib"), library("__root__")]})
    app.call("upsert_local_items", {"accountId": "u1", "records": i + [
        item("gone", isDeleted=True, updatedAt="2030-01-01"),
        item("root-item", library_id="__root__")]})
    app.sql("INSERT INTO libraries (id, account_id, name, origin, sync_status) VALUES "
            "('lib2', 'u2', 'x', 'server', 'synced');"
            "INSERT INTO items (id, account_id, library_id, origin, sync_status) VALUES "
            "('other', 'u2', 'lib', 'server', 'synced');")
    order = [i[3], i[2], i[1], i[0], i[4]]  # d, c, a, b, e
    files = [
        file_row("fd-old-primary", "d", "primary_pdf", "2020-01-01"),
        file_row("fd-new-attachment", "d", "attachment", "2025-01-01"),
        file_row("fc-1", "c", "primary_pdf", "2024-01-01"),
        file_row("fc-2", "c", "primary_pdf", None),
        file_row("fc-3", "c", "primary_pdf", "2024-06-01"),
        file_row("fb-u2", "b", account="u2"),
    ]
    insert_files(app, files)
    c_files = [files[4], files[2], files[3]]  # newest first, the one without a time last
    d_files = [files[0], files[1]]            # primary first whatever the times
    total = 5
    run_table(app, [
        ("first page", page, {"accountId": "u1", "libraryId": "lib", "page": 1, "pageSize": 2},
         ("ok", {"items": order[:2], "files": c_files + d_files, "total": total})),
        ("page 0 is page 1", page, {"accountId": "u1", "libraryId": "lib", "page": 0, "pageSize": 2},
         ("ok", {"items": order[:2], "files": c_files + d_files, "total": total})),
        ("page size 0 is 1", page, {"accountId": "u1", "libraryId": "lib", "page": 3, "pageSize": 0},
         ("ok", {"items": [order[2]], "files": [], "total": total})),
        ("the whole library", page, {"accountId": "u1", "libraryId": "lib", "page": 1, "pageSize": 100},
         ("ok", {"items": order, "files": c_files + d_files, "total": total})),
        ("past the end", page, {"accountId": "u1", "libraryId": "lib", "page": 4, "pageSize": 2},
         ("ok", {"items": [], "files": [], "total": total})),
        ("huge page number", page, {"accountId": "u1", "libraryId": "lib", "page": 4294967295,
                                    "pageSize": 4294967295},
         ("ok", {"items": [], "files": [], "total": total})),
        ("__root__ is an ordinary id", page, {"accountId": "u1", "libraryId": "__root__", "page": 1, "pageSize": 9},
         ("ok", {"items": [item("root-item", library_id="__root__")], "files": [], "total": 1})),
        ("unknown library", page, {"accountId": "u1", "libraryId": "nope", "page": 1, "pageSize": 9},
         ("ok", {"items": [], "files": [], "total": 0})),
        ("empty library id", page, {"accountId": "u1", "libraryId": "", "page": 1, "pageSize": 9},
         ("ok", {"items": [], "files": [], "total": 0})),
        ("untrimmed id compares as sent", page, {"accountId": " u1", "libraryId": "lib", "page": 1, "pageSize": 9},
         ("ok", {"items": [], "files": [], "total": 0})),
        ("negative page", page, {"accountId": "u1", "libraryId": "lib", "page": -1, "pageSize": 1},
         bind_error(page, "page", "invalid value: integer `-1`, expected u32")),
        ("only page is named", page, {"accountId": "u1", "libraryId": "lib", "page": 1.0, "pageSize": "x"},
         bind_error(page, "page", "invalid type: floating point `1.0`, expected u32")),
        ("only accountId is named", page, {"libraryId": "lib", "page": -1, "pageSize": "x"},
         missing(page, "accountId")),
        ("page size above u32", page, {"accountId": "u1", "libraryId": "lib", "page": 1, "pageSize": 4294967296},
         bind_error(page, "pageSize", "invalid value: integer `4294967296`, expected u32")),
        ("never initialised", page, {"accountId": "u7", "libraryId": "lib", "page": 1, "pageSize": 1},
         ("err", "account database is not initialized")),
    ])
    check("nothing created for u7", os.path.exists(os.path.join(app.data, "accounts", "u7")), False)
    app.sql("UPDATE items SET local_version = 'x' WHERE id = 'd'")
    got = app.call(page, {"accountId": "u1", "libraryId": "lib", "page": 1, "pageSize": 9})
    check("a wrongly typed column fails the page", got[0] == "err" and "local_version" in got[1], True)
    app.close()


# ---------------------------------------------------------------- soft deletion and detail

def scenario_delete_and_detail():
    app = App()
    app.call("init_account_db", {"accountId": "u1"})
    mark, detail, page = "mark_local_items_deleted", "get_local_item_detail", "get_local_items"
    app.call("upsert_local_libraries", {"accountId": "u1", "records": [library("lib")]})
    by_id, by_server, by_file = item("by-id"), item("by-server", serverId="srv-1"), item("by-file")
    keep, bare = item("keep", serverId="by-id-not"), item("bare", title="no files")
    app.call("upsert_local_items", {"accountId": "u1", "records": [by_id, by_server, by_file, keep, bare]})
    app.sql("INSERT INTO libraries (id, account_id, name, origin, sync_status) VALUES "
            "('lib-u2', 'u2', 'x', 'server', 'synced');"
            "INSERT INTO items (id, account_id, library_id, server_id, origin, sync_status) VALUES "
            "('u2-item', 'u2', 'lib-u2', 'srv-1', 'server', 'synced');")
    f_primary = file_row("f-primary", "keep", "primary_pdf", "2024-01-01")
    f_other = file_row("f-other", "keep", "attachment", "2025-01-01")
    f_del = file_row("f-del", "by-file")
    f_orphan = file_row("f-orphan", "no-such-item")
    f_bad = file_row("f-bad", "bare", rel="../../escape.pdf")
    insert_files(app, [f_primary, f_other, f_del])
    app.sql("PRAGMA foreign_keys = OFF;")
    insert_files(app, [f_orphan])

    run_table(app, [
        ("empty list", mark, {"accountId": "u1", "itemOrFileIds": []}, ("ok", None)),
        ("empty list without a database", mark, {"accountId": "u9", "itemOrFileIds": []},
         ("err", "account database is not initialized")),
        ("a number among the ids", mark, {"accountId": "u1", "itemOrFileIds": ["by-id", 5]},
         bind_error(mark, "itemOrFileIds", "invalid type: integer `5`, expected a string")),
        ("item id, server id and file id at once", mark,
         {"accountId": "u1", "itemOrFileIds": ["by-id", "srv-1", "f-del", "nothing", "by-id"]}, ("ok", None)),
        ("the page leaves them out", page, {"accountId": "u1", "libraryId": "lib", "page": 1, "pageSize": 9},
         ("ok", {"items": [keep, bare], "files": [f_primary, f_other], "total": 2})),
    ])
    rows = app.query("SELECT id, is_deleted, updated_at FROM items WHERE account_id = 'u1' ORDER BY id")
    check("marked rows stay, with a fresh time",
          [(r[0], r[1], r[2] is not None and r[2].endswith("+00:00")) for r in rows],
          [("bare", 0, False), ("by-file", 1, True), ("by-id", 1, True), ("by-server", 1, True), ("keep", 0, False)])
    check("other accounts untouched", app.query("SELECT is_deleted FROM items WHERE id = 'u2-item'"), [(0,)])
    check("file rows untouched", app.query("SELECT COUNT(*) FROM item_files"), [(4,)])

    files_dir = app.files_dir()
    deleted_by_id = dict(by_id, isDeleted=True, updatedAt=app.query(
        "SELECT updated_at FROM items WHERE id = 'by-id'")[0][0])
    deleted_by_file = dict(by_file, isDeleted=True, updatedAt=app.query(
        "SELECT updated_at FROM items WHERE id = 'by-file'")[0][0])
    run_table(app, [
        ("by item id: the primary file", detail, {"accountId": "u1", "itemOrFileId": "keep"},
         ("ok", {"item": keep, "primaryFile": f_primary,
                 "primaryFileAbsolutePath": os.path.join(files_dir, "f-primary.pdf")})),
        ("by file id: that very row", detail, {"accountId": "u1", "itemOrFileId": "f-other"},
         ("ok", {"item": keep, "primaryFile": f_other,
                 "primaryFileAbsolutePath": os.path.join(files_dir, "f-other.pdf")})),
        ("an item without files", detail, {"accountId": "u1", "itemOrFileId": "bare"},
         ("ok", {"item": bare, "primaryFile": None, "primaryFileAbsolutePath": None})),
        ("a deleted item", detail, {"accountId": "u1", "itemOrFileId": "by-id"},
         ("ok", {"item": deleted_by_id, "primaryFile": None, "primaryFileAbsolutePath": None})),
        ("a deleted item by its file", detail, {"accountId": "u1", "itemOrFileId": "f-del"},
         ("ok", {"item": deleted_by_file, "primaryFile": f_del,
                 "primaryFileAbsolutePath": os.path.join(files_dir, "f-del.pdf")})),
        ("unknown id", detail, {"accountId": "u1", "itemOrFileId": ""}, ("err", "local item detail not found")),
        ("another account's item", detail, {"accountId": "u1", "itemOrFileId": "u2-item"},
         ("err", "local item detail not found")),
        ("a file without its item", detail, {"accountId": "u1", "itemOrFileId": "f-orphan"},
         ("err", "local item not found for file")),
        ("never initialised", detail, {"accountId": "u9", "itemOrFileId": "x"},
         ("err", "account database is not initialized")),
    ])
    # ?1 and ?2 are taken, so SQLite's limit of 32,766 parameters leaves room for 32,764 ids.
    check("32,764 ids", app.call(mark, {"accountId": "u1", "itemOrFileIds": [f"n{k}" for k in range(32764)]}),
          ("ok", None))
    got = app.call(mark, {"accountId": "u1", "itemOrFileIds": [f"n{k}" for k in range(32765)]})
    check("32,765 ids: SQLite's message", (got[0], got[1][:49]),
          ("err", "variable number must be between ?1 and ?32766 in "))

    insert_files(app, [f_bad])
    check("a stored path leading out of the store is no path",
          app.call(detail, {"accountId": "u1", "itemOrFileId": "bare"}),
          ("ok", {"item": bare, "primaryFile": f_bad, "primaryFileAbsolutePath": None}))
    app.close()


# ---------------------------------------------------------------- managed PDF store commands

def scenario_managed_store():
    app = App()
    copy, locate = "copy_file_to_managed_store", "open_managed_pdf"
    src = os.path.join(app.root, "src")
    os.makedirs(os.path.join(src, "folder.pdf"))
    open(os.path.join(src, "empty.PDF"), "wb").close()
    open(os.path.join(src, "notes.txt"), "wb").close()
    os.mkfifo(os.path.join(src, "pipe.pdf"))
    stored = {"managedRelPath": EMPTY_SHA + ".pdf", "absolutePath": os.path.join(app.files_dir(), EMPTY_SHA + ".pdf"),
              "sha256": EMPTY_SHA, "fileSize": 0, "mimeType": "application/pdf", "alreadyExists": False}
    run_table(app, [
        ("missing source", copy, {"accountId": "u1", "sourcePath": os.path.join(src, "none.pdf")},
         ("err", "source file does not exist")),
        ("a folder", copy, {"accountId": "u1", "sourcePath": os.path.join(src, "folder.pdf")},
         ("err", "source path is not a file")),
        ("a FIFO", copy, {"accountId": "u1", "sourcePath": os.path.join(src, "pipe.pdf")},
         ("err", "source path is not a file")),
        ("not a pdf", copy, {"accountId": "u1", "sourcePath": os.path.join(src, "notes.txt")},
         ("err", "only pdf files are supported")),
        ("sourcePath missing", copy, {"accountId": "u1"}, missing(copy, "sourcePath")),
        ("stored without a database", copy, {"accountId": "u1", "sourcePath": os.path.join(src, "empty.PDF")},
         ("ok", stored)),
        ("stored again", copy, {"accountId": "u1", "sourcePath": os.path.join(src, "empty.PDF")},
         ("ok", dict(stored, alreadyExists=True))),
        ("locate without a database", locate, {"accountId": "u1", "itemId": "it"},
         ("err", "account database is not initialized")),
    ])
    check("the store holds one file", os.listdir(app.files_dir()), [EMPTY_SHA + ".pdf"])
    app.call("init_account_db", {"accountId": "u1"})
    app.call("upsert_local_libraries", {"accountId": "u1", "records": [library("lib")]})
    app.call("upsert_local_items", {"accountId": "u1", "records": [item("it"), item("bare")]})
    insert_files(app, [file_row("f", "it", rel=EMPTY_SHA + ".pdf"), file_row("g", "it", "attachment", "2030")])
    run_table(app, [
        ("no file rows", locate, {"accountId": "u1", "itemId": "bare"}, ("err", "managed pdf not found")),
        ("the primary file", locate, {"accountId": "u1", "itemId": "it"},
         ("ok", {"itemId": "it", "absolutePath": stored["absolutePath"], "managedRelPath": EMPTY_SHA + ".pdf"})),
    ])
    os.remove(stored["absolutePath"])
    check("file removed from disk", app.call(locate, {"accountId": "u1", "itemId": "it"}),
          ("err", "managed pdf file does not exist"))
    app.close()


def main():
    return tally.run("library", HEADLESS, (scenario_bootstrap, scenario_upserts, scenario_items_page,
                                            scenario_delete_and_detail, scenario_managed_store))


if __name__ == "__main__":
    sys.exit(main())
