"""One program in a fresh pseudo-terminal, watched through a virtual xterm.

Every chunk the program writes is timed and fed to the virtual terminal;
a step (the start, or one keystroke) ends when the program has been quiet
for a while or has ended, and tells its bytes, when the first of them came
and when the screen first showed what it settled on.
"""

import fcntl
import os
import select
import struct
import termios
import time

import vt


def now_ms():
    return time.perf_counter_ns() / 1e6


class Step:
    """What one stimulus (start or keystroke) brought."""

    def __init__(self, sent_ms):
        self.sent_ms = sent_ms
        self.chunks = []  # (ms, bytes, visual screen after it)
        self.before = None  # terminal state before: see Session.snapshot
        self.after = None

    @property
    def bytes(self):
        return sum(n for _, n, _ in self.chunks)

    def first_byte_ms(self):
        return self.chunks[0][0] - self.sent_ms if self.chunks else None

    def complete_ms(self):
        """When the screen first showed what it finally settled on."""
        final = self.after["screen"]
        if self.before["screen"] == final:
            return self.chunks[0][0] - self.sent_ms if self.chunks else 0.0
        for ms, _, screen in self.chunks:
            if screen == final:
                return ms - self.sent_ms
        return None


class Session:
    def __init__(self, argv, cwd, env, columns=vt.COLUMNS, rows=vt.ROWS):
        self.argv, self.cwd, self.env = argv, cwd, env
        self.terminal = vt.Terminal(columns, rows)
        self.columns, self.rows = columns, rows
        self.pid = None
        self.exit_ms = None
        self.status = None
        self.rusage = None
        self.peak_rss_kib = None
        self.output = bytearray()

    # --- the process -------------------------------------------------------
    def start(self):
        """Starts the program; returns the step that the start opens."""
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", self.rows, self.columns, 0, 0))
        step = Step(now_ms())
        step.before = self.snapshot()
        # posix_spawn (vfork and exec) costs the same for every program and
        # far less than forking this interpreter. In a session of its own,
        # the pty it opens becomes its controlling terminal.
        actions = [(os.POSIX_SPAWN_CLOSE, master), (os.POSIX_SPAWN_CLOSE, slave),
                   (os.POSIX_SPAWN_OPEN, 0, os.ttyname(slave), os.O_RDWR, 0),
                   (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2)]
        cwd = os.getcwd()
        os.chdir(self.cwd)
        try:
            step.sent_ms = now_ms()
            pid = os.posix_spawn(self.argv[0], self.argv, self.env, file_actions=actions,
                                 setsid=True)
        finally:
            os.chdir(cwd)
        os.close(slave)
        self.pid, self.master = pid, master
        self.pidfd = os.pidfd_open(pid)
        return step

    def running(self):
        return self.exit_ms is None

    def _reap(self):
        _, status, rusage = os.wait4(self.pid, 0)
        self.status, self.rusage = status, rusage
        os.close(self.pidfd)

    def close(self):
        """Ends the program if it still runs (by its own pid) and frees the pty."""
        if self.running():
            try:
                os.kill(self.pid, 9)
            except ProcessLookupError:
                pass
            self._reap()
            self.exit_ms = now_ms()
        os.close(self.master)

    def sample_memory(self):
        """The process's peak resident set so far (VmHWM; the rusage of a
        forked child would count the forking interpreter's pages too)."""
        try:
            with open(f"/proc/{self.pid}/status") as status:
                for line in status:
                    if line.startswith("VmHWM:"):
                        kib = int(line.split()[1])
                        self.peak_rss_kib = max(self.peak_rss_kib or 0, kib)
        except (OSError, ValueError):
            pass

    @property
    def exit_code(self):
        return os.waitstatus_to_exitcode(self.status) if self.status is not None else None

    # --- watching ----------------------------------------------------------
    def snapshot(self):
        t = self.terminal
        return {"screen": t.visual_screen(), "cells": [list(row) for row in t.cells], "cursor": (t.row, t.column, t.wrap_pending),
                "style": t.style(), "visible": t.cursor_visible, "shown_cursor": t.cursor(),
                "rows": [t.text(r) for r in range(t.rows)]}

    def settle(self, step, quiet_ms, limit_ms=5000):
        """Reads until the program has been quiet for quiet_ms (after at
        least one byte, unless it is quiet from the first) or has ended."""
        poller = select.poll()
        poller.register(self.master, select.POLLIN)
        if self.running():
            poller.register(self.pidfd, select.POLLIN)
        give_up = step.sent_ms + limit_ms
        last = step.sent_ms
        raw = []
        while True:
            t = now_ms()
            wait = min(last + quiet_ms, give_up) - t
            if wait <= 0:
                break
            events = poller.poll(wait)
            if not events:
                break
            for fd, _ in events:
                if fd == self.master:
                    try:
                        data = os.read(self.master, 65536)
                    except OSError:
                        data = b""
                    stamp = now_ms()
                    if not data:
                        poller.unregister(self.master)
                        continue
                    raw.append((stamp, data))
                    last = stamp
                elif fd == self.pidfd and self.running():
                    self.exit_ms = now_ms()
                    poller.unregister(self.pidfd)
                    self._reap()
                    last = self.exit_ms
            if not self.running():
                # Whatever is still in the pty, then done.
                self._drain(raw)
                break
        # The virtual terminal follows afterwards, so that its work does not
        # delay the reads and their times.
        for stamp, data in raw:
            self.output += data
            self.terminal.feed(data)
            step.chunks.append((stamp, len(data), self.terminal.visual_screen()))
        step.after = self.snapshot()
        if self.running():
            self.sample_memory()
        return step

    def _drain(self, raw):
        while select.select([self.master], [], [], 0)[0]:
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            if not data:
                return
            raw.append((now_ms(), data))

    def send(self, data):
        """Types bytes; returns the step they open."""
        step = Step(now_ms())
        step.before = self.snapshot()
        os.write(self.master, data if isinstance(data, bytes) else data.encode())
        step.sent_ms = now_ms()
        return step

    def key(self, name):
        return self.send(self.terminal.key(name))
