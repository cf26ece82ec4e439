#!/usr/bin/env python3
"""How long a reply each real client shows whole: a measurement, not a test.

The preview hub runs under Wine with the real plug-in and one trigger per
size, each text lines of --line bytes with their CR LF (64) and a marker at
its start and its end. Each client asks for each size in main chat and in a private
message to the bot and the text it then shows is compared with the stored
one: eiskaltdcpp-daemon's main chat as its JSON-RPC returns it and its
private messages as it logs them; eiskaltdcpp-qt's main chat and private
message as its window shows them, copied out of the chat view with Ctrl+A,
Ctrl+C and read from the clipboard. Prints one line per client, place and
size: whole, cut (how much arrived) or nothing within the wait.

    wine-env python3 measure_reply_sizes.py --hub PreviewHub.exe --plugin Lumbrel.dll
        --trigtool trigtool.exe --work FOLDER [--clients daemon,qt] [--sizes 1024,65536]
        [--wait SECONDS] [--line BYTES] [--places main,private]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import (BOT, Failure, Hub, check, read_files, stop_process, wait_for, windows_path,  # noqa: E402
                         write_client_settings)
import eiskalt_e2e  # noqa: E402
import eiskalt_qt_menu_e2e  # noqa: E402

SIZES = [1024, 4096, 16384, 65536, 262144, 1048576, 4194304, 10 * 1000 * 1000]
LINE = 64  # bytes of each line of a reply, its CR LF included (--line)


def reply_text(size):
    """size bytes of plain ASCII: a start marker, lines of LINE - 2 characters
    with CR LF, an end marker; the markers name the size."""
    start = "BEGIN-%d\r\n" % size
    end = "\r\nEND-%d" % size
    body = []
    length = len(start) + len(end)
    number = 0
    while length + LINE <= size:
        line = ("line %07d " % number).ljust(LINE - 2, "abcdefghij"[number % 10]) + "\r\n"
        body.append(line)
        length += LINE
        number += 1
    body.append("x" * (size - length))
    return start + "".join(body) + end


def start_hub(args, work, sizes):
    hub_folder = os.path.join(work, "hub")
    trigger_folder = os.path.join(hub_folder, "Plugins", "Lumbrels")
    os.makedirs(trigger_folder)
    shutil.copy(args.plugin, os.path.join(hub_folder, "Plugins", "Lumbrel.dll"))
    for size in sizes:
        name = "r%d" % size
        with open(os.path.join(trigger_folder, name + ".txt"), "wb") as f:
            f.write(reply_text(size).encode("ascii"))
        result = subprocess.run(["wine", windows_path(args.trigtool), "write", name + ".trig", "--name", name,
                                 "--description", "a reply of %d bytes" % size, "--text-file", name + ".txt"],
                                cwd=trigger_folder, capture_output=True, timeout=120)
        os.remove(os.path.join(trigger_folder, name + ".txt"))
        check(result.returncode == 0, "trigtool write %s: %r" % (name, result.stdout + result.stderr))
    hub = Hub(windows_path(args.hub), hub_folder)
    match = hub.wait_for_log(r"listening on dchub://127\.0\.0\.1:(\d+)", 60)
    return hub, "dchub://127.0.0.1:%s" % match.group(1)


def judge(shown, size):
    """whole, cut (with what arrived) or nothing, for the text shown."""
    text = reply_text(size)
    if shown is None:
        return "nothing"
    normal = shown.replace("\r\n", "\n").replace("\r", "\n").replace("\u2029", "\n")
    wanted = text.replace("\r\n", "\n")
    if wanted in normal:
        return "whole"
    has_start = ("BEGIN-%d\n" % size) in normal
    has_end = normal.rstrip().endswith("END-%d" % size) or ("\nEND-%d" % size) in normal
    lines = len(re.findall(r"line \d{7} ", normal))
    return "cut (start %s, end %s, %d of %d lines)" % (
        "there" if has_start else "missing", "there" if has_end else "missing", lines, wanted.count("\n") - 1)


def measure_daemon(args, work, hub, hub_url, sizes):
    client = eiskalt_e2e.Daemon(os.path.join(work, "daemon"))
    results = []
    try:
        wait_for("the daemon's JSON-RPC", lambda: client.try_call("show.version"), 30)
        client.call("hub.add", huburl=hub_url, enc="CP1252")
        hub.wait_for_log(r"login: %s \(client \d+\)" % eiskalt_e2e.NICK, 30)
        wait_for("the bot in the daemon's user list",
                 lambda: BOT in str(client.try_call("hub.getusers", huburl=hub_url) or ""), 30)
        for size in sizes:
            marker = "BEGIN-%d" % size
            asked = time.monotonic()
            client.call("hub.say", huburl=hub_url, message="!r%d" % size)
            line = wait_for("main chat", lambda: next((l for l in client.fetch_chat(hub_url) if marker in l), None),
                            args.wait, fail=False)
            # The end of a long reply may come in a later fetch of its line: wait for it a moment.
            if line is not None and ("END-%d" % size) not in line:
                time.sleep(2)
                line = next((l for l in client.fetch_chat(hub_url) if marker in l), line)
            results.append(("eiskaltdcpp-daemon", "main chat", size,
                            "%s (%.0f s)" % (judge(line, size), time.monotonic() - asked)))
            print(*results[-1], flush=True)

            asked = time.monotonic()
            client.call("hub.pm", huburl=hub_url, nick=BOT, message="!r%d" % size)

            def logged():
                for data in client.logs("PM/**/*.log").values():
                    text = data.decode("cp1252", "replace")
                    if marker in text and ("END-%d" % size) in text:
                        return text
                return None
            shown = wait_for("the private message", logged, args.wait, fail=False)
            if shown is None:
                shown = next((d.decode("cp1252", "replace") for d in client.logs("PM/**/*.log").values()
                              if marker.encode() in d), None)
            results.append(("eiskaltdcpp-daemon", "private message", size,
                            "%s (%.0f s)" % (judge(shown, size), time.monotonic() - asked)))
            print(*results[-1], flush=True)
    finally:
        client.stop()
    return results


class QtClient:
    """eiskaltdcpp-qt on an X display of its own, its views read through the clipboard."""

    def __init__(self, work, hub_url):
        self.work = work
        self.pm_open = False
        self.display, self.display_name = eiskalt_qt_menu_e2e.start_display(work)
        home = os.path.join(work, "home")
        config = os.path.join(home, ".config")
        write_client_settings(os.path.join(config, "eiskaltdc++"), eiskalt_qt_menu_e2e.NICK)
        runtime = os.path.join(work, "runtime")
        os.makedirs(runtime, mode=0o700)
        temporary = os.path.join(work, "tmp")
        os.makedirs(temporary)
        data = os.path.join(home, ".local", "share")
        self.logs = os.path.join(data, "eiskaltdc++", "Logs")
        environment = dict(os.environ, DISPLAY=self.display_name, HOME=home, XDG_CONFIG_HOME=config,
                           XDG_DATA_HOME=data, XDG_RUNTIME_DIR=runtime, TMPDIR=temporary)
        self.output = open(os.path.join(work, "client-output.txt"), "wb")
        self.process = subprocess.Popen(["eiskaltdcpp-qt", hub_url], env=environment, stdin=subprocess.DEVNULL,
                                        stdout=self.output, stderr=subprocess.STDOUT)

    def xdotool(self, *arguments):
        return eiskalt_qt_menu_e2e.xdotool(self.display_name, *arguments)

    def screenshot(self, name):
        eiskalt_qt_menu_e2e.screenshot(self.display_name, os.path.join(self.work, name + ".png"))

    def clipboard(self, timeout):
        """The clipboard's text as another program reads it; None when the owner does not answer in time."""
        try:
            result = subprocess.run([sys.executable, os.path.abspath(__file__), "--read-clipboard"],
                                    env=dict(os.environ, DISPLAY=self.display_name), capture_output=True,
                                    timeout=timeout)
        except subprocess.TimeoutExpired:
            return None
        if result.returncode != 0:
            return None
        return result.stdout.decode("utf-8", "replace")

    def copy_view(self, x, y, timeout):
        """Clicks into the view at x, y of the screen, selects all, copies; what the clipboard then holds."""
        self.xdotool("mousemove", str(x), str(y), "click", "1")
        time.sleep(0.3)
        self.xdotool("key", "ctrl+a", "ctrl+c")
        time.sleep(0.5)
        return self.clipboard(timeout)

    def stop(self):
        stop_process(self.process)
        self.output.close()
        stop_process(self.display)


# Places on the client's screen at 1280 x 1000 (its first-start layout).
HUB_ENTRY = (105, 113)       # the hub in the side list
HUB_INPUT = (522, 930)
HUB_VIEW = (538, 491)
BOT_IN_USERS = (848, 101)    # the bot in the hub's user list
PRIVATE_MESSAGE_ITEM = (928, 138)  # its context menu's "Private Message"
BOT_ENTRY = (78, 155)        # the bot's private messages in the side list, once open
PM_INPUT = (752, 928)
PM_VIEW = (773, 491)


def click(client, place, button="1"):
    client.xdotool("mousemove", str(place[0]), str(place[1]), "click", button)
    time.sleep(0.5)


def shown_whole(args, client, view, size, arrived):
    """Waits for the reply to arrive (arrived() true), then for the view to show it
    whole; the verdict and the seconds it took from the question."""
    asked = time.monotonic()
    if not wait_for("the reply in the client's log", arrived, args.wait, fail=False):
        return "nothing arrived", time.monotonic() - asked
    verdict = "nothing"
    while time.monotonic() - asked < args.wait:
        copied = client.copy_view(view[0], view[1], max(1, args.wait - (time.monotonic() - asked)))
        verdict = judge(copied, size) if copied is not None else "the window did not answer"
        if verdict == "whole":
            break
        time.sleep(1)
    if verdict != "whole":
        client.screenshot("not-whole-%d-%d" % (size, view[0]))
    return verdict, time.monotonic() - asked


def measure_qt_size(args, client, hub, size):
    ended = ("END-%d" % size).encode()
    results = []

    def in_log(pattern):
        return lambda: any(ended in b for b in read_files(os.path.join(client.logs, pattern)).values())

    if "main" in args.places:
        click(client, HUB_ENTRY)
        click(client, HUB_INPUT)
        client.xdotool("type", "!r%d" % size)
        client.xdotool("key", "Return")
        verdict, took = shown_whole(args, client, HUB_VIEW, size, in_log("CHAT/**/*.log"))
        results.append(("eiskaltdcpp-qt", "main chat", size, "%s (%.0f s)" % (verdict, took)))
        print(*results[-1], flush=True)
    if "private" not in args.places:
        return results

    if not client.pm_open:
        click(client, BOT_IN_USERS, "3")
        click(client, PRIVATE_MESSAGE_ITEM)
        client.pm_open = True
    else:
        click(client, BOT_ENTRY)
    click(client, PM_INPUT)
    client.xdotool("type", "!r%d" % size)
    client.xdotool("key", "Return")
    verdict, took = shown_whole(args, client, PM_VIEW, size, in_log("PM/**/*.log"))
    results.append(("eiskaltdcpp-qt", "private message", size, "%s (%.0f s)" % (verdict, took)))
    print(*results[-1], flush=True)
    return results


def read_clipboard():
    """Writes the X clipboard's text (UTF8_STRING) to standard output, also a
    large one, which its owner hands over in pieces (INCR); 1 when there is none."""
    import ctypes
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XCreateSimpleWindow.restype = ctypes.c_ulong
    x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 4 + [ctypes.c_uint] + \
        [ctypes.c_ulong] * 2
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x.XConvertSelection.argtypes = [ctypes.c_void_p] + [ctypes.c_ulong] * 5
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XPending.argtypes = [ctypes.c_void_p]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                     ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                     ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                     ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    x.XFree.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    if not display:
        return 1
    window = x.XCreateSimpleWindow(display, x.XDefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)
    property_change_mask = 1 << 22
    x.XSelectInput(display, window, property_change_mask)
    clipboard, utf8, incr = (x.XInternAtom(display, name, 0) for name in (b"CLIPBOARD", b"UTF8_STRING", b"INCR"))
    target = x.XInternAtom(display, b"MEASURE_REPLY_SIZES", 0)
    x.XConvertSelection(display, clipboard, utf8, target, window, 0)
    x.XFlush(display)
    event = (ctypes.c_ulong * 24)()  # an XEvent; the fields read are longs after the int type

    def next_event():
        while not x.XPending(display):
            time.sleep(0.005)
        x.XNextEvent(display, event)
        return ctypes.cast(event, ctypes.POINTER(ctypes.c_int))[0]

    def take_property():
        kind, form, count, after, data = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong(), \
            ctypes.c_void_p()
        x.XGetWindowProperty(display, window, target, 0, 1 << 28, 1, 0, ctypes.byref(kind), ctypes.byref(form),
                             ctypes.byref(count), ctypes.byref(after), ctypes.byref(data))
        size = count.value * (form.value // 8 if form.value != 32 else ctypes.sizeof(ctypes.c_long))
        chunk = ctypes.string_at(data, size) if data.value else b""
        if data.value:
            x.XFree(data)
        return kind.value, chunk

    selection_notify, property_notify = 31, 28
    while next_event() != selection_notify:
        pass
    if event[7] == 0:  # XSelectionEvent's property: none, no text to give
        return 1
    kind, text = take_property()
    if kind == incr:
        text = b""
        while True:
            if next_event() != property_notify or event[5] != target or ctypes.cast(
                    ctypes.byref(event, 7 * 8), ctypes.POINTER(ctypes.c_int))[0] != 0:
                continue  # not a new piece of ours
            _, chunk = take_property()
            if not chunk:
                break
            text += chunk
    sys.stdout.buffer.write(text)
    return 0


def main():
    global LINE
    if sys.argv[1:] == ["--read-clipboard"]:
        return read_clipboard()
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--hub", required=True)
    parser.add_argument("--plugin", required=True)
    parser.add_argument("--trigtool", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--clients", default="daemon,qt")
    parser.add_argument("--sizes", default=",".join(str(s) for s in SIZES))
    parser.add_argument("--wait", type=float, default=30)
    parser.add_argument("--places", default="main,private", help="qt: main chat, private message or both")
    parser.add_argument("--line", type=int, default=64, help="bytes of each line with its CR LF")
    args = parser.parse_args()
    sizes = [int(s) for s in args.sizes.split(",")]
    LINE = args.line
    os.makedirs(args.work, exist_ok=True)
    work = tempfile.mkdtemp(prefix="sizes-", dir=args.work)
    hub, hub_url = start_hub(args, work, sizes)
    results = []
    try:
        if "daemon" in args.clients.split(","):
            results += measure_daemon(args, work, hub, hub_url, sizes)
        if "qt" in args.clients.split(","):
            results += measure_qt(args, work, hub, hub_url, sizes)
    except Failure as failure:
        print("FAILED: %s (files kept in %s)" % (failure, work))
        return 1
    finally:
        hub.stop()
        with open(os.path.join(work, "hub-log.txt"), "w") as f:
            f.write(hub.log())
    print("---- results, lines of %d bytes (files in %s) ----" % (LINE, work))
    for client, place, size, verdict in results:
        print("%-20s %-16s %10d  %s" % (client, place, size, verdict))
    return 0


def measure_qt(args, work, hub, hub_url, sizes):
    folder = os.path.join(work, "qt")
    os.makedirs(folder)
    client = QtClient(folder, hub_url)
    results = []
    try:
        hub.wait_for_log(r"login: %s \(client \d+\)" % eiskalt_qt_menu_e2e.NICK, 60)
        wait_for("the client's window", lambda: eiskalt_qt_menu_e2e.visible_windows(client.display_name, "EiskaltDC"),
                 20)
        time.sleep(3)
        client.screenshot("start")
        window = eiskalt_qt_menu_e2e.visible_windows(client.display_name, "EiskaltDC")[0]
        # Its whole screen: the places below are those of this layout.
        client.xdotool("windowsize", window, "1280", "1000")
        time.sleep(2)
        for size in sizes:
            results += measure_qt_size(args, client, hub, size)
    finally:
        client.stop()
    return results


if __name__ == "__main__":
    sys.exit(main())
