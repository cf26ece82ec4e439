#!/usr/bin/env python3
"""End to end with a real DC client.

The development hub runs under Wine with the real Lumbrel.dll in its
Plugins folder and example triggers written by trigtool; eiskaltdcpp-daemon
connects to it over 127.0.0.1 and is driven through its JSON-RPC. Checks:
!rules in main chat and in a PM to the bot, the $UserCommand of each titled
trigger (one well-formed entry each, also for a title with "|" and "$"),
!help, and a text with CR LF and 8-bit characters arriving as stored.

Every wait is bounded; every process started here is stopped by its pid.
"""

import argparse
import glob
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

NICK = "e2euser"
BOT = "Bot"
# The hub's texts are in the system's ANSI code page (Western here). This
# client decodes a hub's text with its own locale's character set whatever
# hub.add's "enc" says, so it runs in a CP1252 locale made for the test.
HUB_ENCODING = "cp1252"
CLIENT_ENCODING = "CP1252"
CLIENT_LOCALE = "en_US.CP1252"

TRIGGERS = [
    # name, description, title, body (bytes as stored)
    ("rules", "Shows the hub rules", "Hub rules", b"Be nice. Share what you can. No spam."),
    ("info", "Caf\xe9 and cr\xe8me: where to find help", "Info",
     b"Caf\xe9 \xabcr\xe8me br\xfbl\xe9e\xbb \x96 help at the desk\r\nSecond line: 25\xb0C, 5\x80"),
    ("motd", "Message of the day", "", b"Welcome to the development hub."),
    ("price", "What things cost", "Prices | in $", b"Everything here is free."),
]


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wait_for(what, probe, timeout, interval=0.2):
    """probe() until it returns something true; that value, or Failure after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out after %gs waiting for %s" % (timeout, what))
        time.sleep(interval)


class Hub:
    """The development hub under Wine, its log read as it comes."""

    def __init__(self, hub_exe, folder):
        self.lines = []
        self.lock = threading.Lock()
        self.process = subprocess.Popen(
            ["wine", hub_exe, "--port", "0", "--bot", BOT],
            cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for raw in self.process.stdout:
            with self.lock:
                self.lines.append(raw.decode(HUB_ENCODING, "replace").rstrip("\r\n"))

    def log(self):
        with self.lock:
            return "\n".join(self.lines)

    def wait_for_log(self, pattern, timeout):
        return wait_for("hub log /%s/" % pattern, lambda: re.search(pattern, self.log()), timeout)

    def stop(self, timeout=20):
        """Ends its input (the hub's own way to stop); its exit code, or None if it had to be killed."""
        if self.process.poll() is None:
            try:
                self.process.stdin.close()
                return self.process.wait(timeout)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(5)
                return None
        return self.process.returncode


class Client:
    """eiskaltdcpp-daemon with its own config and data folders."""

    def __init__(self, folder):
        self.config = os.path.join(folder, "config") + "/"
        self.data = os.path.join(folder, "data") + "/"
        os.makedirs(self.config)
        os.makedirs(self.data)
        # Without these settings it would listen on every address.
        settings = {
            "Nick": ("string", NICK),
            "IncomingConnections": ("int", "3"),
            "BindAddress": ("string", "127.0.0.1"),
            "UseDHT": ("int", "0"),
            "LogMainChat": ("int", "1"),
            "LogPrivateChat": ("int", "1"),
            "LogCmdDebug": ("int", "1"),
        }
        with open(os.path.join(self.config, "DCPlusPlus.xml"), "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0" encoding="utf-8" standalone="yes"?>\n<DCPlusPlus>\n<Settings>\n')
            for name, (kind, value) in settings.items():
                f.write('<%s type="%s">%s</%s>\n' % (name, kind, value, name))
            f.write("</Settings>\n</DCPlusPlus>\n")
        locales = os.path.join(folder, "locale")
        os.makedirs(locales)
        made = subprocess.run(["localedef", "-i", "en_US", "-f", "CP1252", os.path.join(locales, CLIENT_LOCALE)],
                              capture_output=True, timeout=60)
        # localedef exits 1 on mere warnings: what counts is the locale it wrote.
        check(os.path.exists(os.path.join(locales, CLIENT_LOCALE, "LC_CTYPE")), "localedef failed: %r" % made.stderr)
        environment = dict(os.environ, LOCPATH=locales, LC_ALL=CLIENT_LOCALE)
        self.rpc_port = free_port()
        self.output = open(os.path.join(folder, "daemon-output.txt"), "wb")
        self.process = subprocess.Popen(
            ["eiskaltdcpp-daemon", "-c", self.config, "-l", self.data, "-P", str(self.rpc_port), "-L", "127.0.0.1"],
            stdin=subprocess.DEVNULL, stdout=self.output, stderr=subprocess.STDOUT, env=environment)
        self.next_id = 0
        self.chat = []

    def call(self, method, **params):
        self.next_id += 1
        body = json.dumps({"jsonrpc": "2.0", "id": self.next_id, "method": method, "params": params}).encode()
        request = urllib.request.Request("http://127.0.0.1:%d/" % self.rpc_port, data=body,
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=10) as response:
            answer = json.loads(response.read().decode("utf-8"))
        if "error" in answer and answer["error"]:
            raise Failure("%s failed: %r" % (method, answer["error"]))
        return answer.get("result")

    def try_call(self, method, **params):
        try:
            return self.call(method, **params)
        except (OSError, ValueError, Failure):
            return None

    def fetch_chat(self, hub_url):
        """Main-chat lines not fetched before are added to self.chat; returns all of them."""
        text = self.try_call("hub.getchat", huburl=hub_url, separator="\x1e")
        if text:
            self.chat.extend(part for part in text.split("\x1e") if part)
        return self.chat

    def read_logs(self, pattern):
        found = {}
        for path in glob.glob(os.path.join(self.data, "Logs", pattern), recursive=True):
            with open(path, "rb") as f:
                found[path] = f.read()
        return found

    def stop(self):
        if self.process.poll() is None:
            self.try_call("daemon.stop")
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.send_signal(signal.SIGTERM)
                try:
                    self.process.wait(5)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait(5)
        self.output.close()


def write_triggers(trigtool_exe, folder):
    """The example triggers, written by our own tool through the trigger file module."""
    for name, description, title, body in TRIGGERS:
        body_file = os.path.join(folder, name + ".body")
        with open(body_file, "wb") as f:
            f.write(body)
        arguments = ["wine", trigtool_exe, "--name", name, "--description", description, "--title", title,
                     "--body-file", name + ".body"]
        result = subprocess.run(arguments, cwd=folder, capture_output=True, timeout=60)
        os.remove(body_file)
        check(result.returncode == 0, "trigtool failed for %s: %r" % (name, result.stderr))
        with open(os.path.join(folder, name + ".trig"), "rb") as f:
            stored = f.read()
        # Arguments reach trigtool in the ANSI code page: make sure they were stored as meant.
        check(stored[:256].rstrip(b"\0") == name.encode(HUB_ENCODING), "name of %s stored as %r" % (name, stored[:32]))
        check(stored[256:512].rstrip(b"\0") == description.encode(HUB_ENCODING),
              "description of %s stored as %r" % (name, stored[256:512].rstrip(b"\0")))
        check(stored[512:768].rstrip(b"\0") == title.encode(HUB_ENCODING), "title of %s stored wrong" % name)
        check(stored[768:] == body, "body of %s stored wrong" % name)


def unescape(text):
    return text.replace("&#124;", "|").replace("&#36;", "$")


def run(args, work):
    hub_folder = os.path.join(work, "hub")
    trigger_folder = os.path.join(hub_folder, "Plugins", "Lumbrels")
    os.makedirs(trigger_folder)
    # The hub's default: the plug-in in its Plugins folder.
    shutil.copy(args.plugin, os.path.join(hub_folder, "Plugins", "Lumbrel.dll"))
    write_triggers(windows_path(args.trigtool), trigger_folder)

    hub = Hub(windows_path(args.hub), hub_folder)
    client = None
    try:
        match = hub.wait_for_log(r"listening on dchub://127\.0\.0\.1:(\d+)", 60)
        hub_url = "dchub://127.0.0.1:%s" % match.group(1)
        titled = sum(1 for t in TRIGGERS if t[2])
        hub.wait_for_log(r"registered: %d command\(s\), %d help line\(s\), %d menu entr" %
                         (len(TRIGGERS), len(TRIGGERS), titled), 1)
        print("hub up at %s" % hub_url)

        client = Client(work)
        wait_for("the client's JSON-RPC", lambda: client.try_call("show.version"), 30)
        client.call("hub.add", huburl=hub_url, enc=CLIENT_ENCODING)
        hub.wait_for_log(r"login: %s \(client \d+\)" % NICK, 30)
        wait_for("the bot in the client's user list",
                 lambda: BOT in str(client.try_call("hub.getusers", huburl=hub_url) or ""), 30)
        print("client logged in, sees %s" % BOT)

        # !rules in main chat: the bot's main-chat line with the stored text.
        rules = TRIGGERS[0][3].decode(HUB_ENCODING)
        check(client.call("hub.say", huburl=hub_url, message="!rules") == 0, "hub.say refused")
        line = wait_for("the rules in main chat", lambda: next(
            (l for l in client.fetch_chat(hub_url) if "<%s> %s" % (BOT, rules) in l), None), 20)
        print("main chat: %r" % line)
        hub.wait_for_log(r"%s ran !rules in main chat: command \d+, reply %d bytes" %
                         (NICK, len("<%s> %s|" % (BOT, rules))), 5)
        check(not any(l.rstrip().endswith("!rules") for l in client.chat),
              "the command line was relayed: %r" % client.chat)

        # !rules in a PM to the bot: comes back as a PM (the client logs PMs to files).
        check(client.call("hub.pm", huburl=hub_url, nick=BOT, message="!rules please") == 0, "hub.pm refused")
        logs = wait_for("the rules as a PM from the bot", lambda: {
            p: b for p, b in client.read_logs("PM/**/*.log").items()
            if os.path.basename(p).startswith(BOT + " ") and rules.encode(HUB_ENCODING) in b}, 20)
        print("private message logged in %s" % os.path.relpath(next(iter(logs)), work))
        debug = b"".join(client.read_logs("CmdDebug*.log").values()).decode("utf-8", "replace")
        check(("$To: %s From: %s $<%s> %s" % (NICK, BOT, BOT, rules)) in debug,
              "no private message from the bot in the command debug log")
        hub.wait_for_log(r"%s ran !rules in a private message: command \d+, reply %d bytes" %
                         (NICK, len("$To: %s From: %s $<%s> %s|" % (NICK, BOT, BOT, rules))), 5)

        # !help: the hub's list of the registered help lines.
        check(client.call("hub.say", huburl=hub_url, message="!help") == 0, "hub.say refused")
        help_lines = ["!%s\t\t\t-\t%s" % (name, description) for name, description, _, _ in TRIGGERS]
        help_text = wait_for("the help list", lambda: next(
            (l for l in client.fetch_chat(hub_url) if "Commands:" in l and all(h in l for h in help_lines)), None), 20)
        print("help: %r" % help_text)

        # CR LF and 8-bit characters arrive as stored.
        info = TRIGGERS[1][3].decode(HUB_ENCODING)
        check(client.call("hub.say", huburl=hub_url, message="!info") == 0, "hub.say refused")
        first = info.split("\r\n")[0]
        line = wait_for("the info text", lambda: next(
            (l for l in client.fetch_chat(hub_url) if first in l), None), 20)
        check(line.endswith("<%s> %s" % (BOT, info)), "the text arrived as %r, stored as %r" % (line, info))
        print("8-bit text with a line break: %r" % line)

        # Each titled trigger's menu entry arrived as one well-formed $UserCommand.
        debug = wait_for("the command debug log", lambda: b"".join(client.read_logs("CmdDebug*.log").values()), 10)
        debug_text = debug.decode("utf-8", "replace")
        entries = re.findall(r"\$UserCommand [^\r\n]*", debug_text)
        for name, _, title, _ in TRIGGERS:
            mine = [e for e in entries if ("!%s&#124;" % name) in e]
            if not title:
                check(not mine, "%s has no title but a menu entry: %r" % (name, mine))
                continue
            check(len(mine) == 1, "menu entry of %s: %r (all entries: %r)" % (name, mine, entries))
            entry = re.match(r"\$UserCommand 1 1 ([^$|]*)\$<%\[mynick\]> !([^$|&]*)&#124;\|?", mine[0])
            check(entry is not None, "malformed entry %r" % mine[0])
            check(unescape(entry.group(1)) == title, "title %r arrived as %r" % (title, entry.group(1)))
            check(entry.group(2) == name, "command %r arrived as %r" % (name, entry.group(2)))
            print("menu entry: %s" % mine[0])
        # A title that broke the protocol would leave a fragment as an entry of its own.
        check(len(entries) == sum(1 for t in TRIGGERS if t[2]), "menu entries received: %r" % entries)
    finally:
        if client is not None:
            client.stop()
        code = hub.stop()
        print("---- hub log ----\n" + hub.log())
    check(code == 0, "the hub ended with %r" % code)
    hub.wait_for_log(r"still registered: 0 command\(s\), 0 help line\(s\), 0 menu entries", 1)


def main():
    for program in ("wine", "eiskaltdcpp-daemon", "localedef"):
        if shutil.which(program) is None:
            print("FAILED: %s is not installed (bash scripts/test.sh installs what the tests need)" % program)
            return 1
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--hub", required=True, help="devhub.exe")
    parser.add_argument("--plugin", required=True, help="Lumbrel.dll")
    parser.add_argument("--trigtool", required=True, help="trigtool.exe")
    parser.add_argument("--work", required=True, help="folder for this run's files")
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    work = tempfile.mkdtemp(prefix="eiskalt-", dir=args.work)
    try:
        run(args, work)
    except Failure as failure:
        print("FAILED: %s\n(files kept in %s)" % (failure, work))
        return 1
    shutil.rmtree(work, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
