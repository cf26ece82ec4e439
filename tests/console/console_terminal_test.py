"""trigtool.exe and PreviewHub.exe in a console window of their own (Wine in
a pseudo-terminal): 8-bit text reaches the window as the characters the
ANSI code page means, the hub's log still escapes what would be a control,
and a tool that stops with an error keeps its window open until Enter.
Into a pipe, the bytes are those a script has always read, and nothing
waits."""

import argparse
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal import Terminal  # noqa: E402

PROGRAMS = {}
PROMPT = "Press Enter to close this window."
# A trigger with 8-bit text: its lines as the faq trigger holds them (bytes
# of code page 1252, one character each here) and as a console window must
# show them.
FAQ_TEXT = ("Q: How do I share files?\r\nA: Settings \xbb Sharing, then add a folder.\r\nQ: Is there a caf\xe9?\r\n"
            "A: Next to the \xabhelp\xbb desk \x96 open 8\x9618 h, coffee 2 \x80.")
FAQ_LINES = [
    ("    A: Settings \xbb Sharing, then add a folder.\\r\\n", "    A: Settings » Sharing, then add a folder.\\r\\n"),
    ("    Q: Is there a caf\xe9?\\r\\n", "    Q: Is there a café?\\r\\n"),
    ("    A: Next to the \xabhelp\xbb desk \x96 open 8\x9618 h, coffee 2 \x80.",
     "    A: Next to the «help» desk – open 8–18 h, coffee 2 €."),
]


def trigger_file(word, description, title, text):
    """A trigger file: three NUL-padded 256-byte fields, then the text."""
    return b"".join(field.encode("ascii").ljust(256, b"\0") for field in (word, description, title)) + text


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def nmdc_key(lock):
    """The standard $Key for a $Lock, with its /%DCNnnn%/ escapes."""
    key = []
    for i, byte in enumerate(lock):
        value = byte ^ lock[i - 1] if i > 0 else byte ^ lock[-1] ^ lock[-2] ^ 5
        key.append(((value << 4) | (value >> 4)) & 0xFF)
    out = b""
    for value in key:
        out += b"/%%DCN%03d%%/" % value if value in (0, 5, 36, 96, 124, 126) else bytes([value])
    return out


def log_in(port, nick):
    """A client that logs in with nick (bytes); its socket once logged in."""
    client = socket.create_connection(("127.0.0.1", port), timeout=10)
    received = b""
    while b"|" not in received:
        received += client.recv(4096)
    lock = received.split(b"|")[0].split(b" ")[1]
    client.sendall(b"$Key " + nmdc_key(lock) + b"|$ValidateNick " + nick + b"|")
    while b"$Hello " + nick + b"|" not in received:
        chunk = client.recv(4096)
        if not chunk:
            raise AssertionError("the hub closed the connection: %r" % received)
        received += chunk
    client.sendall(b"$Version 1,0091|$MyINFO $ALL " + nick + b" x$ $LAN(T3)\x01$$0$|")
    return client


class ConsoleWindow(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="console-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        os.makedirs(os.path.join(self.folder, "Plugins", "Lumbrels"))
        with open(os.path.join(self.folder, "Plugins", "Lumbrels", "faq.trig"), "wb") as file:
            file.write(trigger_file("faq", "Questions and answers", "FAQ", FAQ_TEXT.encode("latin-1")))

    def in_terminal(self, *argv, stdin=None, columns=250):
        terminal = Terminal(["wine", *argv], self.folder, stdin, columns)
        self.addCleanup(terminal.close)
        return terminal

    def in_pipe(self, *argv):
        # Standard input an open pipe, as a script's: a program that waited
        # on it would not end.
        return subprocess.run(["wine", *argv], cwd=self.folder, input=b"", stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=60)

    def hub(self, *options):
        return (PROGRAMS["hub"], "--plugin", windows_path(PROGRAMS["plugin"]), *options)

    def test_trigtool_show_prints_each_character_as_itself(self):
        terminal = self.in_terminal(PROGRAMS["trigtool"], "show", "Plugins\\Lumbrels\\faq.trig")
        self.assertEqual(terminal.wait(60), 0, terminal.text())
        shown = terminal.text().split("\n")
        for _, line in FAQ_LINES:
            self.assertIn(line, shown)
        self.assertNotIn(PROMPT, terminal.text())

    def test_trigtool_show_into_a_pipe_writes_the_bytes_as_they_are(self):
        run = self.in_pipe(PROGRAMS["trigtool"], "show", "Plugins\\Lumbrels\\faq.trig")
        self.assertEqual(run.returncode, 0, run.stderr)
        written = run.stdout.split(b"\r\n")
        for line, _ in FAQ_LINES:
            self.assertIn(line.encode("latin-1"), written)

    def test_hub_log_shows_an_8bit_nick_as_itself_and_escapes_what_is_a_control(self):
        terminal = self.in_terminal(*self.hub("--port", "0"))
        self.assertTrue(terminal.wait_for_text("listening on dchub://127.0.0.1:", 60), terminal.text())
        line = next(l for l in terminal.text().split("\n") if "listening on dchub://" in l)
        port = int(line.rsplit(":", 1)[1])
        cases = [
            # nick as the client sends it, the log line's end as the window shows it
            ("caf\xe9\x96\x80\xbb".encode("latin-1"), "login: café–€» (client 1) from 127.0.0.1"),
            # DEL and a byte 1252 leaves undefined (a C1 control) stay escaped
            (b"d\x7fe\x81f", "login: d\\x7Fe\\x81f (client 2) from 127.0.0.1"),
        ]
        clients = []
        for nick, logged in cases:
            clients.append(log_in(port, nick))
            self.assertTrue(terminal.wait_for_text(logged, 30), terminal.text())
        # A nick that would start a line of its own is refused and shown escaped.
        forger = socket.create_connection(("127.0.0.1", port), timeout=10)
        received = b""
        while b"|" not in received:
            received += forger.recv(4096)
        lock = received.split(b"|")[0].split(b" ")[1]
        forger.sendall(b"$Key " + nmdc_key(lock) + b"|$ValidateNick x\r\n00:00:00 login: admin|")
        self.assertTrue(terminal.wait_for_text('invalid nick "x\\x0D\\x0A00:00:00 login: admin"', 30),
                        terminal.text())
        self.assertFalse(any(l.startswith("00:00:00 login") for l in terminal.text().split("\n")), terminal.text())
        for client in clients + [forger]:
            client.close()

    def test_hub_that_cannot_listen_names_the_fix_and_waits_for_enter(self):
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen()
            port = taken.getsockname()[1]
            terminal = self.in_terminal(*self.hub("--port", str(port)))
            self.assertTrue(terminal.wait_for_text(PROMPT, 60), terminal.text())
        self.assertIn("could not listen on 127.0.0.1:%d (error 10048): port %d is already used by another program: "
                      "start PreviewHub.exe --port %d from a Command Prompt" % (port, port, port + 1), terminal.text())
        self.assertIsNone(terminal.wait(1.5), "it waits for Enter:\n" + terminal.text())
        terminal.type(b"\r")
        self.assertEqual(terminal.wait(15), 1, terminal.text())

    def test_trigtool_without_arguments_waits_for_enter(self):
        terminal = self.in_terminal(PROGRAMS["trigtool"])
        self.assertTrue(terminal.wait_for_text(PROMPT, 60), terminal.text())
        self.assertIn("trigtool: no command given", terminal.text())
        self.assertIsNone(terminal.wait(1.5), "it waits:\n" + terminal.text())
        terminal.type(b"\r")
        self.assertEqual(terminal.wait(15), 3, terminal.text())

    def test_trigtool_that_warns_or_skips_waits_for_enter(self):
        # Double-clicked, check's findings must stay on the screen until read.
        triggers = os.path.join(self.folder, "Plugins", "Lumbrels")
        for what, name, content, code in [
            ("a warning", "rules.trig.txt", b"x", 1),
            ("a file skipped", "short.trig", b"\x01\x02", 2),
        ]:
            with self.subTest(what):
                path = os.path.join(triggers, name)
                with open(path, "wb") as file:
                    file.write(content)
                try:
                    terminal = self.in_terminal(PROGRAMS["trigtool"], "check")
                    self.assertTrue(terminal.wait_for_text(PROMPT, 60), terminal.text())
                    self.assertIn(name + ": ", terminal.text())
                    self.assertIsNone(terminal.wait(1.5), "it waits:\n" + terminal.text())
                    terminal.type(b"\r")
                    self.assertEqual(terminal.wait(15), code, terminal.text())
                finally:
                    os.remove(path)

    def test_trigtool_wraps_its_lines_at_the_window_between_words(self):
        # A window of 80 columns; into a pipe the same lines stay whole.
        triggers = os.path.join(self.folder, "Plugins", "Lumbrels")
        shutil.copy(os.path.join(triggers, "faq.trig"), os.path.join(triggers, "faq.trig.txt"))
        warning = ("  faq.trig.txt: not read: its name ends in \".txt\", not \".trig\" (Explorer hides known endings, so "
                   "it may show as faq.trig): faq.trig is another file here: run: ren .\\Plugins\\Lumbrels\\faq.trig.txt "
                   "faq-2.trig")
        run = self.in_pipe(PROGRAMS["trigtool"], "check")
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertIn(warning.encode() + b"\r\n", run.stdout)

        terminal = self.in_terminal(PROGRAMS["trigtool"], "check", columns=80)
        self.assertTrue(terminal.wait_for_text(PROMPT, 60), terminal.text())
        # As the other waits here: Enter typed once the wait reads.
        self.assertIsNone(terminal.wait(1.5), "it waits:\n" + terminal.text())
        terminal.type(b"\r")
        self.assertEqual(terminal.wait(15), 1, terminal.text())
        lines = terminal.text().split("\n")
        for line in lines:
            self.assertLess(len(line.rstrip()), 80, terminal.text())
        start = next(at for at, line in enumerate(lines) if line.startswith("  faq.trig.txt: "))
        wrapped = [lines[start]]
        for line in lines[start + 1:]:
            if not line.startswith("      "):  # the hanging indent: deeper than the line it continues
                break
            wrapped.append(line)
        self.assertGreater(len(wrapped), 1, terminal.text())
        # Cut between words: joined again with one blank, the line is whole.
        self.assertEqual(" ".join(part.strip() for part in wrapped), warning.strip(), terminal.text())
        # The fix's command on a line of its own, whole, to copy as one line.
        self.assertEqual(wrapped[-1].strip(), "run: ren .\\Plugins\\Lumbrels\\faq.trig.txt faq-2.trig", terminal.text())
        # The summary stays last, before the wait's own line.
        shown = [line.rstrip() for line in lines if line.strip()]
        self.assertEqual(shown[-1], PROMPT, terminal.text())
        self.assertTrue(shown[-2].endswith("; 1 warning"), terminal.text())

    def test_trigtool_help_wraps_between_words_at_the_window_and_stays_whole_in_a_pipe(self):
        run = self.in_pipe(PROGRAMS["trigtool"], "--help")
        self.assertEqual(run.returncode, 0, run.stderr)
        piped = run.stdout.decode("latin-1").replace("\r\n", "\n")
        # Into a pipe each paragraph is one line, longer than any window: a
        # text broken by hand at 80 columns leaves a word alone on a line
        # whenever a window cuts one column short of it.
        lines = piped.split("\n")
        self.assertTrue(any(len(line) > 200 for line in lines), piped)
        self.assertTrue(any(line.startswith("  Lists every entry") and line.endswith("a summary.") for line in lines),
                        piped)

        terminal = self.in_terminal(PROGRAMS["trigtool"], "--help", columns=80)
        self.assertEqual(terminal.wait(60), 0, terminal.text())
        for line in terminal.text().split("\n"):
            self.assertLess(len(line.rstrip()), 80, terminal.text())
        # Cut between words only: the words are those of the pipe, in order.
        self.assertEqual(" ".join(terminal.text().split()), " ".join(piped.split()))

    def test_a_stream_redirected_from_a_console_window_is_given_no_width(self):
        # In a Command Prompt of 80 columns, "trigtool check > list.txt": the
        # console is there, but the file gets each line whole; standard
        # error likewise.
        triggers = os.path.join(self.folder, "Plugins", "Lumbrels")
        shutil.copy(os.path.join(triggers, "faq.trig"), os.path.join(triggers, "faq.trig.txt"))
        tool = windows_path(PROGRAMS["trigtool"])
        for what, command, name, wanted in [
            ("check's warnings to a file", tool + " check > out.txt", "out.txt",
             "  faq.trig.txt: not read: its name ends in \".txt\", not \".trig\" (Explorer hides known endings, so it "
             "may show as faq.trig): faq.trig is another file here: run: ren .\\Plugins\\Lumbrels\\faq.trig.txt "
             "faq-2.trig\r\n"),
            ("the help to a file", tool + " --help > out.txt", "out.txt",
             "  Lists every entry of FOLDER matching *.trig (default .\\Plugins\\Lumbrels\\, where the plug-in looks "
             "when it runs in the hub's folder) in the order the plug-in meets them: "),
            ("an error to a file", tool + " check missing-folder-with-a-long-name-to-make-the-line-longer-than-eighty "
             "2> out.txt", "out.txt",
             "trigtool: cannot read the folder missing-folder-with-a-long-name-to-make-the-line-longer-than-eighty: "
             "there is no such folder\r\n"),
        ]:
            with self.subTest(what):
                terminal = self.in_terminal("cmd", "/c", command, columns=80)
                self.assertIsNotNone(terminal.wait(60), terminal.text())
                with open(os.path.join(self.folder, name), "rb") as file:
                    written = file.read().decode("latin-1")
                self.assertIn(wanted, written)

    def test_hub_wraps_its_log_at_the_window_between_words_and_shows_menu_entries_as_clients_do(self):
        # A window of 80 columns; into a pipe the same lines stay whole.
        triggers = os.path.join(self.folder, "Plugins", "Lumbrels")
        shutil.copy(os.path.join(triggers, "faq.trig"), os.path.join(triggers, "faq.trig.txt"))
        menu_entry = 'menu entry "FAQ" sends !faq'
        run = self.in_pipe(*self.hub("--port", "0"))
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        piped = run.stdout.decode("latin-1").split("\r\n")[:-1]
        # Each line whole: every one starts with its time, none continues another.
        for line in piped:
            self.assertRegex(line, r"^\d\d:\d\d:\d\d ", run.stdout)
        self.assertTrue(any(line.endswith("   " + menu_entry) for line in piped), run.stdout)
        self.assertNotIn(b"$UserCommand", run.stdout)
        # check's warning of the text file, longer than the window below.
        warning = next(line for line in piped if "  warning: faq.trig.txt: " in line)[len("00:00:00 "):].strip()
        self.assertGreater(len(warning), 80, run.stdout)

        terminal = self.in_terminal(*self.hub("--port", "0"), columns=80)
        self.assertTrue(terminal.wait_for_text("listening on dchub://127.0.0.1:", 60), terminal.text())
        lines = terminal.text().split("\n")
        for line in lines:
            self.assertLess(len(line.rstrip()), 80, terminal.text())
        self.assertTrue(any(line.endswith("   " + menu_entry) for line in lines), terminal.text())
        start = next(at for at, line in enumerate(lines) if "warning: faq.trig.txt: " in line)
        wrapped = [lines[start]]
        for line in lines[start + 1:]:
            # The hanging indent: under the text after the time, and deeper.
            if not line.startswith(" " * 13):
                break
            wrapped.append(line)
        self.assertGreater(len(wrapped), 1, terminal.text())
        # Cut between words: joined again with one blank, the line is whole.
        wrapped[0] = wrapped[0][len("00:00:00 "):]
        self.assertEqual(" ".join(part.strip() for part in wrapped), warning, terminal.text())
        # The fix's command on a line of its own, whole, to copy as one line.
        self.assertEqual(wrapped[-1].strip(), "run: ren .\\Plugins\\Lumbrels\\faq.trig.txt faq-2.trig", terminal.text())

    def test_in_a_window_of_its_own_with_input_from_a_pipe_nothing_waits(self):
        # Alone in its console, but standard input is a script's pipe, held
        # open: a wait would read the pipe and never end.
        for what, argv, code in [
            ("trigtool without arguments", (PROGRAMS["trigtool"],), 3),
            ("the hub without its plug-in", (PROGRAMS["hub"], "--plugin", "none.dll", "--port", "0"), 1),
        ]:
            with self.subTest(what):
                terminal = self.in_terminal(*argv, stdin=subprocess.PIPE)
                self.addCleanup(terminal.process.stdin.close)
                self.assertEqual(terminal.wait(30), code, terminal.text())
                self.assertIn("could not" if code == 1 else "no command given", terminal.text())
                self.assertNotIn(PROMPT, terminal.text())

    def test_started_from_a_command_prompt_nothing_waits(self):
        # The Command Prompt shares the console: the window is the
        # operator's and stays, so nothing asks for Enter.
        for what, argv, code in [
            ("trigtool without arguments", (PROGRAMS["trigtool"],), 3),
            ("the hub without its plug-in", (PROGRAMS["hub"], "--plugin", "none.dll", "--port", "0"), 1),
        ]:
            with self.subTest(what):
                terminal = self.in_terminal("cmd", "/c", windows_path(argv[0]), *argv[1:])
                self.assertEqual(terminal.wait(30), code, terminal.text())
                self.assertIn("could not" if code == 1 else "no command given", terminal.text())
                self.assertNotIn(PROMPT, terminal.text())

    def test_in_a_pipe_nothing_waits(self):
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen()
            port = str(taken.getsockname()[1])
            cases = [
                ("trigtool without arguments", (PROGRAMS["trigtool"],), 3),
                ("trigtool check of a missing folder", (PROGRAMS["trigtool"], "check", "missing"), 2),
                ("the hub on a port in use", self.hub("--port", port), 1),
                ("the hub without its plug-in", (PROGRAMS["hub"], "--plugin", "none.dll", "--port", "0"), 1),
            ]
            for what, argv, code in cases:
                with self.subTest(what):
                    started = time.monotonic()
                    run = self.in_pipe(*argv)
                    self.assertEqual(run.returncode, code, run.stdout + run.stderr)
                    self.assertNotIn(PROMPT.encode(), run.stdout + run.stderr)
                    self.assertLess(time.monotonic() - started, 30)


def main():
    parser = argparse.ArgumentParser()
    for name in ("trigtool", "hub", "plugin"):
        parser.add_argument("--" + name, required=True)
    options, rest = parser.parse_known_args()
    PROGRAMS.update(vars(options))
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
