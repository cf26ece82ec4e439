#!/usr/bin/env python3
"""How long a changed trigger takes to answer: a measurement, not a test.

The preview hub runs under Wine with the real plug-in and --triggers
triggers (written here in the trigger file's layout) and eiskaltdcpp-daemon
logged in. Each run writes one trigger more (or a new text into it), then
asks for it every 50 ms until the client shows the new reply, and prints the
seconds from the end of the write to that reply, with the hub's own log of
the reload (its duration, the plug-in's and check's parts).

    wine-env python3 measure_reload_time.py --hub PreviewHub.exe --plugin Lumbrel.dll
        --trigtool trigtool.exe --work FOLDER [--triggers 10000] [--runs 3]
"""

import argparse
import os
import re
import shutil
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import BOT, HUB_ENCODING, Failure, Hub, check, wait_for, windows_path  # noqa: E402
from eiskalt_e2e import CLIENT_ENCODING, NICK, Daemon  # noqa: E402


def trigger_bytes(name, description, title, text):
    field = lambda value: value.encode(HUB_ENCODING).ljust(256, b"\0")  # noqa: E731
    return field(name) + field(description) + field(title) + text.encode(HUB_ENCODING)


def write_file(path, data):
    with open(path, "wb") as f:
        f.write(data)


def measure(args, work):
    hub_folder = os.path.join(work, "hub")
    folder = os.path.join(hub_folder, "Plugins", "Lumbrels")
    os.makedirs(folder)
    shutil.copy(args.plugin, os.path.join(hub_folder, "Plugins", "Lumbrel.dll"))
    for number in range(args.triggers):
        name = "t%05d" % number
        write_file(os.path.join(folder, name + ".trig"),
                   trigger_bytes(name, "Trigger %d" % number, "Menu %d" % number, "Text of trigger %d." % number))
    hub = Hub(windows_path(args.hub), hub_folder)
    client = None
    try:
        match = hub.wait_for_log(r"listening on dchub://127\.0\.0\.1:(\d+)", 600)
        hub_url = "dchub://127.0.0.1:%s" % match.group(1)
        client = Daemon(work)
        wait_for("the client's JSON-RPC", lambda: client.try_call("show.version"), 30)
        client.call("hub.add", huburl=hub_url, enc=CLIENT_ENCODING)
        hub.wait_for_log(r"login: %s \(client \d+\)" % NICK, 60)
        print("%d triggers, client logged in" % args.triggers)
        for run in range(1, args.runs + 1):
            text = "Coffee, run %d." % run
            reloads = len(re.findall(r"reloaded in", hub.log()))
            since = len(client.fetch_chat(hub_url))
            write_file(os.path.join(folder, "cafe.trig"), trigger_bytes("cafe", "Coffee", "Cafe", text))
            written = time.monotonic()
            while True:
                client.call("hub.say", huburl=hub_url, message="!cafe")
                if any(("<%s> %s" % (BOT, text)) in line for line in client.fetch_chat(hub_url)[since:]):
                    break
                check(time.monotonic() - written < 120, "no new reply within 120 s")
                time.sleep(0.05)
            took = time.monotonic() - written
            wait_for("the reload's log", lambda: len(re.findall(r"reloaded in", hub.log())) > reloads, 10)
            logged = re.findall(r"reloaded in [^\n]*", hub.log())[-1]
            print("run %d: the new reply %.2f s after the write ended; hub: %s" % (run, took, logged))
            time.sleep(1.5)
    finally:
        if client is not None:
            client.stop()
        hub.stop()
    if args.show_log:
        print("---- the last reload's log ----")
        lines = hub.log().splitlines()
        start = max(i for i, line in enumerate(lines) if "changed: reloading the plug-in" in line)
        end = next(i for i in range(start, len(lines)) if "reloaded in" in lines[i])
        print("\n".join(lines[start:end + 1]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--hub", required=True)
    parser.add_argument("--plugin", required=True)
    parser.add_argument("--trigtool", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--triggers", type=int, default=10000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--show-log", action="store_true", help="print the last reload's lines of the hub's log")
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    work = tempfile.mkdtemp(prefix="reload-", dir=args.work)
    try:
        measure(args, work)
    except Failure as failure:
        print("FAILED: %s (files kept in %s)" % (failure, work))
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
