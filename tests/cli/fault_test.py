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
import signal
import stat
import subprocess
import sys
import time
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


class FaultCase(cli_support.FolderCase):
    """Runs the program with a fault injected, in a folder with a text, noise,
    a packed file and an old output."""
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

    def fault_env(self, fault):
        env = dict(os.environ, LD_PRELOAD=LIBRARY)
        # A sanitized program wants its runtime first among the libraries;
        # the preloaded one does without it, so the order does not matter.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"),
                                                       "verify_asan_link_order=0"]))
        env.pop("MORVA_IO_FAULT", None)
        if fault:
            env["MORVA_IO_FAULT"] = fault
        return env

    def run_pack(self, fault, *args, memory_mb=None):
        env = self.fault_env(fault)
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
        FaultCase.survived += 1


class InjectedFaults(FaultCase):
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
        self.assertFalse(os.path.exists(self.path("outputs")))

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


class Limits(FaultCase):
    """Threads that cannot start, and a disk not waited for where nothing is at stake."""

    def test_work_goes_on_with_the_threads_that_start(self):
        # Past the size from which one input is shared out among threads.
        rng = random.Random(5)
        big = b"".join(b"%d %s\n" % (i, b"abc" * (i % 11)) for i in range(200000))
        big += rng.randbytes(1 << 20)
        self.put("big.bin", big)
        self.assertEqual(self.run_pack(None, "pack", "big.bin", "-o", "one.pk", "-j", "1").returncode, 0)
        packed = [self.packed_text, self.get("one.pk")]
        for i in range(6):
            self.put("p%d.pk" % i, packed[i % 2])
        files = ["p%d.pk" % i for i in range(6)]
        for threads in (0, 1, 2):
            with self.subTest(threads=threads):
                fault = "threads:%d" % threads
                result = self.run_pack(fault, "verify", "-j", "64", *files)
                self.assertEqual(result.returncode, 0, result)
                self.assertEqual(result.stdout.decode().splitlines(),
                                 ["%s: ok" % f for f in files])
                result = self.run_pack(fault, "pack", "-q", "-f", "-j", "8", "big.bin", "-o", "many.pk")
                self.assertEqual(result.returncode, 0, result)
                self.assertEqual(self.get("many.pk"), self.get("one.pk"))
                result = self.run_pack(fault, "unpack", "-q", "-f", "-j", "8", *files, "-d", "back")
                self.assertEqual(result.returncode, 0, result)
                self.assertEqual(self.get(os.path.join("back", "p1.pk")), big)
                self.assertEqual(self.leftovers(), [])

    @unittest.skipIf(SANITIZED, "the sanitizer limits single blocks, not the sum")
    def test_files_short_of_memory_beside_others_are_done_alone(self):
        # Each file restores to 40 MB; four at once do not fit in 150 MB,
        # one at a time do.
        self.put("zeros.bin", bytes(40000000))
        self.assertEqual(self.run_pack(None, "pack", "zeros.bin", "-o", "zeros.pk").returncode, 0)
        os.remove(self.path("zeros.bin"))
        files = []
        for i in range(4):
            files.append("z%d.pk" % i)
            os.link(self.path("zeros.pk"), self.path(files[-1]))
        result = self.run_pack(None, "verify", "-j", "4", *files, memory_mb=150)
        self.assertEqual(result.returncode, 0, result)
        result = self.run_pack(None, "unpack", "-q", "-j", "4", *files, "-d", "back", memory_mb=150)
        self.assertEqual(result.returncode, 0, result)
        self.assertEqual(sorted(os.listdir(self.path("back"))), files)
        # 64 threads' stacks alone pass a limit of 60 MB (ulimit -v): most
        # cannot start, and those that do check every file.
        result = self.run_pack(None, "verify", "-q", "-j", "64", *(files * 20), memory_mb=60)
        self.assertEqual((result.returncode, result.stdout), (0, b""), result)

    def test_only_an_output_that_replaces_a_file_waits_for_the_disk(self):
        # fsync fails: only the outputs that are forced to disk fail.
        cases = [
            (["pack", "text.txt", "-o", "new"], 0),
            (["pack", "text.txt", "-o", "new", "--sync"], EXIT_FAILED),
            (["pack", "text.txt", "-o", "out", "-f"], EXIT_FAILED),
            (["unpack", "text.pk", "-o", "new2", "-f"], 0),
        ]
        for args, code in cases:
            with self.subTest(args=args):
                result = self.run_pack("fsync", *args)
                if code:
                    self.expect_failure(result, "cannot write (Input/output error)")
                else:
                    self.assertEqual(result.returncode, 0, result)
                self.assertEqual(self.get("out"), OLD_OUTPUT)
                if os.path.exists(self.path("new")):
                    os.remove(self.path("new"))


class EndingSignals(FaultCase):
    """Ctrl-C, kill and a closed terminal while a large output is being written."""

    def interrupt(self, signal_number, args, temps_wanted):
        # Writes are slowed down, so the program is caught while the
        # temporary files are there.
        proc = subprocess.Popen([PROGRAM] + args, cwd=self.dir, env=self.fault_env("slow"),
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 60
        while len(self.leftovers()) < temps_wanted and time.monotonic() < deadline:
            time.sleep(0.01)
        self.assertEqual(len(self.leftovers()), temps_wanted)
        proc.send_signal(signal_number)
        err = proc.communicate(timeout=60)[1].decode()
        self.assertEqual(proc.returncode, -signal_number, err)
        self.assertEqual(self.leftovers(), [])

    def test_a_signal_removes_every_temporary_file_and_ends_as_the_signal_does(self):
        rng = random.Random(3)
        self.put("big.bin", rng.randbytes(3 << 20))
        self.put("big2.bin", rng.randbytes(3 << 20))
        for signal_number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=signal_number):
                self.interrupt(signal_number, ["pack", "big.bin", "-o", "out", "-f"], 1)
                self.assertEqual(self.get("out"), OLD_OUTPUT)
        self.interrupt(signal.SIGINT, ["pack", "big.bin", "big2.bin", "-d", "outputs", "-j", "2"], 2)
        self.assertEqual(os.listdir(self.path("outputs")), [])

    def test_messages_to_a_reader_that_went_away_leave_no_temporary_file(self):
        # `pack ... -d out 2>&1 | head -1`: the next line the program prints
        # raises SIGPIPE while the outputs after it are still being written.
        rng = random.Random(5)
        self.put("big.bin", rng.randbytes(3 << 20))
        self.put("bigger.bin", rng.randbytes(6 << 20))
        reader, writer = os.pipe()
        proc = subprocess.Popen([PROGRAM, "pack", "text.txt", "big.bin", "bigger.bin", "-d",
                                 "outputs", "-j", "2"], cwd=self.dir, env=self.fault_env("slow"),
                                stdout=subprocess.DEVNULL, stderr=writer)
        os.close(writer)
        with os.fdopen(reader, "rb") as messages:
            self.assertIn(b"text.txt -> ", messages.readline())
        proc.wait(timeout=60)
        self.assertEqual(proc.returncode, -signal.SIGPIPE)
        self.assertEqual(self.leftovers(), [])
        self.assertNotIn("bigger.bin", os.listdir(self.path("outputs")))


if __name__ == "__main__":
    outcome = unittest.main(argv=[sys.argv[0]] + UNITTEST_ARGS, verbosity=1, exit=False)
    print("fault injection: morva-pack survived %d injected faults" % FaultCase.survived)
    sys.exit(0 if outcome.result.wasSuccessful() else 1)
