"""What the end-to-end tests share: the preview hub under Wine with the
real plug-in and example triggers, bounded waits, and a DC client's settings."""

import argparse
import glob
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

BOT = "Bot"
# The hub's texts are in the system's ANSI code page (Western here).
HUB_ENCODING = "cp1252"

TRIGGERS = [
    # name, description, title, body (bytes as stored)
    ("rules", "Shows the hub rules", "Hub rules", b"Be nice. Share what you can. No spam."),
    ("info", "Caf\xe9 and cr\xe8me: where to find help", "Info",
     b"Caf\xe9 \xabcr\xe8me br\xfbl\xe9e\xbb \x96 help at the desk\r\nSecond line: 25\xb0C, 5\x80"),
    ("motd", "Message of the day", "", b"Welcome to the preview hub."),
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


def wait_for(what, probe, timeout, interval=0.2, fail=True):
    """probe() until it returns something true; that value, or after timeout
    seconds Failure (or None when told not to fail)."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            if not fail:
                return None
            raise Failure("timed out after %gs waiting for %s" % (timeout, what))
        time.sleep(interval)


class Hub:
    """The preview hub under Wine, its log read as it comes."""

    def __init__(self, hub_exe, folder):
        """Starts the hub in folder, which holds Plugins\\Lumbrel.dll and Plugins\\Lumbrels\\."""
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
        code = self.process.poll()
        if code is None:
            try:
                self.process.stdin.close()
                code = self.process.wait(timeout)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(5)
                code = None
        # The process can end before the reader has taken its last lines
        # (the unload's count among them): the log is whole at the pipe's end.
        self.reader.join(10)
        return code


def write_triggers(trigtool_exe, folder):
    """The example triggers, written by our own tool through the trigger file module."""
    for name, description, title, body in TRIGGERS:
        body_file = os.path.join(folder, name + ".body")
        with open(body_file, "wb") as f:
            f.write(body)
        arguments = ["wine", trigtool_exe, "write", name + ".trig", "--name", name, "--description", description,
                     "--title", title, "--text-file", name + ".body"]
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


def start_hub(args, work):
    """A hub folder in work with the plug-in (where the hub looks by default) and
    the example triggers, and the hub running in it; (hub, its dchub:// address)."""
    hub_folder = os.path.join(work, "hub")
    trigger_folder = os.path.join(hub_folder, "Plugins", "Lumbrels")
    os.makedirs(trigger_folder)
    shutil.copy(args.plugin, os.path.join(hub_folder, "Plugins", "Lumbrel.dll"))
    write_triggers(windows_path(args.trigtool), trigger_folder)
    hub = Hub(windows_path(args.hub), hub_folder)
    try:
        match = hub.wait_for_log(r"listening on dchub://127\.0\.0\.1:(\d+)", 60)
        titled = sum(1 for t in TRIGGERS if t[2])
        hub.wait_for_log(r"registered: %d command\(s\), %d help line\(s\), %d menu entr" %
                         (len(TRIGGERS), len(TRIGGERS), titled), 1)
    except Failure:
        hub.stop()
        print("---- hub log ----\n" + hub.log())
        raise
    return hub, "dchub://127.0.0.1:%s" % match.group(1)


def stop_hub(hub, passed):
    """Stops the hub and shows its log; after a passed run, checks that it
    unloaded the plug-in cleanly (after a failed one that failure is the news)."""
    code = hub.stop()
    print("---- hub log ----\n" + hub.log())
    if not passed:
        return
    check(code == 0, "the hub ended with %r" % code)
    hub.wait_for_log(r"still registered: 0 command\(s\), 0 help line\(s\), 0 menu entries", 1)


def write_client_settings(folder, nick):
    """The DCPlusPlus.xml of an EiskaltDC++ client: passive, on 127.0.0.1 only
    (without it, it listens on every address), no DHT, and its logs on."""
    settings = {
        "Nick": ("string", nick),
        "IncomingConnections": ("int", "3"),
        "BindAddress": ("string", "127.0.0.1"),
        "UseDHT": ("int", "0"),
        "LogMainChat": ("int", "1"),
        "LogPrivateChat": ("int", "1"),
        "LogCmdDebug": ("int", "1"),
    }
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "DCPlusPlus.xml"), "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="utf-8" standalone="yes"?>\n<DCPlusPlus>\n<Settings>\n')
        for name, (kind, value) in settings.items():
            f.write('<%s type="%s">%s</%s>\n' % (name, kind, value, name))
        f.write("</Settings>\n</DCPlusPlus>\n")


def stop_process(process, timeout=10):
    """SIGTERM, then SIGKILL if it does not end in time."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(5)


def read_files(pattern):
    found = {}
    for path in glob.glob(pattern, recursive=True):
        with open(path, "rb") as f:
            found[path] = f.read()
    return found


def main(description, programs, run):
    """Runs run(args, work) in a fresh folder under --work; exit status 0 when it passed."""
    for program in programs:
        if shutil.which(program) is None:
            print("FAILED: %s is not installed (bash scripts/test.sh installs what the tests need)" % program)
            return 1
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--hub", required=True, help="PreviewHub.exe")
    parser.add_argument("--plugin", required=True, help="Lumbrel.dll")
    parser.add_argument("--trigtool", required=True, help="trigtool.exe")
    parser.add_argument("--work", required=True, help="folder for this run's files")
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    work = tempfile.mkdtemp(prefix="run-", dir=args.work)
    try:
        run(args, work)
    except Failure as failure:
        print("FAILED: %s\n(files kept in %s)" % (failure, work))
        return 1
    shutil.rmtree(work, ignore_errors=True)
    print("passed")
    return 0
