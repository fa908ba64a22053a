#!/usr/bin/env python3
"""morva-pack meets faults it cannot prevent, a source deleted or turned into a folder between its check and its read, a disk that fills up, a write error that shows only at fsync or close, a rename that fails, a full device, memory it cannot have, and each ends in exit 1 with one line naming the file and the cause, no temporary file left and an existing output as it was."""
# Usage: fault_test.py MORVA_PACK IO_FAULTS_LIBRARY [unittest args]
# The faults come from io_faults.c, preloaded into the program. In the
# sanitize build the program runs under AddressSanitizer, whose leak check
# at exit also proves that every failing path freed what it took. As root,
# permission bits stop no write, so read-only files are not among the
# faults here; a full disk, a failing fsync, close or rename and /dev/full
# make the writes fail instead.
import os
import random
import resource
import stat
import subprocess
import sys
import unittest

import cli_support
from cli_support import with_checksum

_args = sys.argv[1:]
PROGRAM, LIBRARY = os.path.abspath(_args[0]), os.path.abspath(_args[1])
UNITTEST_ARGS = _args[2:]
with open(PROGRAM, "rb") as _program:
    SANITIZED = b"__asan_init" in _program.read()
EXIT_FAILED = 1
OLD_OUTPUT = b"the old output, to be kept"
SANITIZER_MARKS = ("AddressSanitizer", "LeakSanitizer", "runtime error")


def sample_text():
    return b"".join(b"SEND 0x%02X ; line %d of the script\r\n" % (i % 256, i) for i in range(400))


def packed_claiming(original_size):
    """A packed file that passes every check but claims `original_size`."""
    return with_checksum(bytes.fromhex("0B191212 00000000") + original_size.to_bytes(4, "little") +
                         bytes.fromhex("21222300"))


def sample_noise():
    rng = random.Random(17)
    return bytes(rng.getrandbits(8) for _ in range(50000))


class InjectedFaults(cli_support.FolderCase):
    FOLDER_PREFIX = "morva-pack-faults-"
    survived = 0

    def setUp(self):
        super().setUp()
        self.put("text.txt", sample_text())
        self.put("noise.bin", sample_noise())
        packed = self.run_pack(None, "pack", "text.txt", "-o", "text.pk")
        self.assertEqual(packed.returncode, 0, packed)
        self.packed_text = self.get("text.pk")
        self.put("out", OLD_OUTPUT)

    def run_pack(self, fault, *args, memory_mb=None):
        env = dict(os.environ, LD_PRELOAD=LIBRARY)
        # A sanitized program wants its runtime first among the libraries;
        # the preloaded one does without it, so the order does not matter.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"),
                                                       "verify_asan_link_order=0"]))
        env.pop("MORVA_IO_FAULT", None)
        if fault:
            env["MORVA_IO_FAULT"] = fault
        limit = None
        if memory_mb and SANITIZED:
            # AddressSanitizer reserves far more address space than it
            # uses, so it is told itself to refuse large blocks.
            env["ASAN_OPTIONS"] += ":allocator_may_return_null=1:max_allocation_size_mb=%d" % memory_mb
        elif memory_mb:
            def limit():
                size = memory_mb << 20
                resource.setrlimit(resource.RLIMIT_AS, (size, size))
        result = subprocess.run([PROGRAM] + list(args), cwd=self.dir, env=env,
                                capture_output=True, timeout=120, preexec_fn=limit)
        # The sanitizer says so when it refuses a block; that is the point.
        result.stderr = b"".join(line for line in result.stderr.splitlines(True)
                                 if b"AddressSanitizer failed to allocate" not in line)
        return result

    def restore_sources(self):
        """Puts back the sources that a fault deleted or made a folder of."""
        for name, data in (("text.txt", sample_text()), ("text.pk", self.packed_text)):
            if os.path.isdir(self.path(name)):
                os.rmdir(self.path(name))
            self.put(name, data)

    def leftovers(self):
        found = []
        for folder, _, names in os.walk(self.dir):
            found += [os.path.join(folder, n) for n in names if ".tmp-" in n]
        return found

    def expect_failure(self, result, cause):
        err = result.stderr.decode("utf-8", "replace")
        self.assertFalse(any(mark in err for mark in SANITIZER_MARKS), err)
        self.assertEqual(result.returncode, EXIT_FAILED, err)
        self.assertIn(cause, err)
        lines = err.splitlines()
        self.assertTrue(lines and all(line.startswith("morva-pack: ") for line in lines), err)
        self.assertEqual(self.leftovers(), [])
        InjectedFaults.survived += 1

    def test_the_library_alone_changes_nothing(self):
        result = self.run_pack(None, "pack", "noise.bin", "-o", "out", "-f")
        self.assertEqual(result.returncode, 0, result)
        result = self.run_pack(None, "unpack", "out", "-o", "back", "-f")
        self.assertEqual(result.returncode, 0, result)
        self.assertEqual(self.get("back"), sample_noise())

    def test_each_fault_fails_cleanly_and_keeps_the_old_output(self):
        cases = [
            ("source deleted after its check", "vanish:text.txt",
             ["pack", "text.txt", "-o", "out", "-f"],
             "morva-pack: text.txt: cannot read (No such file or directory)"),
            ("packed source deleted after its check", "vanish:text.pk",
             ["unpack", "text.pk", "-o", "out", "-f"],
             "morva-pack: text.pk: cannot read (No such file or directory)"),
            ("source turned into a folder after its check", "folder:text.txt",
             ["pack", "text.txt", "-o", "out", "-f"],
             "morva-pack: text.txt: cannot read (Is a directory)"),
            ("disk fills up after 4 KiB", "full:4096",
             ["pack", "noise.bin", "-o", "out", "-f"],
             "morva-pack: out: cannot write (No space left on device)"),
            ("disk full, restoring", "full:0",
             ["unpack", "text.pk", "-o", "out", "-f"],
             "morva-pack: out: cannot write (No space left on device)"),
            ("fsync fails", "fsync", ["pack", "text.txt", "-o", "out", "-f"],
             "morva-pack: out: cannot write (Input/output error)"),
            ("close fails", "close", ["unpack", "text.pk", "-o", "out", "-f"],
             "morva-pack: out: cannot write (Input/output error)"),
            ("rename fails", "rename", ["pack", "text.txt", "-o", "out", "-f"],
             "morva-pack: out: cannot write (Invalid cross-device link)"),
        ]
        for what, fault, args, cause in cases:
            with self.subTest(what):
                self.expect_failure(self.run_pack(fault, *args), cause)
                self.assertEqual(self.get("out"), OLD_OUTPUT)
                self.restore_sources()

    def test_new_outputs_are_not_left_behind(self):
        # Without -f the output is moved into place by renameat2 without
        # replacing; a failure there, or a full disk, leaves no file at all.
        for fault in ("rename", "full:100"):
            with self.subTest(fault):
                self.expect_failure(self.run_pack(fault, "pack", "noise.bin", "-o", "new"),
                                    "morva-pack: new: cannot write")
                self.assertFalse(os.path.exists(self.path("new")))
        result = self.run_pack("full:0", "pack", "text.txt", "noise.bin", "-d", "outputs", "-j", "2")
        self.expect_failure(result, "cannot write (No space left on device)")
        self.assertEqual(result.stderr.decode().count("\n"), 2, result)
        self.assertEqual(os.listdir(self.path("outputs")), [])

    def test_memory_that_cannot_be_had_is_reported(self):
        # The input is held whole: one larger than the memory cannot be read.
        self.put("big.bin", bytes(range(256)) * (1 << 18))
        result = self.run_pack(None, "pack", "big.bin", "-o", "out", "-f", memory_mb=40)
        self.expect_failure(result, "morva-pack: big.bin: not enough memory")
        self.assertEqual(self.get("out"), OLD_OUTPUT)

    def test_memory_stays_near_the_input_whatever_the_output(self):
        # Packing holds the 64 MiB input and a small buffer, not room for
        # twice the input; restoring and checking hold a window, not the
        # original, so a file that claims 1 GiB costs nothing before its
        # stream turns out short.
        self.put("big.bin", bytes(range(256)) * (1 << 18))
        self.put("claim.pk", packed_claiming(1 << 30))
        memory_mb = 100 if SANITIZED else 200
        outputs = []
        for args in (["pack", "big.bin", "-o", "big.pk", "-f"],
                     ["pack", "big.bin", "-c"],
                     ["verify", "big.pk", "big.pk", "big.pk", "big.pk", "-j", "4"],
                     ["unpack", "big.pk", "-o", "back", "-f"]):
            with self.subTest(" ".join(args)):
                result = self.run_pack(None, *args, memory_mb=memory_mb)
                self.assertEqual(result.returncode, 0, result.stderr)
                outputs.append(result.stdout)
        self.assertEqual(outputs[1], self.get("big.pk"))
        self.assertEqual(self.get("back"), self.get("big.bin"))
        for args in (["verify", "claim.pk"], ["info", "claim.pk"],
                     ["unpack", "claim.pk", "-o", "out", "-f"]):
            with self.subTest(" ".join(args)):
                result = self.run_pack(None, *args, memory_mb=memory_mb)
                err = (result.stdout + result.stderr).decode()
                self.assertEqual(result.returncode, EXIT_FAILED, err)
                self.assertIn("damaged stream", err)
        self.assertEqual(self.get("out"), OLD_OUTPUT)
        self.assertEqual(self.leftovers(), [])

    def test_a_full_device_is_reported(self):
        for args in (["pack", "text.txt", "-o", "/dev/full"],
                     ["unpack", "text.pk", "-o", "/dev/full"]):
            with self.subTest(args[0]):
                self.expect_failure(self.run_pack(None, *args),
                                    "morva-pack: /dev/full: cannot write (No space left on device)")
        self.assertTrue(stat.S_ISCHR(os.stat("/dev/full").st_mode))


if __name__ == "__main__":
    outcome = unittest.main(argv=[sys.argv[0]] + UNITTEST_ARGS, verbosity=1, exit=False)
    print("fault injection: morva-pack survived %d injected faults" % InjectedFaults.survived)
    sys.exit(0 if outcome.result.wasSuccessful() else 1)
