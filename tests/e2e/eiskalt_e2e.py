#!/usr/bin/env python3
"""End to end with a real DC client, eiskaltdcpp-daemon, driven through its JSON-RPC.

The preview hub runs under Wine with the real Lumbrel.dll in its Plugins
folder and example triggers written by trigtool; the client connects over
127.0.0.1. Checks: !rules in main chat and in a PM to the bot, the
$UserCommand of each titled trigger (one well-formed entry each, also for a
title with "|" and "$"), !help, and a text with CR LF and 8-bit characters
arriving as stored. Every wait is bounded; every process started here is
stopped by its pid.
"""

import json
import os
import re
import subprocess
import sys
import urllib.request

from e2e_support import (BOT, HUB_ENCODING, TRIGGERS, Failure, check, free_port, main, read_files, start_hub,
                         stop_hub, stop_process, unescape, wait_for, write_client_settings)

NICK = "e2euser"
# This client decodes a hub's text with its own locale's character set,
# whatever hub.add's "enc" says, so it runs in a CP1252 locale made for the test.
CLIENT_ENCODING = "CP1252"
CLIENT_LOCALE = "en_US.CP1252"


class Daemon:
    """eiskaltdcpp-daemon with config and data folders of its own."""

    def __init__(self, folder):
        self.config = os.path.join(folder, "config") + "/"
        self.data = os.path.join(folder, "data") + "/"
        os.makedirs(self.data)
        write_client_settings(self.config, NICK)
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
        if answer.get("error"):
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

    def logs(self, pattern):
        return read_files(os.path.join(self.data, "Logs", pattern))

    def stop(self):
        if self.process.poll() is None:
            self.try_call("daemon.stop")
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                stop_process(self.process)
        self.output.close()


def say_and_wait(client, hub_url, message, what, matches):
    check(client.call("hub.say", huburl=hub_url, message=message) == 0, "hub.say refused %r" % message)
    return wait_for(what, lambda: next((l for l in client.fetch_chat(hub_url) if matches(l)), None), 20)


def check_session(client, hub, hub_url, work):
    client.call("hub.add", huburl=hub_url, enc=CLIENT_ENCODING)
    hub.wait_for_log(r"login: %s \(client \d+\)" % NICK, 30)
    wait_for("the bot in the client's user list",
             lambda: BOT in str(client.try_call("hub.getusers", huburl=hub_url) or ""), 30)
    print("client logged in, sees %s" % BOT)

    # !rules in main chat: the bot's main-chat line with the stored text.
    rules = TRIGGERS[0][3].decode(HUB_ENCODING)
    line = say_and_wait(client, hub_url, "!rules", "the rules in main chat", lambda l: "<%s> %s" % (BOT, rules) in l)
    print("main chat: %r" % line)
    hub.wait_for_log(r"%s ran !rules in main chat: command \d+, reply %d bytes" %
                     (NICK, len("<%s> %s|" % (BOT, rules))), 5)
    check(not any(l.rstrip().endswith("!rules") for l in client.chat), "the command line was relayed: %r" % client.chat)

    # !rules in a PM to the bot comes back as a PM (the client logs PMs to files).
    check(client.call("hub.pm", huburl=hub_url, nick=BOT, message="!rules please") == 0, "hub.pm refused")
    logs = wait_for("the rules as a PM from the bot", lambda: {
        p: b for p, b in client.logs("PM/**/*.log").items()
        if os.path.basename(p).startswith(BOT + " ") and rules.encode(HUB_ENCODING) in b}, 20)
    print("private message logged in %s" % os.path.relpath(next(iter(logs)), work))
    debug = b"".join(client.logs("CmdDebug*.log").values()).decode("utf-8", "replace")
    check(("$To: %s From: %s $<%s> %s" % (NICK, BOT, BOT, rules)) in debug,
          "no private message from the bot in the command debug log")
    hub.wait_for_log(r"%s ran !rules in a private message: command \d+, reply %d bytes" %
                     (NICK, len("$To: %s From: %s $<%s> %s|" % (NICK, BOT, BOT, rules))), 5)

    # !help: the hub's list of the registered help lines.
    help_lines = ["!%s\t\t\t-\t%s" % (name, description) for name, description, _, _ in TRIGGERS]
    line = say_and_wait(client, hub_url, "!help", "the help list",
                        lambda l: "Commands:" in l and all(h in l for h in help_lines))
    print("help: %r" % line)

    # CR LF and 8-bit characters arrive as stored.
    info = TRIGGERS[1][3].decode(HUB_ENCODING)
    first = info.split("\r\n")[0]
    line = say_and_wait(client, hub_url, "!info", "the info text", lambda l: first in l)
    check(line.endswith("<%s> %s" % (BOT, info)), "the text arrived as %r, stored as %r" % (line, info))
    print("8-bit text with a line break: %r" % line)

    # Each titled trigger's menu entry arrived as one well-formed $UserCommand.
    debug = wait_for("the command debug log", lambda: b"".join(client.logs("CmdDebug*.log").values()), 10)
    # The client logs each message it received on a line of its own, without the "|".
    entries = re.findall(r"\$UserCommand [^\r\n]*", debug.decode("utf-8", "replace"))
    for name, _, title, _ in TRIGGERS:
        mine = [e for e in entries if ("!%s&#124;" % name) in e]
        if not title:
            check(not mine, "%s has no title but a menu entry: %r" % (name, mine))
            continue
        check(len(mine) == 1, "menu entry of %s: %r (all entries: %r)" % (name, mine, entries))
        entry = re.fullmatch(r"\$UserCommand 1 1 ([^$|]*)\$<%\[mynick\]> !([^$|&]*)&#124;", mine[0])
        check(entry is not None, "malformed entry %r" % mine[0])
        check(unescape(entry.group(1)) == title, "title %r arrived as %r" % (title, entry.group(1)))
        check(entry.group(2) == name, "command %r arrived as %r" % (name, entry.group(2)))
        print("menu entry: %s" % mine[0])
    # A title that broke the protocol would leave a fragment as an entry of its own.
    check(len(entries) == sum(1 for t in TRIGGERS if t[2]), "menu entries received: %r" % entries)


def run(args, work):
    hub, hub_url = start_hub(args, work)
    print("hub up at %s" % hub_url)
    client = None
    passed = False
    try:
        client = Daemon(work)
        wait_for("the client's JSON-RPC", lambda: client.try_call("show.version"), 30)
        check_session(client, hub, hub_url, work)
        passed = True
    finally:
        if client is not None:
            client.stop()
        stop_hub(hub, passed)


if __name__ == "__main__":
    sys.exit(main(__doc__.splitlines()[0], ("wine", "eiskaltdcpp-daemon", "localedef"), run))
