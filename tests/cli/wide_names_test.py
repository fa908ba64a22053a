#!/usr/bin/env python3
"""morva-pack with file names outside the ANSI code page and with paths
longer than MAX_PATH: each file packs, verifies and restores under its own
name, natively and (the point of it) as morva-pack.exe under Wine with the
Chinese code page 936, where none of these names has an ANSI form. Texts
for md5 keep their meaning there: converted to the ANSI code page as the
window sees them, or refused when a character has no place in it."""
# Usage: wide_names_test.py [--wine RUNNER] MORVA_PACK
import hashlib
import os
import subprocess
import sys
import unittest

import cli_support

_args = sys.argv[1:]
WINE = bool(_args) and _args[0] == "--wine"
RUNNER = [_args[1]] if WINE else []
PROGRAM = os.path.abspath(_args[2] if WINE else _args[0])

# None of these can be written in code page 936.
NAMES = [
    "한국어 문서.txt",          # Korean, with a space
    "smile \U0001F600.bin",     # beyond the 16-bit plane: a surrogate pair in UTF-16
    "Ærøskøbing-straße.txt",    # accented Latin letters
    "日本語ゟ.txt",              # Japanese with a kana GBK lacks
]


class WideNames(cli_support.FolderCase):
    def run_pack(self, *args):
        proc = subprocess.run(RUNNER + [PROGRAM] + list(args), cwd=self.dir,
                              capture_output=True, timeout=120)
        err = proc.stderr.decode("utf-8", "replace")
        if WINE:
            err = "".join(line for line in err.splitlines(True)
                          if "setlocale" not in line and not line.startswith("wine:"))
        return proc.returncode, proc.stdout, err

    def expect_ok(self, *args):
        code, out, err = self.run_pack(*args)
        self.assertEqual(code, 0, (args, out, err))
        return out

    def round_trip(self, source, packed, restored, data, restored_here=None):
        """Packs, verifies and restores; `restored_here` is the restored
        file's name on this side, when the program is given another."""
        self.expect_ok("pack", source, "-o", packed)
        self.assertEqual(self.expect_ok("verify", packed).strip()[-4:], b": ok")
        self.expect_ok("unpack", packed, "-o", restored)
        self.assertEqual(self.get(restored_here or restored), data)

    def test_names_outside_the_code_page_pack_and_restore(self):
        for i, name in enumerate(NAMES):
            with self.subTest(name=name):
                data = name.encode() * (40 + i)
                self.put(name, data)
                self.round_trip(name, name + ".pk", "restored " + name, data)
                self.assertTrue(os.path.exists(self.path(name + ".pk")))

    def test_folders_outside_the_code_page_keep_the_names(self):
        source, target = "원본 😀", "출력 ø"
        os.mkdir(self.path(source))
        for name in NAMES:
            self.put(os.path.join(source, name), name.encode())
        inputs = [os.path.join(source, n) for n in NAMES]
        self.expect_ok("pack", *inputs, "-d", target, "-q")
        self.assertEqual(sorted(os.listdir(self.path(target))), sorted(NAMES))
        self.expect_ok("unpack", *[os.path.join(target, n) for n in NAMES], "-d", "back", "-q")
        for name in NAMES:
            self.assertEqual(self.get(os.path.join("back", name)), name.encode())
        leftovers = [n for d in (target, "back") for n in os.listdir(self.path(d))
                     if n not in NAMES]
        self.assertEqual(leftovers, [])

    def test_paths_longer_than_max_path(self):
        # Five folders of 60 characters: every full path here is past the
        # 260 characters of MAX_PATH, relative ones once resolved too.
        deep = os.path.join(*["%d-%s" % (i, "长" * 20 + "x" * 38) for i in range(5)])
        os.makedirs(self.path(deep))
        data = b"deep data " * 500
        relative = os.path.join(deep, "ファイル ø.txt")
        self.put(relative, data)
        absolute = self.path(relative)
        if WINE:
            absolute = "Z:" + absolute.replace("/", "\\")
        self.assertGreater(len(absolute), 300)
        self.round_trip(absolute, absolute + ".pk", absolute + ".out", data, relative + ".out")
        self.round_trip(relative, relative + ".2.pk", relative + ".2.out", data)
        self.expect_ok("pack", relative, "-d", os.path.join(deep, "packed ø"), "-q")
        self.assertEqual(self.get(os.path.join(deep, "packed ø", "ファイル ø.txt")),
                         self.get(relative + ".pk"))

    def test_md5_texts_keep_their_meaning(self):
        # é is in code page 936: the window hashes its two GBK bytes.
        cases = [("abc", b"abc"), ("é和中", "é和中".encode("gbk" if WINE else "utf-8"))]
        for text, expected in cases:
            with self.subTest(text=text):
                out = self.expect_ok("md5", text)
                self.assertEqual(out.strip().decode(), hashlib.md5(expected).hexdigest())
        code, out, err = self.run_pack("md5", "한국어")
        if WINE:
            self.assertEqual((code, out), (1, b""), err)
            self.assertIn("morva-pack: md5: the text has a character outside the ANSI code page",
                          err)
        else:
            self.assertEqual(out.strip().decode(), hashlib.md5("한국어".encode()).hexdigest())
        code, out, err = self.run_pack("md5", "--gbk", "한국어")
        self.assertEqual(code, 1, err)
        self.assertIn("outside code page 936", err)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=1)
