#!/usr/bin/env python3
"""Triggers taken as they change, with a real DC client logged in: eiskaltdcpp-daemon.

While the client stays logged in, a trigger is written into the hub's trigger
folder by trigtool, rewritten, then deleted. After each change the hub's log
tells what changed, the client's menu is sent anew ($UserCommand 255 1, then
the entries) and the reply is the new one; once deleted, !cafe is an
ordinary chat line again; a text file written beside the triggers reloads
nothing. Prints how long each change took from the end of
the write to the client's seeing the new reply. Every wait is bounded; every
process started here is stopped by its pid.
"""

import os
import re
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source folder
from e2e_support import BOT, HUB_ENCODING, check, main, start_hub, stop_hub, wait_for, windows_path
from eiskalt_e2e import CLIENT_ENCODING, NICK, Daemon


def write_trigger(args, folder, name, description, title, text):
    body = os.path.join(folder, "..", name + ".body")
    with open(body, "wb") as f:
        f.write(text.encode(HUB_ENCODING))
    result = subprocess.run(["wine", windows_path(args.trigtool), "write", name + ".trig", "--name", name,
                             "--description", description, "--title", title, "--text-file", windows_path(body)],
                            cwd=folder, capture_output=True, timeout=60)
    os.remove(body)
    check(result.returncode == 0, "trigtool failed for %s: %r" % (name, result.stdout + result.stderr))


def reply_seen(client, hub_url, text, since):
    return next((l for l in client.fetch_chat(hub_url)[since:] if ("<%s> %s" % (BOT, text)) in l), None)


def ask_until_answered(client, hub_url, command, text, timeout):
    """Sends command every half second until the bot's text comes back; the seconds it took."""
    started = time.monotonic()
    since = len(client.fetch_chat(hub_url))
    deadline = started + timeout
    while True:
        check(client.call("hub.say", huburl=hub_url, message=command) == 0, "hub.say refused %r" % command)
        wait_until = min(time.monotonic() + 0.5, deadline)
        while time.monotonic() < wait_until:
            if reply_seen(client, hub_url, text, since):
                return time.monotonic() - started
            time.sleep(0.05)
        check(time.monotonic() < deadline, "no %r for %s within %gs" % (text, command, timeout))


def menu_messages(client):
    debug = b"".join(client.logs("CmdDebug*.log").values()).decode("utf-8", "replace")
    return re.findall(r"\$UserCommand [^\r\n]*", debug)


def reloads(hub):
    return len(re.findall(r"reloaded in \d+ ms", hub.log()))


def change(hub, client, what, act, log_line):
    """Does act(); waits for one reload more whose log holds log_line; returns when the write ended."""
    before = reloads(hub)
    menus_before = len(menu_messages(client))
    act()
    written = time.monotonic()
    wait_for("the reload after %s" % what, lambda: reloads(hub) > before, 30)
    check(log_line in hub.log(), "the reload's log lacks %r" % log_line)
    wait_for("the menu sent anew after %s" % what,
             lambda: "$UserCommand 255 1" in menu_messages(client)[menus_before:], 20)
    return written


def run(args, work):
    hub, hub_url = start_hub(args, work)
    folder = os.path.join(work, "hub", "Plugins", "Lumbrels")
    client = None
    passed = False
    try:
        client = Daemon(work)
        wait_for("the client's JSON-RPC", lambda: client.try_call("show.version"), 30)
        client.call("hub.add", huburl=hub_url, enc=CLIENT_ENCODING)
        hub.wait_for_log(r"login: %s \(client \d+\)" % NICK, 30)
        hub.wait_for_log(r"watching \.\\Plugins\\Lumbrels\\: a change there reloads the plug-in", 1)
        ask_until_answered(client, hub_url, "!rules", "Be nice.", 20)

        # Written: added, in the menu, answering.
        written = change(hub, client, "the write", lambda: write_trigger(
            args, folder, "cafe", "Coffee times", "Cafe", "Coffee from eight."), "  added: cafe.trig (!cafe)")
        took = ask_until_answered(client, hub_url, "!cafe", "Coffee from eight.", 20)
        print("written: !cafe answered %.2f s after the write ended (%.2f s after the reload)" %
              (time.monotonic() - written, took))
        entries = menu_messages(client)
        cleared = len(entries) - 1 - entries[::-1].index("$UserCommand 255 1")
        check(any("!cafe&#124;" in e for e in entries[cleared:]), "no menu entry for cafe after the clear: %r" %
              entries[cleared:])

        # Rewritten: the new text at once.
        written = change(hub, client, "the rewrite", lambda: write_trigger(
            args, folder, "cafe", "Coffee times", "Cafe", "Coffee from nine."), "  changed: cafe.trig (!cafe)")
        ask_until_answered(client, hub_url, "!cafe", "Coffee from nine.", 20)
        print("rewritten: the new text %.2f s after the write ended" % (time.monotonic() - written))

        # Deleted: gone from the menu, the help list and the commands.
        written = change(hub, client, "the delete", lambda: os.remove(os.path.join(folder, "cafe.trig")),
                         "  removed: cafe.trig (!cafe)")
        entries = menu_messages(client)
        cleared = len(entries) - 1 - entries[::-1].index("$UserCommand 255 1")
        check(not any("!cafe&#124;" in e for e in entries[cleared:]), "cafe still in the menu: %r" % entries[cleared:])
        since = len(client.fetch_chat(hub_url))
        check(client.call("hub.say", huburl=hub_url, message="!cafe") == 0, "hub.say refused")
        wait_for("!cafe as an ordinary chat line",
                 lambda: any(l.rstrip().endswith("<%s> !cafe" % NICK) for l in client.fetch_chat(hub_url)[since:]), 20)
        check(not reply_seen(client, hub_url, "Coffee", since), "!cafe still answered after the delete")
        print("deleted: !cafe is a chat line %.2f s after the delete" % (time.monotonic() - written))
        check(client.call("hub.say", huburl=hub_url, message="!help") == 0, "hub.say refused")
        line = wait_for("the help list", lambda: next((l for l in client.fetch_chat(hub_url)[since:]
                                                        if "Commands:" in l), None), 20)
        check("!cafe" not in line and "!rules" in line, "the help list after the delete: %r" % line)

        # A file beside the triggers that is none is no reason to reload.
        before = reloads(hub)
        with open(os.path.join(folder, "notes.txt"), "w") as f:
            f.write("to do: a trigger for the opening hours\n")
        time.sleep(3)
        check(reloads(hub) == before, "notes.txt reloaded the plug-in")
        passed = True
    finally:
        if client is not None:
            client.stop()
        stop_hub(hub, passed)


if __name__ == "__main__":
    sys.exit(main(__doc__.splitlines()[0], ("wine", "eiskaltdcpp-daemon", "localedef"), run))
