"""Times an install's phases from outside, without slowing it down.

Watches the machine's temp folder through inotify until it is sent SIGTERM
(after the install ended), then writes three times (Unix seconds): when the
temporary archive was last created (the data assembly starts; its name is
created and deleted once before, when it is reserved), when it was last
closed after writing (the data assembly is complete) and when it was last
deleted (the file installation is done). Prints "ready" on standard
error once the watch is in place.
    python3 bench/phase_watch.py <temp folder> <output file>
"""
import ctypes
import os
import re
import signal
import struct
import sys
import time

IN_CLOSE_WRITE = 0x00000008
IN_CREATE = 0x00000100
IN_DELETE = 0x00000200
ARCHIVE = re.compile(rb"KST[^/]*\.tmp$", re.IGNORECASE)


def main():
    folder, output = sys.argv[1], sys.argv[2]
    libc = ctypes.CDLL("libc.so.6", use_errno=True)
    fd = libc.inotify_init1(0)
    if fd < 0 or libc.inotify_add_watch(fd, folder.encode(), IN_CREATE | IN_CLOSE_WRITE | IN_DELETE) < 0:
        sys.exit(f"phase_watch: cannot watch {folder}: {os.strerror(ctypes.get_errno())}")
    signal.signal(signal.SIGTERM, Stop)
    print("ready", file=sys.stderr, flush=True)
    created = written = deleted = None
    try:
        while True:
            data = os.read(fd, 65536)
            now = time.time()
            at = 0
            while at < len(data):
                _, mask, _, length = struct.unpack_from("iIII", data, at)
                name = data[at + 16:at + 16 + length].rstrip(b"\0")
                at += 16 + length
                if not ARCHIVE.search(name):
                    continue
                if mask & IN_CREATE:
                    created = now
                if mask & IN_CLOSE_WRITE:
                    written = now
                if mask & IN_DELETE:
                    deleted = now
    except Stopped:
        pass
    with open(output, "w") as out:
        out.write(f"{created} {written} {deleted}\n")


class Stopped(Exception):
    pass


def Stop(signum, frame):
    raise Stopped()


if __name__ == "__main__":
    main()
