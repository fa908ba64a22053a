#!/usr/bin/env python3
"""morva-pack packs, verifies and restores a 1 GiB file: the 32-bit Windows build, large-address-aware, holds the input and a small buffer while packing and a window while restoring, so sizes the 32-bit address space cannot hold twice go through."""
# Usage: large_file_test.py [--wine RUNNER] MORVA_PACK [unittest args]
# Prints how long each step took; nothing is timed against a limit.
import hashlib
import os
import subprocess
import sys
import time
import unittest

import cli_support

_args = sys.argv[1:]
WINE = bool(_args) and _args[0] == "--wine"
RUNNER = [os.path.abspath(_args[1])] if WINE else []
if WINE:
    _args = _args[2:]
PROGRAM = os.path.abspath(_args[0])
UNITTEST_ARGS = _args[1:]

# Repetitive data packs quickly: 1000 script lines over and over, in
# blocks of 4 MiB, 256 times.
BLOCK = (b"".join(b"SEND 0x%02X ; line %04d of a script\r\n" % (i % 256, i)
                  for i in range(1000)) * 200)[:4 << 20]
BLOCKS = 256


def run(cwd, *args):
    started = time.monotonic()
    # Output to files, not pipes: a first Wine program's server would hold
    # pipes open after the program ends.
    with open(os.devnull, "wb") as nowhere:
        code = subprocess.call(RUNNER + [PROGRAM] + list(args), cwd=cwd, stdout=nowhere,
                               stderr=subprocess.STDOUT, timeout=900)
    return code, time.monotonic() - started


def digest_of(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for piece in iter(lambda: f.read(4 << 20), b""):
            digest.update(piece)
    return digest.hexdigest()


class LargeFile(cli_support.FolderCase):
    FOLDER_PREFIX = "morva-pack-large-"

    def test_a_1_gib_file_packs_verifies_and_restores(self):
        expected = hashlib.sha256()
        with open(self.path("big.bin"), "wb") as f:
            for _ in range(BLOCKS):
                f.write(BLOCK)
                expected.update(BLOCK)
        size = len(BLOCK) * BLOCKS
        figures = []
        for args in (["pack", "-q", "big.bin", "-o", "big.pk"],
                     ["verify", "-q", "big.pk"],
                     ["unpack", "-q", "big.pk", "-o", "back.bin"]):
            code, seconds = run(self.dir, *args)
            self.assertEqual(code, 0, " ".join(args))
            figures.append("%s %.1f s" % (args[0], seconds))
        self.assertEqual(os.path.getsize(self.path("back.bin")), size)
        self.assertEqual(digest_of(self.path("back.bin")), expected.hexdigest())
        print("large file: %d bytes, packed to %d; %s" %
              (size, os.path.getsize(self.path("big.pk")), ", ".join(figures)))


if __name__ == "__main__":
    outcome = unittest.main(argv=[sys.argv[0]] + UNITTEST_ARGS, verbosity=1, exit=False)
    sys.exit(0 if outcome.result.wasSuccessful() else 1)
