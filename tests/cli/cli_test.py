#!/usr/bin/env python3
"""morva-pack, run as a program, does each command's work byte for byte as the in-memory engines do, reports every failure on one line with exit codes 0/1/2, and never leaves a partial or clobbered output."""
# Usage: cli_test.py [--wine RUNNER] MORVA_PACK PACK_REFERENCE [unittest args]
# With --wine the two programs are Windows executables started through
# RUNNER (scripts/wine-run.sh), and only the tests of the main paths run.
import base64
import hashlib
import os
import pty
import random
import resource
import select
import signal
import stat
import subprocess
import sys
import threading
import time
import unittest

import cli_support
from cli_support import checksum32, with_checksum

# The command line is read before the tests are defined, since some of
# them are left out under Wine.
_args = sys.argv[1:]
WINE = bool(_args) and _args[0] == "--wine"
RUNNER = [_args[1]] if WINE else []
if WINE:
    _args = _args[2:]
PROGRAM, REFERENCE = os.path.abspath(_args[0]), os.path.abspath(_args[1])
UNITTEST_ARGS = _args[2:]
with open(PROGRAM, "rb") as _program:
    SANITIZED = b"__asan_init" in _program.read()

ABC_PACKED = bytes.fromhex("0B191212 9432A2A6 03000000 21222300")
EXIT_OK, EXIT_FAILED, EXIT_USAGE = 0, 1, 2


def samples():
    """Inputs of the kinds scripts and resources come in."""
    rng = random.Random(6)
    text = b"".join(b"line %d: the quick brown fox jumps over the lazy dog\r\n" % i
                    for i in range(3000))
    counter = b"".join(i.to_bytes(2, "little") for i in range(40000))
    return {
        "one.bin": b"\x00",
        "text.txt": text,
        "runs.bin": b"\x61" * 70000 + b"\x62" * 5 + b"\x00" * 140000,
        "random.bin": bytes(rng.getrandbits(8) for _ in range(150000)),
        "counter.bin": counter,
    }


class Result:
    """A run's exit code, its standard output as bytes (`out`) and as text
    with Windows line ends made plain (`text`), and its standard error."""

    def __init__(self, code, out, err):
        self.code, self.out, self.err = code, out, err
        self.text = out.replace(b"\r\n", b"\n").decode("utf-8", "replace") if WINE else \
            out.decode("utf-8", "replace")

    def __repr__(self):
        return "exit %d, stdout %r, stderr %r" % (self.code, self.out[:200], self.err)


def run_program(program, args, cwd, stdin=b"", stdout=None):
    proc = subprocess.run(RUNNER + [program] + list(args), cwd=cwd, input=stdin,
                          stdout=stdout if stdout is not None else subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=120)
    # Under Wine the runner may add chatter of its own; only morva-pack's
    # lines are kept.
    err = proc.stderr.decode("utf-8", "replace")
    if WINE:
        err = "".join(line for line in err.replace("\r\n", "\n").splitlines(True)
                      if "setlocale" not in line and not line.startswith("wine:"))
    return Result(proc.returncode, proc.stdout or b"", err)


class CliCase(cli_support.FolderCase):
    FOLDER_PREFIX = "morva-pack-test-"

    def run_pack(self, *args, stdin=b"", stdout=None):
        return run_program(PROGRAM, args, self.dir, stdin, stdout)

    def reference(self, mode, src, dst):
        result = run_program(REFERENCE, [mode, src, dst], self.dir)
        self.assertEqual(result.code, 0, result)
        return self.get(dst)

    def expect(self, result, code, err_has=None):
        self.assertEqual(result.code, code, result)
        if err_has is not None:
            self.assertIn(err_has, result.err, result)
        if code == EXIT_FAILED and err_has is not None:
            # One line per failure, naming the file: "morva-pack: NAME: cause".
            self.assertTrue(any(line.startswith("morva-pack: ") and err_has.strip() in line
                                for line in result.err.splitlines()), result)

    def no_temp_files(self, folder=None):
        leftovers = [n for n in os.listdir(folder or self.dir) if ".tmp-" in n]
        self.assertEqual(leftovers, [])


class PackAndUnpack(CliCase):
    def test_abc_gives_the_known_packed_file_in_every_form(self):
        self.put("abc", b"abc")
        self.expect(self.run_pack("pack", "abc", "-o", "a.pk"), EXIT_OK)
        self.expect(self.run_pack("pack", "abc", "b.pk"), EXIT_OK)
        to_stdout = self.run_pack("pack", "abc", "-c")
        from_stdin = self.run_pack("pack", "-", "-c", stdin=b"abc")
        self.assertEqual(self.get("a.pk"), ABC_PACKED)
        self.assertEqual(self.get("b.pk"), ABC_PACKED)
        self.assertEqual(to_stdout.out, ABC_PACKED)
        self.assertEqual(from_stdin.out, ABC_PACKED)
        self.assertIn("abc -> a.pk", self.run_pack("pack", "abc", "-o", "a.pk", "-f").err)

        self.expect(self.run_pack("unpack", "a.pk", "-o", "abc.1"), EXIT_OK)
        self.expect(self.run_pack("unpack", "a.pk", "abc.2"), EXIT_OK)
        self.assertEqual(self.get("abc.1"), b"abc")
        self.assertEqual(self.get("abc.2"), b"abc")
        self.assertEqual(self.run_pack("unpack", "-", "-c", stdin=ABC_PACKED).out, b"abc")
        self.assertEqual(self.run_pack("unpack", "a.pk", "-o", "-").out, b"abc")
        self.no_temp_files()

    def test_folder_of_files_packs_verifies_and_restores_as_the_engines_do(self):
        originals = samples()
        os.mkdir(self.path("src"))
        for name, data in originals.items():
            self.put(os.path.join("src", name), data)
        names = sorted(originals)
        inputs = [os.path.join("src", n) for n in names]

        # "packed" does not exist yet: -d makes it.
        self.expect(self.run_pack("pack", *inputs, "-d", "packed", "-j", "3", "-q"), EXIT_OK)
        self.assertEqual(sorted(os.listdir(self.path("packed"))), names)
        for name in names:
            expected = self.reference("pack", os.path.join("src", name), "ref.pk")
            self.assertEqual(self.get(os.path.join("packed", name)), expected, name)

        packed = [os.path.join("packed", n) for n in names]
        verified = self.run_pack("verify", *packed, "-j", "2")
        self.expect(verified, EXIT_OK)
        self.assertEqual(verified.text.splitlines(),
                         ["%s: ok" % p for p in packed])

        self.expect(self.run_pack("unpack", *packed, "-d", "restored", "-j4"), EXIT_OK)
        for name in names:
            self.assertEqual(self.get(os.path.join("restored", name)), originals[name], name)
        self.no_temp_files(self.path("packed"))
        self.no_temp_files(self.path("restored"))

    def test_large_inputs_pack_the_same_on_several_threads(self):
        # Past the size from which one input is shared among threads: text,
        # a long run of one byte and random bytes, several chunks of each.
        rng = random.Random(8)
        text = b"".join(b"%d %s\r\n" % (i, b"the lazy dog " * (i % 7)) for i in range(60000))
        big = text + b"\x33" * 1500000 + rng.randbytes(1200000) + text[:900000]
        self.put("big.bin", big)
        self.put("big2.bin", big[::-1])
        self.expect(self.run_pack("pack", "big.bin", "-o", "one.pk", "-j", "1", "-q"), EXIT_OK)
        self.expect(self.run_pack("pack", "big.bin", "-o", "four.pk", "-j", "4"), EXIT_OK)
        self.assertEqual(self.get("four.pk"), self.get("one.pk"))
        # Without -j: one thread a processor, the same bytes.
        self.expect(self.run_pack("pack", "big.bin", "-o", "default.pk", "-q"), EXIT_OK)
        self.assertEqual(self.get("default.pk"), self.get("one.pk"))
        self.assertEqual(self.get("one.pk"), self.reference("pack", "big.bin", "ref.pk"))
        # Two inputs on 8 threads: 4 for each.
        self.expect(self.run_pack("pack", "big.bin", "big2.bin", "-d", "out", "-j", "8"),
                    EXIT_OK)
        self.assertEqual(self.get(os.path.join("out", "big.bin")), self.get("one.pk"))
        self.assertEqual(self.get(os.path.join("out", "big2.bin")),
                         self.reference("pack", "big2.bin", "ref2.pk"))

    def test_chinese_file_names_keep_their_name_in_a_folder(self):
        # In code page 936 the second byte of 淺 is 0x5C, a backslash: the
        # name must still not be cut there.
        name = "淺水压缩.txt"
        os.mkdir(self.path("src"))
        self.put(os.path.join("src", name), b"some text")
        self.expect(self.run_pack("pack", os.path.join("src", name), "-d", "out"), EXIT_OK)
        self.assertEqual(os.listdir(self.path("out")), [name])
        restored = self.run_pack("unpack", os.path.join("out", name), "-c")
        self.expect(restored, EXIT_OK)
        self.assertEqual(restored.out, b"some text")

    def test_restoring_matches_the_engines_on_a_file_the_engines_packed(self):
        self.put("text.txt", samples()["text.txt"])
        self.reference("pack", "text.txt", "text.pk")
        expected = self.reference("unpack", "text.pk", "text.ref")
        self.expect(self.run_pack("unpack", "text.pk", "-o", "text.out"), EXIT_OK)
        self.assertEqual(self.get("text.out"), expected)

    def test_existing_output_needs_force(self):
        self.put("abc", b"abc")
        self.put("out.pk", b"keep me")
        result = self.run_pack("pack", "abc", "-o", "out.pk")
        self.expect(result, EXIT_FAILED, "morva-pack: out.pk: exists - use -f")
        self.assertEqual(self.get("out.pk"), b"keep me")
        self.expect(self.run_pack("pack", "abc", "-o", "out.pk", "-f"), EXIT_OK)
        self.assertEqual(self.get("out.pk"), ABC_PACKED)
        # A file is never replaced by its own packed or restored form.
        self.expect(self.run_pack("unpack", "out.pk", "-o", "out.pk", "-f"), EXIT_FAILED,
                    "morva-pack: out.pk: is the same file as the input (out.pk)")
        self.assertEqual(self.get("out.pk"), ABC_PACKED)
        self.no_temp_files()

    def test_some_inputs_failing_gives_exit_1_and_the_others_done(self):
        self.put("a", b"first")
        self.put("c", b"third")
        result = self.run_pack("pack", "a", "missing", "c", "-d", "out", "-j", "2")
        self.expect(result, EXIT_FAILED, "morva-pack: missing: not found")
        self.assertEqual(result.err.count("morva-pack:"), 1, result)
        self.assertEqual(sorted(os.listdir(self.path("out"))), ["a", "c"])


class OutputSafety(CliCase):
    """No command line replaces an input or a file it was not told to replace."""

    def test_the_two_operand_form_never_replaces_its_second_operand(self):
        # `pack -f *.txt` with two matching files is `pack -f a.txt b.txt`.
        self.put("a.txt", b"first")
        self.put("b.txt", b"second")
        self.put("a.pk", ABC_PACKED)
        for args in (["pack", "a.txt", "b.txt"], ["pack", "-f", "a.txt", "b.txt"],
                     ["unpack", "-f", "a.pk", "b.txt"], ["pack", "a.txt", "b.txt", "-qf"]):
            with self.subTest(args=args):
                result = self.run_pack(*args)
                self.expect(result, EXIT_FAILED,
                            "morva-pack: b.txt: exists; use -o b.txt -f to replace it\n")
                self.assertEqual(self.get("b.txt"), b"second")
        self.expect(self.run_pack("pack", "-f", "a.txt", "new.pk"), EXIT_OK)
        self.expect(self.run_pack("pack", "a.txt", "-o", "b.txt", "-f"), EXIT_OK)
        self.assertEqual(self.get("b.txt"), self.get("new.pk"))
        self.no_temp_files()

    def test_an_output_that_is_an_input_is_refused_before_any_work(self):
        self.put("a.txt", b"the input")
        self.put("x.pk", ABC_PACKED)
        self.put("other.txt", b"another input")
        cases = [
            ["pack", "-f", "a.txt", "a.txt"],
            ["pack", "-f", "a.txt", "-o", "./a.txt"],
            ["pack", "-f", "a.txt", "-d", "."],
            ["pack", "-f", "other.txt", "a.txt", "-d", "."],
            ["unpack", "-f", "x.pk", "x.pk"],
            ["unpack", "-f", "x.pk", "-o", os.path.join("..", os.path.basename(self.dir), "x.pk")],
        ]
        if WINE:
            cases.append(["pack", "-f", "a.txt", "-o", "A.TXT"])
        else:
            os.link(self.path("a.txt"), self.path("link.txt"))
            os.symlink("x.pk", self.path("symlink.pk"))
            cases += [["pack", "-f", "a.txt", "-o", "link.txt"],
                      ["unpack", "-f", "x.pk", "-o", "symlink.pk"]]
        for args in cases:
            with self.subTest(args=args):
                result = self.run_pack(*args)
                self.expect(result, EXIT_FAILED, ": is the same file as the input (")
                self.assertEqual(self.get("a.txt"), b"the input")
                self.assertEqual(self.get("x.pk"), ABC_PACKED)
                self.assertEqual(self.get("other.txt"), b"another input")
                self.assertNotIn(" -> ", result.err)
        self.no_temp_files()

    @unittest.skipIf(WINE, "standard input is redirected from a file natively")
    def test_standard_input_redirected_from_the_output_is_refused(self):
        self.put("a.txt", b"the input")
        with open(self.path("a.txt"), "rb") as source:
            proc = subprocess.run([PROGRAM, "pack", "-", "-o", "a.txt", "-f"], cwd=self.dir,
                                  stdin=source, capture_output=True, timeout=60)
        result = Result(proc.returncode, proc.stdout, proc.stderr.decode())
        self.expect(result, EXIT_FAILED, "is the same file as the input (standard input)")
        self.assertEqual(self.get("a.txt"), b"the input")

    @unittest.skipIf(WINE, "a link to the standard output's descriptor is made natively")
    def test_an_output_naming_standard_output_writes_the_redirected_file(self):
        # /dev/stdout is such a link: with standard output redirected to a
        # file, renaming a finished output over it would replace the link
        # (as root, the system's own) and leave the redirected file empty.
        self.put("a.txt", b"the input " * 100)
        self.put("x.pk", ABC_PACKED)
        os.symlink("/proc/self/fd/1", self.path("stdout"))
        packed = self.reference("pack", "a.txt", "a.ref")
        for args, expected in ((["pack", "-f", "a.txt", "-o", "stdout"], packed),
                               (["pack", "a.txt", "-o", "stdout"], packed),
                               (["pack", "a.txt", "stdout"], packed),
                               (["unpack", "-f", "x.pk", "-o", "stdout"], b"abc")):
            with self.subTest(args=args):
                with open(self.path("redirected"), "wb") as target:
                    proc = subprocess.run([PROGRAM] + args, cwd=self.dir, stdout=target,
                                          stderr=subprocess.PIPE, timeout=60)
                self.assertEqual(proc.returncode, EXIT_OK, proc.stderr)
                self.assertEqual(self.get("redirected"), expected)
                self.assertTrue(os.path.islink(self.path("stdout")))
        self.no_temp_files()

    def test_outputs_differing_in_letter_case_are_one_file_on_windows(self):
        for folder, data in (("a", b"upper"), ("b", b"lower")):
            os.mkdir(self.path(folder))
        self.put(os.path.join("a", "X"), b"upper")
        self.put(os.path.join("b", "x"), b"lower")
        result = self.run_pack("pack", "-f", os.path.join("a", "X"), os.path.join("b", "x"),
                               "-d", "out")
        if WINE:
            self.expect(result, EXIT_USAGE, "two inputs would both be written to")
            self.assertFalse(os.path.exists(self.path("out")))
        else:
            self.expect(result, EXIT_OK)
            self.assertEqual(sorted(os.listdir(self.path("out"))), ["X", "x"])

    def test_a_folder_is_not_left_behind_when_every_input_fails(self):
        self.put("empty", b"")
        self.put("a", b"a")
        result = self.run_pack("pack", "missing", "empty", "-d", "new")
        self.expect(result, EXIT_FAILED, "morva-pack: empty: is empty")
        self.assertFalse(os.path.exists(self.path("new")))
        # A folder that was there stays; one that got an output stays.
        os.mkdir(self.path("old"))
        self.expect(self.run_pack("pack", "missing", "-d", "old"), EXIT_FAILED)
        self.assertTrue(os.path.isdir(self.path("old")))
        self.expect(self.run_pack("pack", "missing", "a", "-d", "new"), EXIT_FAILED)
        self.assertEqual(os.listdir(self.path("new")), ["a"])


class InputFailures(CliCase):
    """Each cause of failure, one line naming the file, and no output left."""

    def test_each_input_failure_names_its_cause(self):
        body = samples()["text.txt"][:4000]
        self.put("body", body)
        packed = self.reference("pack", "body", "good.pk")
        damaged_stream = with_checksum(packed[:12] + packed[12:14])
        zero_size = with_checksum(packed[:8] + b"\0\0\0\0" + packed[12:])
        flipped = bytearray(packed)
        flipped[40] ^= 0x10
        cases = [
            ("unpack", "missing.pk", None, "not found"),
            ("unpack", "folder", None, "is a folder"),
            ("pack", "empty", b"", "is empty, nothing to pack"),
            ("unpack", "plain", b"just some text", "not a packed file"),
            ("unpack", "short", ABC_PACKED[:11], "not a packed file"),
            ("unpack", "flipped.pk", bytes(flipped), "checksum mismatch"),
            ("unpack", "zero.pk", zero_size, "not a packed file (its original size is 0)"),
            ("unpack", "damaged.pk", damaged_stream, "damaged stream"),
        ]
        os.mkdir(self.path("folder"))
        for command, name, content, cause in cases:
            with self.subTest(name=name):
                if content is not None:
                    self.put(name, content)
                self.put("existing", b"untouched")
                result = self.run_pack(command, name, "-o", "existing", "-f")
                self.expect(result, EXIT_FAILED, "morva-pack: %s: %s\n" % (name, cause))
                self.assertEqual(self.get("existing"), b"untouched")
                verified = self.run_pack("verify", name)
                self.expect(verified, EXIT_FAILED)
                if command == "unpack":
                    self.assertEqual(verified.text, "%s: %s\n" % (name, cause))
        self.no_temp_files()

    @unittest.skipIf(WINE, "a sparse 4 GiB file is made natively")
    def test_input_of_4_gib_is_refused_before_reading(self):
        with open(self.path("huge"), "wb") as f:
            f.truncate(4 << 30)
        result = self.run_pack("pack", "huge", "-o", "huge.pk")
        self.expect(result, EXIT_FAILED, "morva-pack: huge: too large (4 GiB or more)")
        self.assertFalse(os.path.exists(self.path("huge.pk")))
        # Standard input redirected from such a file is measured, not read:
        # with blocks of 1 GiB at most, reading it would run out of memory.
        # AddressSanitizer reserves more address space than a limit allows,
        # so a sanitized program is told itself to refuse large blocks.
        env, limit_memory = dict(os.environ), None
        if SANITIZED:
            env["ASAN_OPTIONS"] = ":".join(filter(None, [
                env.get("ASAN_OPTIONS"), "allocator_may_return_null=1:max_allocation_size_mb=1024"]))
        else:
            def limit_memory():
                resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))
        for command in ("pack", "unpack", "verify"):
            with self.subTest(command=command), open(self.path("huge"), "rb") as source:
                args = [command, "-"] + ([] if command == "verify" else ["-o", "out"])
                proc = subprocess.run([PROGRAM] + args, cwd=self.dir, stdin=source, env=env,
                                      capture_output=True, timeout=60, preexec_fn=limit_memory)
                result = Result(proc.returncode, proc.stdout, proc.stderr.decode())
                self.assertEqual(result.code, EXIT_FAILED, result)
                self.assertIn("standard input: too large (4 GiB or more)",
                              result.err + result.out.decode(), result)
                self.assertFalse(os.path.exists(self.path("out")))


class OutputFailures(CliCase):
    """A failed write leaves nothing behind and an existing output as it was."""

    def test_unwritable_targets_are_reported_and_left_alone(self):
        self.put("abc", b"abc")
        os.mkdir(self.path("folder"))
        result = self.run_pack("pack", "abc", "-o", os.path.join("no-such-folder", "x.pk"))
        self.expect(result, EXIT_FAILED, "cannot write")
        self.assertFalse(os.path.exists(self.path("no-such-folder")))
        result = self.run_pack("pack", "abc", "-o", "folder")
        self.expect(result, EXIT_FAILED, "morva-pack: folder: is a folder")
        self.assertEqual(os.listdir(self.path("folder")), [])
        # -d DIR whose name is taken by a file.
        self.put("taken", b"a file")
        result = self.run_pack("pack", "abc", "-d", "taken")
        self.expect(result, EXIT_FAILED, "taken")
        self.assertEqual(self.get("taken"), b"a file")
        self.no_temp_files()

    def test_write_errors_on_standard_output_are_reported(self):
        # Under Wine too: the exe's standard output is then the full device.
        self.put("abc", b"abc")
        self.put("abc.pk", ABC_PACKED)
        for args in (["pack", "abc", "-c"], ["unpack", "abc.pk", "-c"], ["md5", "abc"],
                     ["base64", "--decode", "YWJj"], ["info", "abc.pk"]):
            with self.subTest(args=args):
                with open("/dev/full", "wb") as full:
                    result = self.run_pack(*args, stdout=full)
                self.expect(result, EXIT_FAILED,
                            "standard output: cannot write (No space left on device)")
                self.assertEqual(result.err.count("\n"), 1, result)

    @unittest.skipUnless(WINE, "the NUL device is Windows'")
    def test_the_nul_device_is_written_in_place(self):
        self.put("abc", b"abc")
        self.expect(self.run_pack("pack", "abc", "-o", "NUL"), EXIT_OK)
        self.assertEqual(sorted(os.listdir(self.dir)), ["abc"])

    @unittest.skipIf(WINE, "devices and pipes are native")
    def test_devices_and_pipes_are_written_in_place(self):
        self.put("abc", b"abc")
        self.expect(self.run_pack("pack", "abc", "-o", "/dev/null"), EXIT_OK)
        self.assertTrue(stat.S_ISCHR(os.stat("/dev/null").st_mode))

        fifo = self.path("pipe")
        os.mkfifo(fifo)
        received = []
        def read_pipe():
            with open(fifo, "rb") as pipe:
                received.append(pipe.read())
        reader = threading.Thread(target=read_pipe, daemon=True)
        reader.start()
        result = self.run_pack("pack", "abc", "-o", "pipe")
        reader.join(30)
        self.expect(result, EXIT_OK)
        self.assertEqual(received, [ABC_PACKED])
        self.assertTrue(stat.S_ISFIFO(os.stat(fifo).st_mode))

    @unittest.skipUnless(WINE, "the console's Ctrl-C is Windows'; natively fault_test.py")
    def test_ctrl_c_removes_the_temporary_file_and_ends_as_a_failure_on_windows(self):
        # Wine turns SIGINT into the console's Ctrl-C. The temporary file is
        # open on the working thread while the handler removes it from its
        # own, and the program must not end as if it had succeeded.
        self.put("big.bin", random.Random(9).randbytes(128 << 20))
        self.put("out.pk", b"the old output")
        proc = subprocess.Popen(RUNNER + [PROGRAM, "pack", "-j1", "-f", "big.bin", "-o",
                                          "out.pk"], cwd=self.dir, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 120
        temps = []
        while not temps and proc.poll() is None and time.monotonic() < deadline:
            time.sleep(0.01)
            temps = [n for n in os.listdir(self.dir) if n.startswith("mrv.tmp-")]
        self.assertIsNone(proc.poll(), "the pack ended before it could be interrupted")
        proc.send_signal(signal.SIGINT)
        code = proc.wait(timeout=60)
        self.assertNotEqual(code, EXIT_OK)
        self.assertEqual(self.get("out.pk"), b"the old output")
        self.assertEqual(sorted(os.listdir(self.dir)), ["big.bin", "out.pk"])

    @unittest.skipIf(WINE, "a file size limit is native")
    def test_a_write_failing_midway_leaves_the_old_file_and_no_temporary(self):
        # As root no permission makes a write fail; a file size limit does,
        # after the first 4 KiB have gone out.
        def limit_file_size():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))
        self.put("random.bin", samples()["random.bin"])
        self.put("out.pk", b"the old packed file")
        proc = subprocess.run([PROGRAM, "pack", "random.bin", "-o", "out.pk", "-f"],
                              cwd=self.dir, capture_output=True, preexec_fn=limit_file_size,
                              timeout=60)
        result = Result(proc.returncode, proc.stdout, proc.stderr.decode())
        self.expect(result, EXIT_FAILED, "morva-pack: out.pk: cannot write (File too large)")
        self.assertEqual(self.get("out.pk"), b"the old packed file")
        self.no_temp_files()

    @unittest.skipUnless(WINE, "natively with the permission bits")
    def test_outputs_take_the_time_of_their_input_on_windows(self):
        self.put("abc", b"abc")
        self.put("old.pk", b"old")
        os.utime(self.path("abc"), (978307200, 978307205))
        for args in (["pack", "abc", "-o", "new.pk"], ["pack", "abc", "-o", "old.pk", "-f"]):
            with self.subTest(args=args):
                self.expect(self.run_pack(*args), EXIT_OK)
                self.assertEqual(os.stat(self.path(args[3])).st_mtime, 978307205)

    @unittest.skipIf(WINE, "permission bits are native")
    def test_a_replaced_file_keeps_its_permissions(self):
        self.put("abc", b"abc")
        self.put("out.pk", b"old")
        os.chmod(self.path("out.pk"), 0o640)
        self.expect(self.run_pack("pack", "abc", "-o", "out.pk", "-f"), EXIT_OK)
        self.assertEqual(stat.S_IMODE(os.stat(self.path("out.pk")).st_mode), 0o640)


@unittest.skipIf(WINE, "permission bits, times and name lengths are checked natively")
class OutputConventions(CliCase):
    """A new output looks like its input: its permission bits and time; any name fits."""

    def test_outputs_take_the_permission_bits_and_time_of_their_input(self):
        self.put("abc", b"abc")
        self.put("abc.pk", ABC_PACKED)
        old_time = 978307200  # 2001-01-01
        # (input's mode, output's mode before or None when new, output's mode after)
        cases = [
            ("pack", 0o600, None, 0o600),
            ("pack", 0o604, None, 0o604),
            ("pack", 0o4755, None, 0o755),
            ("unpack", 0o640, None, 0o640),
            ("pack", 0o644, 0o640, 0o640),
            ("pack", 0o600, 0o644, 0o600),
        ]
        for command, source_mode, before, after in cases:
            with self.subTest(command=command, source=oct(source_mode), before=before):
                source = "abc" if command == "pack" else "abc.pk"
                os.chmod(self.path(source), source_mode)
                os.utime(self.path(source), (old_time, old_time + 5))
                if os.path.exists(self.path("out")):
                    os.remove(self.path("out"))
                if before is not None:
                    self.put("out", b"old")
                    os.chmod(self.path("out"), before)
                self.expect(self.run_pack(command, source, "-o", "out", "-f"), EXIT_OK)
                st = os.stat(self.path("out"))
                self.assertEqual(stat.S_IMODE(st.st_mode), after)
                self.assertEqual(st.st_mtime, old_time + 5)
        # Standard input has no bits to give: a new file's usual ones.
        os.remove(self.path("out"))
        self.expect(self.run_pack("pack", "-", "-o", "out", stdin=b"abc"), EXIT_OK)
        mask = os.umask(0)
        os.umask(mask)
        self.assertEqual(stat.S_IMODE(os.stat(self.path("out")).st_mode), 0o666 & ~mask)

    def test_names_as_long_as_a_name_may_be(self):
        self.put("abc", b"abc")
        names = ["n" * 245, "l" * 255, "压" * 85, "x" + "压" * 84 + "y"]
        for name in names:
            with self.subTest(length=len(name.encode())):
                self.expect(self.run_pack("pack", "abc", "-o", name), EXIT_OK)
                self.assertEqual(self.get(name), ABC_PACKED)
                self.expect(self.run_pack("unpack", name, "-d", "out"), EXIT_OK)
                self.assertEqual(self.get(os.path.join("out", name)), b"abc")
                self.expect(self.run_pack("pack", "abc", "-o", name, "-f"), EXIT_OK)
        self.no_temp_files()
        self.no_temp_files(self.path("out"))


@unittest.skipIf(WINE, "the same code on both systems; natively is enough")
class Usage(CliCase):
    def test_command_lines_that_make_no_sense_exit_2(self):
        self.put("a", b"a")
        self.put("b", b"b")
        os.mkdir(self.path("x"))
        self.put(os.path.join("x", "a"), b"other a")
        cases = [
            [],
            ["squash", "a"],
            ["pack", "a"],
            ["pack", "a", "b", "-o", "c"],
            ["pack", "a", "b", "c"],
            ["pack", "a", "-o", "c", "-d", "d"],
            ["pack", "a", "-c", "-o", "c"],
            ["pack", "a", "b", "-c"],
            ["pack", "a", "-o"],
            ["pack", "a", "-o", "c", "-j", "0"],
            ["pack", "a", "-o", "c", "-j", "many"],
            ["pack", "a", "-o", "c", "--gbk"],
            ["pack", "-", "-d", "out"],
            ["pack", "a", "x/a", "-d", "out"],
            ["unpack", "-", "-", "-d", "out"],
            ["verify"],
            ["verify", "a", "-o", "b"],
            ["md5"],
            ["md5", "a", "b"],
            ["base64", "--bogus", "a"],
            ["hwcode", "extra"],
            ["help", "squash"],
            ["help", "pack", "extra"],
            ["--version", "extra"],
            ["pack", "a", "-o", ""],
            ["pack", "a", "-d", ""],
            ["pack", "a", "-o", "c", "-j", " 4"],
            ["pack", "a", "-o", "c", "-j", "4 "],
            ["pack", "a", "-o", "c", "-j+4"],
            ["pack", "a", "-o", "c", "-j", "065"],
            ["pack", "a", "-fx", "-o", "c"],
            ["pack", "a", "-fo"],
            ["verify", "a", "-qo", "c"],
        ]
        for args in cases:
            with self.subTest(args=args):
                result = self.run_pack(*args)
                self.expect(result, EXIT_USAGE, "morva-pack")
                self.assertIn("--help", result.err)
        self.assertFalse(os.path.exists(self.path("out")))
        self.assertFalse(os.path.exists(self.path("c")))

    def test_bundled_flags_and_attached_values_as_getopt_takes_them(self):
        self.put("abc", b"abc")
        self.put("old", b"old")
        cases = [
            (["pack", "-fq", "abc", "-oold"], "old"),
            (["pack", "abc", "-qfoold"], "old"),
            (["pack", "abc", "-qj2", "-o", "new1"], "new1"),
            (["pack", "-qfj", "3", "abc", "-d", "dir"], os.path.join("dir", "abc")),
            (["pack", "abc", "-o", "-dash", "-q"], "-dash"),
        ]
        for args, output in cases:
            with self.subTest(args=args):
                result = self.run_pack(*args)
                self.expect(result, EXIT_OK)
                self.assertEqual(result.err, "")
                self.assertEqual(self.get(output), ABC_PACKED)

    def test_help_for_the_tool_and_each_command(self):
        tool = self.run_pack("--help")
        self.expect(tool, EXIT_OK)
        for line in (b"0  everything was done", b"1  some inputs failed", b"2  the command line"):
            self.assertIn(line, tool.out)
        for command in ("pack", "unpack", "verify", "info", "md5", "base64", "hwcode"):
            with self.subTest(command=command):
                own = self.run_pack(command, "--help")
                self.expect(own, EXIT_OK)
                self.assertIn(b"Usage: morva-pack " + command.encode(), own.out)
                self.assertIn(b"Exit status", own.out)
                self.assertEqual(self.run_pack("help", command).out, own.out)
        self.assertIn(b"no limit", self.run_pack("md5", "--help").out)
        version = self.run_pack("--version")
        self.expect(version, EXIT_OK)
        self.assertTrue(version.out.startswith(b"morva-pack "), version)


class VerifyAndInfo(CliCase):
    def test_verify_reports_each_file_and_fails_if_any_fails(self):
        self.put("good.pk", ABC_PACKED)
        self.put("bad.pk", ABC_PACKED[:5] + b"\xff" + ABC_PACKED[6:])
        result = self.run_pack("verify", "good.pk", "bad.pk", "gone.pk")
        self.expect(result, EXIT_FAILED)
        self.assertEqual(result.text.splitlines(),
                         ["good.pk: ok", "bad.pk: checksum mismatch", "gone.pk: not found"])
        quiet = self.run_pack("verify", "-q", "good.pk", "bad.pk")
        self.assertEqual(quiet.text, "bad.pk: checksum mismatch\n")
        self.expect(self.run_pack("verify", "good.pk", "good.pk", "-", stdin=ABC_PACKED), EXIT_OK)

    def test_bytes_after_the_stream_are_told_and_still_restored(self):
        # The window and the interpreter restore such files, so they are
        # good; verify and info say what follows the stream's last word.
        for extra, told in ((b"", ""), (b"\x01", ", 1 byte after the stream"),
                            (b"\x01\x02", ", 2 bytes after the stream"),
                            (b"xyz", ", 3 bytes after the stream")):
            with self.subTest(extra=extra):
                self.put("long.pk", with_checksum(ABC_PACKED + extra))
                verified = self.run_pack("verify", "long.pk")
                self.expect(verified, EXIT_OK)
                self.assertEqual(verified.text, "long.pk: ok%s\n" % told)
                info = self.run_pack("info", "long.pk")
                self.expect(info, EXIT_OK)
                self.assertIn("  stream length  %d bytes\n" % (4 + len(extra)), info.text)
                self.assertIn("  verifies       yes%s\n" % told, info.text)
                self.assertEqual(self.run_pack("unpack", "long.pk", "-c").out, b"abc")

    def test_info_shows_sizes_ratio_checksum_and_verdict(self):
        self.put("abc.pk", ABC_PACKED)
        self.put("bad.pk", ABC_PACKED[:-1] + b"\x01")
        self.put("plain", b"not packed at all")
        result = self.run_pack("info", "abc.pk", "bad.pk", "plain")
        self.expect(result, EXIT_FAILED, "morva-pack: plain: not a packed file")
        self.assertEqual(result.text, "\n".join([
            "abc.pk",
            "  original size  3 bytes",
            "  stream length  4 bytes",
            "  ratio          533.3% (packed file of 16 bytes to the original)",
            "  checksum       A6A23294 (matches)",
            "  verifies       yes",
            "bad.pk",
            "  original size  3 bytes",
            "  stream length  4 bytes",
            "  ratio          533.3% (packed file of 16 bytes to the original)",
            "  checksum       A6A23294 (the contents give %08X)" % checksum32(
                ABC_PACKED[8:-1] + b"\x01"),
            "  verifies       no (checksum mismatch)",
            ""]))
        self.expect(self.run_pack("info", "abc.pk"), EXIT_OK)


class TextCommands(CliCase):
    def md5(self, *args, stdin=b""):
        result = self.run_pack("md5", *args, stdin=stdin)
        self.expect(result, EXIT_OK)
        return result.text

    def test_md5_of_arguments_and_standard_input(self):
        long_text = "x" * 300  # the window would cut this at 259 bytes
        self.assertEqual(self.md5("abc"), "900150983cd24fb0d6963f7d28e17f72\n")
        self.assertEqual(self.md5(""), "d41d8cd98f00b204e9800998ecf8427e\n")
        self.assertEqual(self.md5(long_text),
                         hashlib.md5(long_text.encode()).hexdigest() + "\n")
        data = b"line one\nline two\n\x00\xff"
        self.assertEqual(self.md5("-", stdin=data), hashlib.md5(data).hexdigest() + "\n")

    def test_gbk_gives_the_digest_of_the_code_page_936_bytes(self):
        text = "压缩文件"
        expected = hashlib.md5(text.encode("gbk")).hexdigest() + "\n"
        self.assertEqual(self.md5("--gbk", text), expected)
        self.assertEqual(self.md5("--gbk", "-", stdin=text.encode()), expected)
        if WINE:
            # Under code page 936 the argument is taken in its GBK form.
            self.assertEqual(self.md5(text), expected)
        else:
            self.assertEqual(self.md5(text),
                             hashlib.md5(text.encode()).hexdigest() + "\n")
            self.expect(self.run_pack("md5", "--gbk", "smile \U0001F600"), EXIT_FAILED,
                        "morva-pack: md5: ")
        for outside in ("smile \U0001F600".encode(), b"\xff\xfe"):
            self.expect(self.run_pack("md5", "--gbk", "-", stdin=outside), EXIT_FAILED,
                        "morva-pack: md5: the text is not UTF-8 or has a character outside")

    def test_base64_in_both_orders_and_decoding(self):
        cases = [
            (["a"], b"hB==\n"),
            (["abcd"], b"hJ2YkB==\n"),
            (["--standard", "abc"], b"YWJj\n"),
            (["--standard", "foob"], b"Zm9vYg==\n"),
            ([""], b"\n"),
            (["--decode", "QUE=QUE="], b"AAAAA"),
            (["--decode", "QUE,"], b"AA\x00"),
            (["--decode", "--standard", "YWJj"], b"abc"),
            (["--decode", ""], b""),
            (["--gbk", "--standard", "中"], b"1tA=\n"),
            (["-"], b"hJ2Y\n"),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                result = self.run_pack("base64", *args, stdin=b"abc")
                self.expect(result, EXIT_OK)
                # Decoding writes bytes; encoding writes a line of text.
                got = result.out if "--decode" in args else result.text.encode()
                self.assertEqual(got, expected)
        long_input = bytes(range(256)) * 2
        result = self.run_pack("base64", "--standard", "-", stdin=long_input)
        self.assertEqual(result.text.encode(), base64.b64encode(long_input) + b"\n")
        self.expect(self.run_pack("base64", "--decode", "QUJDR"), EXIT_FAILED,
                    "morva-pack: base64: the text's length (5 bytes) is not a multiple of 4")

    def test_hwcode_is_eight_upper_case_hex_digits(self):
        result = self.run_pack("hwcode")
        self.expect(result, EXIT_OK)
        code = result.text.strip()
        self.assertEqual(len(code), 8, result)
        self.assertTrue(all(c in "0123456789ABCDEF" for c in code), result)
        self.assertEqual(self.run_pack("hwcode").out, result.out)


@unittest.skipIf(WINE, "needs a pseudo-terminal")
class ProgressBar(CliCase):
    """The bar shows on a terminal for work that lasts, and nowhere else."""

    def pack_slow_stdin(self, *options, terminal):
        # The input comes through a pipe that stays open for a second, so
        # the work lasts long enough for a bar whatever the engines' speed.
        if terminal:
            master, slave = pty.openpty()
            err_target = slave
        else:
            master, err_target = os.pipe()
            slave = err_target
        proc = subprocess.Popen([PROGRAM, "pack", "-", "-o", "out.pk", "-f", *options], cwd=self.dir,
                                stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                stderr=err_target)
        os.close(slave)
        proc.stdin.write(b"slowly " * 1000)
        proc.stdin.flush()
        time.sleep(1.0)
        proc.stdin.write(b"arriving")
        proc.stdin.close()
        chunks = []
        while True:
            ready, _, _ = select.select([master], [], [], 30)
            if not ready:
                break
            try:
                chunk = os.read(master, 4096)
            except OSError:
                break
            if not chunk:
                break
            chunks.append(chunk)
        os.close(master)
        self.assertEqual(proc.wait(30), 0)
        return b"".join(chunks).decode("utf-8", "replace")

    def test_bar_on_a_terminal(self):
        shown = self.pack_slow_stdin(terminal=True)
        self.assertIn("[", shown)
        self.assertIn("%", shown)
        self.assertIn("\r", shown)
        # Wiped off its line before the file's own line is printed.
        last = shown.replace("\r\n", "\n").split("\r")[-1]
        self.assertTrue(last.startswith("standard input -> out.pk (7008 -> "), repr(shown))

    def test_no_bar_when_quiet_or_not_a_terminal(self):
        self.assertNotIn("\r", self.pack_slow_stdin(terminal=False))
        self.assertEqual(self.pack_slow_stdin("-q", terminal=True), "")


def keep_wine_running():
    """Starts Wine's server away from the tests' pipes and keeps it up.

    The first Wine program of a prefix starts wineserver, which inherits
    that program's standard output and error and holds them open for
    seconds after it ends, so every capture would wait for it. A program
    started here, with its output going nowhere and waiting on its input
    until the tests end, starts the server and keeps it running; each run
    of the tests then ends when its program does.
    """
    keeper = subprocess.Popen(RUNNER + [PROGRAM, "md5", "-"], stdin=subprocess.PIPE,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # The keeper starts the server without waiting for it; a program run
    # to its end with its output going nowhere makes sure it is up before
    # the first test's program could start it holding the test's pipes.
    subprocess.run(RUNNER + [PROGRAM, "--version"], stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    return keeper


if __name__ == "__main__":
    keeper = keep_wine_running() if WINE else None
    outcome = unittest.main(argv=[sys.argv[0]] + UNITTEST_ARGS, verbosity=1, exit=False)
    if keeper:
        keeper.stdin.close()
        keeper.wait(60)
    sys.exit(0 if outcome.result.wasSuccessful() else 1)
