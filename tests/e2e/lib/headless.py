"""Shared client of the Python black-box suites: tessarka-headless driven over JSON lines.

    from headless import Headless, Tally, build_dir
    tally = Tally()
    app = Headless(HEADLESS, data_dir)
    tally.check("init", app.call("init_account_db", {"accountId": "u1"})[0], "ok")
    sys.exit(tally.run("library", HEADLESS, [scenario_a, scenario_b]))

A call is one request line {"label": "app", "origin": "own", "command": ..., "args"|"bytes": ...};
the answer is the next line that is not an event line.
"""

import json
import os
import sqlite3
import subprocess
import sys


def build_dir(argv, index=1):
    """The native build folder given on the command line (default "build"), made absolute."""
    return os.path.abspath(argv[index] if len(argv) > index else "build")


class Tally:
    """Counts the checks of one suite and prints its closing "<name>: N passed, N failed" line."""

    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, name, got, want):
        if got == want:
            self.passed += 1
        else:
            self.failed += 1
            print(f"FAIL {name}\n  got:  {got!r}\n  want: {want!r}")

    def run(self, suite, headless, scenarios):
        """Runs each scenario; one that cannot go on counts as one failure. The exit status."""
        if not os.access(headless, os.X_OK):
            print(f"{suite}: {headless} is missing")
            print(f"{suite}: 0 passed, 1 failed")
            return 1
        for scenario in scenarios:
            try:
                scenario()
            except Exception as e:  # noqa: BLE001 - any fault of a scenario is reported, not raised
                self.failed += 1
                print(f"FAIL {scenario.__name__}: {e!r}")
        print(f"{suite}: {self.passed} passed, {self.failed} failed")
        return 0 if self.failed == 0 else 1


class Headless:
    """One run of tessarka-headless on the data folder `data`."""

    def __init__(self, headless, data, env=None, quiet=False):
        self.data = data
        self.proc = subprocess.Popen([headless, "--data-dir", data], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL if quiet else None, text=True,
                                     encoding="utf-8", env=env)

    def raw(self, command, args=None, body=None):
        """The answer line of one call, as text (event lines are skipped)."""
        request = {"label": "app", "origin": "own", "command": command}
        if body is not None:
            request["bytes"] = body
        else:
            request["args"] = {} if args is None else args
        self.proc.stdin.write(json.dumps(request) + "\n")
        self.proc.stdin.flush()
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("tessarka-headless ended early")
            if not line.startswith('{"event"'):
                return line.rstrip("\n")

    def call(self, command, args=None, **kw):
        """("ok", value) or ("err", text)."""
        answer = json.loads(self.raw(command, args, **kw))
        return ("ok", answer["ok"]) if "ok" in answer else ("err", answer["err"])

    def db(self, account="u1"):
        """The account database, in autocommit mode (as another writer beside the program)."""
        conn = sqlite3.connect(os.path.join(self.data, "accounts", account, "db", "tessarka.db"))
        conn.isolation_level = None
        return conn

    def sql(self, script, account="u1"):
        conn = self.db(account)
        conn.executescript(script)
        conn.close()

    def query(self, sql, account="u1"):
        conn = self.db(account)
        rows = conn.execute(sql).fetchall()
        conn.close()
        return rows

    def close(self, timeout=60):
        self.proc.stdin.close()
        self.proc.wait(timeout=timeout)


if __name__ == "__main__":
    sys.exit("headless.py is a module of the Python suites, not a suite")
