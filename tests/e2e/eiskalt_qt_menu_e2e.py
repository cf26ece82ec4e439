#!/usr/bin/env python3
"""A trigger's menu entry chosen in a real client's window: eiskaltdcpp-qt under an X display of its own.

The preview hub runs under Wine with the real plug-in and example
triggers; eiskaltdcpp-qt connects over 127.0.0.1. The test opens the hub's
context menu in the client's hub list, goes to "Hub Menu" (where the client
lists the hub's user commands) and chooses entries the way a user would,
with the keyboard: the entry of the title with "|" and "$" and the rules
entry. Each must make the client send its command (the hub logs it fire) and
the bot's reply must reach the client's main chat. Every wait is bounded;
every process started here is stopped by its pid.
"""

import os
import re
import subprocess
import sys
import time

from e2e_support import (BOT, HUB_ENCODING, TRIGGERS, check, main, read_files, start_hub, stop_hub, stop_process,
                         wait_for, write_client_settings)

NICK = "qtuser"
# Where this client version, in its first-start layout (window at 0,0 on a
# bare X server), shows the connected hub in its side list; the hub's
# context menu then holds: Reconnect, Show widget, Add to Favorites, Copy,
# Hub Menu, Close.
HUB_ITEM = (120, 113)
DOWNS_TO_HUB_MENU = 5


def start_display(work):
    """An X server of our own: the test moves the pointer and types, which
    must not reach the windows of other tests. (process, DISPLAY)."""
    read_end, write_end = os.pipe()
    log = open(os.path.join(work, "xvfb.txt"), "wb")
    process = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                               pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=log, stderr=log)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 20
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    log.close()
    if not number.strip():
        stop_process(process)
        check(False, "Xvfb did not start")
    return process, ":" + number.decode().strip()


def xdotool(display, *arguments):
    result = subprocess.run(["xdotool", *arguments], env=dict(os.environ, DISPLAY=display),
                            capture_output=True, timeout=30)
    check(result.returncode == 0, "xdotool %s: %r" % (" ".join(arguments), result.stderr))
    return result.stdout.decode()


def visible_windows(display, name):
    """Ids of the visible windows whose name holds name; none yet is no error."""
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                            env=dict(os.environ, DISPLAY=display), capture_output=True, timeout=30)
    return result.stdout.decode().split()


def screenshot(display, path):
    subprocess.run(["import", "-display", display, "-window", "root", path], capture_output=True, timeout=30)


def choose_menu_entry(display, window, position):
    """Opens the hub's context menu, goes into "Hub Menu" and takes its
    entry at position (0 for the first)."""
    xdotool(display, "mousemove", "--window", window, str(HUB_ITEM[0]), str(HUB_ITEM[1]), "click", "3")
    time.sleep(0.8)
    xdotool(display, "key", *(["Down"] * DOWNS_TO_HUB_MENU), "Right")
    time.sleep(0.5)
    xdotool(display, "key", *(["Down"] * position), "Return")


def run(args, work):
    hub, hub_url = start_hub(args, work)
    print("hub up at %s" % hub_url)
    display = client = None
    passed = False
    try:
        display, display_name = start_display(work)
        home = os.path.join(work, "home")
        config = os.path.join(home, ".config")
        write_client_settings(os.path.join(config, "eiskaltdc++"), NICK)
        runtime = os.path.join(work, "runtime")
        os.makedirs(runtime, mode=0o700)
        # The client is single-instance through a shared-memory key in its
        # temporary folder: with the machine's /tmp, a client already running
        # there (another test run's) takes our hub address and this one exits.
        temporary = os.path.join(work, "tmp")
        os.makedirs(temporary)
        data = os.path.join(home, ".local", "share")
        logs = os.path.join(data, "eiskaltdc++", "Logs")
        environment = dict(os.environ, DISPLAY=display_name, HOME=home, XDG_CONFIG_HOME=config,
                           XDG_DATA_HOME=data, XDG_RUNTIME_DIR=runtime, TMPDIR=temporary)
        output = open(os.path.join(work, "client-output.txt"), "wb")
        client = subprocess.Popen(["eiskaltdcpp-qt", hub_url], env=environment, stdin=subprocess.DEVNULL,
                                  stdout=output, stderr=subprocess.STDOUT)
        output.close()

        hub.wait_for_log(r"login: %s \(client \d+\)" % NICK, 60)
        titled = [t for t in TRIGGERS if t[2]]
        wait_for("the menu entries in the client", lambda: sum(
            b.count(b"$UserCommand 1 1 ") for b in read_files(os.path.join(logs, "CmdDebug*.log")).values())
            >= len(titled), 20)
        window = wait_for("the client's window", lambda: visible_windows(display_name, "EiskaltDC"), 20)[0]
        time.sleep(1)  # the hub list shows the hub a moment after it connected

        # The hub list's menu shows the entries in the order the hub sent them.
        order = [line.split("  menu entry ", 1)[1] for line in hub.log().splitlines() if "  menu entry " in line]
        for name in ("price", "rules"):
            title = next(t[2] for t in titled if t[0] == name)
            position = next(i for i, text in enumerate(order) if text.endswith(" sends !%s" % name))
            fired = r"%s ran !%s in main chat: command \d+" % (NICK, name)
            # A busy machine can be slow to open a menu: after a miss, close what is open and try again.
            for attempt in range(3):
                choose_menu_entry(display_name, window, position)
                if wait_for("!%s to fire" % name, lambda: re.search(fired, hub.log()) or None, 6, fail=False):
                    break
                screenshot(display_name, os.path.join(work, "menu-%s-%d.png" % (name, attempt)))
                xdotool(display_name, "key", "Escape", "Escape", "Escape")
            hub.wait_for_log(fired, 1)
            body = next(t[3] for t in TRIGGERS if t[0] == name)
            wait_for("the reply to !%s in the client's main chat log" % name, lambda: any(
                ("<%s> " % BOT).encode() + body in b
                for b in read_files(os.path.join(logs, "CHAT", "**", "*.log")).values()), 10)
            print("chose the menu entry %r: the bot's reply %r is in the client's main chat" %
                  (title, body.decode(HUB_ENCODING)))
        ran = re.findall(r"%s ran !(\w+)" % NICK, hub.log())
        check(ran == ["price", "rules"], "commands run from the menu: %r" % ran)
        passed = True
    finally:
        if client is not None:
            stop_process(client)
        if display is not None:
            stop_process(display)
        stop_hub(hub, passed)


if __name__ == "__main__":
    sys.exit(main(__doc__.splitlines()[0], ("wine", "eiskaltdcpp-qt", "Xvfb", "xdotool"), run))
