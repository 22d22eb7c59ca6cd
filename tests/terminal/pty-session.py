#!/usr/bin/env python3
"""Runs a program in a pseudo-terminal of 80x24, waits until it has drawn
"Cancel", then presses Escape or makes it crash (SIGSEGV), and waits for it
to end. Writes every byte the terminal received to OUTPUT and prints how the
program ended ("exit N" or "signal N") and whether the terminal's modes are
back to a line-at-a-time, echoing terminal ("modes restored").

usage: pty-session.py OUTPUT escape|crash PROGRAM [ARGS...]
"""
import fcntl
import os
import pty
import select
import signal
import struct
import sys
import termios
import time

output, action, program = sys.argv[1], sys.argv[2], sys.argv[3:]
pid, fd = pty.fork()
if pid == 0:
    os.execv(program[0], program)
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
seen = b""
deadline = time.time() + 30


def read_until(done):
    global seen
    while not done() and time.time() < deadline:
        if select.select([fd], [], [], 0.2)[0]:
            try:
                seen += os.read(fd, 65536)
            except OSError:  # the program has ended
                return


read_until(lambda: b"Cancel" in seen)
if action == "crash":
    os.kill(pid, signal.SIGSEGV)
else:
    os.write(fd, b"\x1b")
read_until(lambda: False)
ended, status = os.waitpid(pid, os.WNOHANG)
if ended == 0:
    os.kill(pid, signal.SIGKILL)
    ended, status = os.waitpid(pid, 0)
modes = termios.tcgetattr(fd)[3]
with open(output, "wb") as out:
    out.write(seen)
if os.WIFSIGNALED(status):
    print("signal", os.WTERMSIG(status))
else:
    print("exit", os.WEXITSTATUS(status))
if modes & termios.ECHO and modes & termios.ICANON:
    print("modes restored")
