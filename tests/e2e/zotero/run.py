"""Black-box suite of the Zotero commands, through tessarka-headless.

The program runs on a fresh application data folder with HOME pointing at a folder that holds a
Zotero library built by tests/fixtures/zotero/make_zotero_db.py, as Zotero keeps it in
HOME/Zotero. The page's own sequence is replayed: the probe, the account's initialisation, the
import with no database path, then the bootstrap status and the library page from the local
store. Rows, copies and the log file are then read from disk.
"""

import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from headless import Headless, Tally, build_dir  # noqa: E402

BUILD = build_dir(sys.argv)
REPO = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else ".")
HEADLESS = os.path.join(BUILD, "tessarka-headless")
NOT_FOUND = "未找到 Zotero 数据库，请确认 Zotero 已安装，或后续使用手动路径导入。"
UUID4 = re.compile(r"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")

tally = Tally()
check = tally.check


class App(Headless):
    """One run of tessarka-headless with its own HOME and data folder under `root`."""

    def __init__(self, root):
        self.root = root
        self.home = os.path.join(root, "home")
        env = dict(os.environ, HOME=self.home)
        env.pop("APPDATA", None)
        super().__init__(HEADLESS, os.path.join(root, "data"), env=env, quiet=True)


def import_args(**over):
    args = {"accountId": "u1", "targetLibraryId": "__root__", "targetLibraryName": "Zotero", "zoteroDbPath": None}
    args.update(over)
    return args


def scenario_import(root):
    fixtures = os.path.join(root, "fixtures")
    subprocess.run([sys.executable, os.path.join(REPO, "tests/fixtures/zotero/make_zotero_db.py"), "cases", fixtures],
                   check=True)
    zotero = os.path.join(root, "home", "Zotero")
    shutil.copytree(os.path.join(fixtures, "main"), zotero)
    db_path = os.path.join(zotero, "zotero.sqlite")

    app = App(root)
    kind, probe = app.call("probe_zotero_availability", body=[1, 2, 3])
    check("probe answers", kind, "ok")
    check("probe finds the database", (probe["hasDatabase"], probe["resolvedDbPath"], probe["isAvailable"]),
          (True, db_path, True))

    check("import before the account exists", app.call("import_zotero_sqlite", import_args()),
          ("err", "account database is not initialized"))
    check("init", app.call("init_account_db", {"accountId": "u1"})[0], "ok")

    kind, result = app.call("import_zotero_sqlite", import_args())
    check("import answers", kind, "ok")
    if kind != "ok":
        app.close()
        return
    check("import answer keys", list(result), ["jobId", "accountId", "targetLibraryId", "resolvedDbPath",
                                               "importedCount", "skippedCount", "failedCount"])
    check("job id", bool(UUID4.fullmatch(result["jobId"])), True)
    check("counts", (result["accountId"], result["targetLibraryId"], result["resolvedDbPath"],
                     result["importedCount"], result["skippedCount"], result["failedCount"]),
          ("u1", "__root__", db_path, 6, 2, 1))

    kind, status = app.call("get_local_bootstrap_status", {"accountId": "u1"})
    check("bootstrap", (kind, status["initialSyncCompleted"], status["libraryCount"], status["itemCount"]),
          ("ok", True, 1, 6))
    kind, page = app.call("get_local_items", {"accountId": "u1", "libraryId": "__root__", "page": 1, "pageSize": 100})
    check("items page", (kind, page["total"], len(page["items"]), len(page["files"])), ("ok", 6, 6, 5))
    check("items are Zotero's", sorted(i["id"] for i in page["items"]),
          ["zotero:1:AAAA1111", "zotero:1:BBBB2222", "zotero:1:IIII9999", "zotero:1:JJJJ2020",
           "zotero:1:KKKK2121", "zotero:1:LLLL3030"])

    kind, detail = app.call("get_local_item_detail", {"accountId": "u1", "itemOrFileId": "zotero:1:AAAA1111"})
    source = os.path.join(zotero, "storage", "ATTACH11", "first.pdf")
    with open(source, "rb") as f:
        source_bytes = f.read()
    sha = hashlib.sha256(source_bytes).hexdigest()
    check("detail file row", (kind, detail["primaryFile"]["id"], detail["primaryFile"]["originalSourcePath"]),
          ("ok", "zotero-file:zotero:1:AAAA1111:" + sha, source))
    with open(detail["primaryFileAbsolutePath"], "rb") as f:
        check("managed copy holds the PDF", f.read(), source_bytes)
    check("managed copies", len(os.listdir(os.path.join(app.data, "accounts", "u1", "files"))), 4)
    check("job row", app.query("SELECT id, status, imported_count, skipped_count, failed_count FROM zotero_import_jobs"),
          [(result["jobId"], "completed", 6, 2, 1)])

    # The page's second click: the same ids again, a new job row.
    kind, again = app.call("import_zotero_sqlite", import_args())
    check("second import", (kind, again["importedCount"], again["jobId"] != result["jobId"]), ("ok", 6, True))
    check("rows after the second import", app.query(
        "SELECT (SELECT COUNT(*) FROM items), (SELECT COUNT(*) FROM item_files), (SELECT COUNT(*) FROM zotero_import_jobs)"),
        [(6, 5, 2)])

    missing = os.path.join(root, "nowhere.sqlite")
    for name, args, want in [
        ("missing database path", import_args(zoteroDbPath=missing), ("err", NOT_FOUND)),
        ("empty account id", import_args(accountId=""), ("err", "accountId is required")),
        ("missing name", {"accountId": "u1", "targetLibraryId": "x"},
         ("err", "invalid args `targetLibraryName` for command `import_zotero_sqlite`: "
                 "command import_zotero_sqlite missing required key targetLibraryName")),
        ("path of the wrong type", import_args(zoteroDbPath=5),
         ("err", "invalid args `zoteroDbPath` for command `import_zotero_sqlite`: invalid type: integer `5`, "
                 "expected a string")),
    ]:
        check(name, app.call("import_zotero_sqlite", args), want)
    app.close()

    with open(os.path.join(app.data, "logs", "desktop-runtime.log"), encoding="utf-8") as f:
        log = f.read()
    check("log: completion line", re.search(
        r"^\[\d+\.\d{3}\] \[zotero-import\] completed job_id=" + result["jobId"] +
        r" imported_count=6 skipped_count=2 failed_count=1 persisted_item_files=5$", log, re.M) is not None, True)
    check("log: failed stage line", ("[zotero-import] stage_failed stage=resolve_zotero_db_path error=provided "
                                     "Zotero database path does not exist") in log, True)


def scenario_import_in_temp_folder():
    root = tempfile.mkdtemp(prefix="tsr-e2e-zotero-")
    try:
        scenario_import(root)
    finally:
        shutil.rmtree(root, ignore_errors=True)


scenario_import_in_temp_folder.__name__ = "scenario_import"


def main():
    return tally.run("zotero", HEADLESS, [scenario_import_in_temp_folder])


if __name__ == "__main__":
    sys.exit(main())
