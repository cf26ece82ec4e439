"""A Windows console program under Wine in a pseudo-terminal, as an operator
sees it in a console window of its own: Wine gives it a real console there
(alone in it, as when started from Explorer) and draws that console on the
terminal with escape sequences, which text() takes out again."""

import fcntl
import os
import re
import struct
import subprocess
import termios
import threading
import time

# Wide enough that no line of the tools wraps.
COLUMNS = 250


class Terminal:
    def __init__(self, argv, cwd, stdin=None, columns=COLUMNS):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, columns, 0, 0))
        self._master = master
        self._output = b""
        self._lock = threading.Lock()
        # stdin: the terminal unless given (subprocess.PIPE: a pipe held open).
        self.process = subprocess.Popen(argv, cwd=cwd, stdin=slave if stdin is None else stdin, stdout=slave,
                                        stderr=slave,
                                        close_fds=True, start_new_session=True)
        os.close(slave)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        while True:
            try:
                chunk = os.read(self._master, 65536)
            except OSError:  # the last holder of the terminal's other end is gone
                return
            if not chunk:
                return
            with self._lock:
                self._output += chunk

    def raw(self):
        with self._lock:
            return self._output

    def text(self):
        return terminal_text(self.raw())

    def type(self, data):
        os.write(self._master, data)

    def wait_for_text(self, wanted, timeout):
        deadline = time.monotonic() + timeout
        while wanted not in self.text():
            if time.monotonic() > deadline or (self.process.poll() is not None and not self._reader.is_alive()):
                return wanted in self.text()
            time.sleep(0.05)
        return True

    def wait(self, timeout):
        """The exit code, or None while it still runs after timeout seconds."""
        try:
            code = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None
        self._reader.join(5)
        return code

    def close(self):
        # Wine's console here takes neither Ctrl+C nor an end of input from
        # the terminal: a program still running is ended.
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(10)
        self._reader.join(5)
        os.close(self._master)


CURSOR_RIGHT = re.compile(r"\x1b\[(\d*)C")
OTHER_SEQUENCE = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07")


def terminal_text(raw):
    """What the terminal shows of raw, as UTF-8 text with LF line ends: a
    cursor step right is the blanks it skips, other sequences are dropped."""
    text = raw.decode("utf-8", errors="replace")
    text = CURSOR_RIGHT.sub(lambda m: " " * int(m.group(1) or "1"), text)
    text = OTHER_SEQUENCE.sub("", text)
    return text.replace("\r", "")
