#!/usr/bin/env python3
"""Writes the files of one benchmark case into a folder, deterministically.

  make_case.py huge   DIR   one 1 GiB file of mixed content
  make_case.py large  DIR   one 192 MiB file of mixed content
  make_case.py medium DIR   200 files of 1 MiB
  make_case.py small  DIR   10,000 files of 1 to 8 KiB in 100 folders
  make_case.py spread DIR   2,000 files of 1 to 8 KiB in 20 folders
  make_case.py tiny   DIR   one file of 1 byte
"""
import base64
import os
import random
import sys

MIB = 1024 * 1024


def mixed_chunks(rng, count, size):
    """Chunks that compress differently: noise, text, encoded noise, tables."""
    words = [bytes(rng.choice(b"etaoinshrdlucmfw") for _ in range(rng.randint(2, 9))) for _ in range(2000)]
    text = b" ".join(rng.choice(words) for _ in range(4 * MIB // 5))[: 4 * MIB]
    for i in range(count):
        kind = i % 4
        if kind == 0:
            yield rng.randbytes(size)
        elif kind == 1:
            start = rng.randrange(len(text) - size)
            yield text[start : start + size]
        elif kind == 2:
            yield base64.b64encode(rng.randbytes(size * 3 // 4 + 3))[:size]
        else:
            base = rng.randrange(1 << 20)
            yield b"".join((base + j).to_bytes(4, "little") + (j % 251).to_bytes(4, "little") for j in range(size // 8))


def main():
    kind, folder = sys.argv[1], sys.argv[2]
    rng = random.Random(kind)
    os.makedirs(folder, exist_ok=True)
    names = []
    if kind in ("huge", "large"):
        with open(os.path.join(folder, "big.dat"), "wb") as out:
            for chunk in mixed_chunks(rng, 1024 if kind == "huge" else 192, MIB):
                out.write(chunk)
        names.append("big.dat")
    elif kind == "medium":
        for i, chunk in enumerate(mixed_chunks(rng, 200, MIB)):
            name = "m%03d.dat" % i
            with open(os.path.join(folder, name), "wb") as out:
                out.write(chunk)
            names.append(name)
    elif kind in ("small", "spread"):
        count = 10000 if kind == "small" else 2000
        chunks = mixed_chunks(rng, count, 8 * 1024)
        for i in range(count):
            sub = "d%02d" % (i // 100)
            os.makedirs(os.path.join(folder, sub), exist_ok=True)
            name = "%s/f%04d.dat" % (sub, i)
            with open(os.path.join(folder, name), "wb") as out:
                out.write(next(chunks)[: rng.randint(1024, 8 * 1024)])
            names.append(name)
    elif kind == "tiny":
        with open(os.path.join(folder, "one.dat"), "wb") as out:
            out.write(b"1")
        names.append("one.dat")
    else:
        sys.exit("unknown case " + kind)
    with open(os.path.join(folder, "..", "names.txt"), "w") as out:
        out.write("\n".join(names) + "\n")


if __name__ == "__main__":
    main()
