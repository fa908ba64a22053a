"""The release packages, built by CPack into a scratch folder and opened
as a user would.

deb: the Debian package has its expected name, declares the libraries the
program needs, holds the program, the manual page and the completion, and
installs: unpacked in a scratch root, the program runs and man reads the
page; apt-get accepts it (simulated).
zip: the Windows zip holds both exes and the README as a Windows text file,
and each exe carries its version resource.

Usage: package_test.py deb|zip CPACK CPACK_CONFIG SCRATCH_DIR
"""
import glob
import os
import shutil
import struct
import subprocess
import sys
import unittest
import zipfile

KIND, CPACK, CONFIG, SCRATCH = sys.argv[1:5]
VERSION = "4.0"


def run(*args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def build_package():
    shutil.rmtree(SCRATCH, ignore_errors=True)
    out = os.path.join(SCRATCH, "out")
    done = run(CPACK, "--config", CONFIG, "-B", out)
    assert done.returncode == 0, done.stdout + done.stderr
    return sorted(p for p in glob.glob(os.path.join(out, "*")) if os.path.isfile(p))


def fixed_file_info(data):
    """(file version, product version) of the VS_FIXEDFILEINFO in a PE
    file's resources, as (major, minor, build, revision) pairs, or None."""
    at = data.find(struct.pack("<I", 0xFEEF04BD))
    if at < 0:
        return None
    ms, ls, pms, pls = struct.unpack_from("<4I", data, at + 8)
    split = lambda hi, lo: (hi >> 16, hi & 0xFFFF, lo >> 16, lo & 0xFFFF)
    return split(ms, ls), split(pms, pls)


def version_string(data, key):
    """The value of a StringFileInfo entry, read from its UTF-16 text."""
    tag = (key + "\0").encode("utf-16-le")
    at = data.find(tag)
    if at < 0:
        return None
    at += len(tag)
    at += (-at) % 4  # the value starts on a 32-bit boundary
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le")


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        files = build_package()
        cls.deb = os.path.join(SCRATCH, "out", "morva-pack_%s_amd64.deb" % VERSION)
        assert files == [cls.deb], files

    def test_holds_program_page_and_completion(self):
        listing = run("dpkg-deb", "-c", self.deb, check=True).stdout
        entries = {line.split()[-1]: line.split()[0] for line in listing.splitlines()}
        self.assertTrue(entries.get("./usr/bin/morva-pack", "").startswith("-rwx"), listing)
        for path in ["./usr/share/man/man1/morva-pack.1",
                     "./usr/share/bash-completion/completions/morva-pack"]:
            self.assertTrue(entries.get(path, "").startswith("-rw-"), path)
        self.assertEqual([e for e in entries if not e.endswith("/")],
                         ["./usr/bin/morva-pack", "./usr/share/bash-completion/completions/morva-pack",
                          "./usr/share/man/man1/morva-pack.1"])

    def test_declares_its_libraries(self):
        fields = run("dpkg-deb", "-f", self.deb, "Package", "Version", "Architecture",
                     "Depends", check=True).stdout
        self.assertIn("Package: morva-pack\n", fields)
        self.assertIn("Version: %s\n" % VERSION, fields)
        depends = fields.split("Depends:", 1)[1]
        for library in ["libc6 (>=", "libstdc++6 (>="]:
            self.assertIn(library, depends)

    def test_installs_and_runs(self):
        root = os.path.join(SCRATCH, "root")
        run("dpkg", "-x", self.deb, root, check=True)
        program = os.path.join(root, "usr/bin/morva-pack")
        self.assertEqual(run(program, "--version", check=True).stdout,
                         "morva-pack %s\n" % VERSION)
        packed = subprocess.run([program, "pack", "-", "-c"], input=b"abc",
                                capture_output=True, check=True).stdout
        self.assertEqual(packed.hex(), "0b19121294 32a2a603000000212223 00".replace(" ", ""))

        page = os.path.join(root, "usr/share/man/man1/morva-pack.1")
        shown = run("man", "--warnings", "-l", "-P", "cat", page,
                    env=dict(os.environ, MANWIDTH="80", LANG="C.UTF-8"))
        self.assertEqual((shown.returncode, shown.stderr), (0, ""))
        self.assertRegex(shown.stdout, r"NAME\n\s+morva-pack\s+-\s+pack\s+and\s+restore")

        completion = os.path.join(root, "usr/share/bash-completion/completions/morva-pack")
        registered = run("bash", "-c", 'source "$1" && complete -p morva-pack', "x", completion)
        self.assertEqual(registered.returncode, 0, registered.stderr)

    def test_apt_accepts_it(self):
        done = run("apt-get", "install", "-s", "-q", os.path.abspath(self.deb))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("Inst morva-pack (%s" % VERSION, done.stdout)


class WindowsZip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        files = build_package()
        cls.zip = os.path.join(SCRATCH, "out", "morva-helper-%s-win32.zip" % VERSION)
        assert files == [cls.zip], files
        cls.archive = zipfile.ZipFile(cls.zip)
        cls.top = "morva-helper-%s-win32/" % VERSION

    def test_holds_both_exes_and_the_readme(self):
        names = sorted(n for n in self.archive.namelist() if not n.endswith("/"))
        self.assertEqual(names, [self.top + n for n in
                                 ["README.txt", "morva-helper.exe", "morva-pack.exe"]])
        readme = self.archive.read(self.top + "README.txt")
        self.assertTrue(readme.startswith(b"\xef\xbb\xbf# MORVA \xe5\x8a\xa9\xe6\x89\x8b\r\n"))
        self.assertNotIn(b"\n", readme.replace(b"\r\n", b""))

    def test_exes_carry_their_version(self):
        for exe in ["morva-helper.exe", "morva-pack.exe"]:
            with self.subTest(exe=exe):
                data = self.archive.read(self.top + exe)
                self.assertEqual(data[:2], b"MZ")
                self.assertEqual(fixed_file_info(data), ((4, 0, 0, 0), (4, 0, 0, 0)))
                for key, value in [("FileVersion", "4.0"), ("ProductVersion", "4.0"),
                                   ("OriginalFilename", exe)]:
                    self.assertEqual(version_string(data, key), value)
                self.assertIn("MORVA", version_string(data, "ProductName") or "")
                self.assertTrue(version_string(data, "FileDescription"))


if __name__ == "__main__":
    suite = DebianPackage if KIND == "deb" else WindowsZip
    result = unittest.TextTestRunner(verbosity=1).run(
        unittest.defaultTestLoader.loadTestsFromTestCase(suite))
    sys.exit(0 if result.wasSuccessful() else 1)
