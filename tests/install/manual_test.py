"""The manual page and the bash completion against the program itself.

Every command that `morva-pack --help` lists has, in the manual's OPTIONS
section, an entry for each option of its own --help and no entry for an
option it lacks; the completion offers the same commands and, after a
dash, the same options. The page renders without a warning from man and
holds the sections a manual page has.

Usage: manual_test.py MORVA_PACK MANUAL_PAGE COMPLETION
"""
import os
import re
import subprocess
import sys
import unittest

PROGRAM, PAGE, COMPLETION = sys.argv[1:4]
GENERAL = {"-h", "--help", "--version"}


def run(*args):
    return subprocess.run(args, capture_output=True, text=True, check=True).stdout


def listed_commands():
    text = run(PROGRAM, "--help")
    block = text.split("Commands:\n", 1)[1].split("\n\n", 1)[0]
    return sorted({line.split()[0] for line in block.splitlines() if line.strip()})


def help_options(command):
    """The options of a command's --help: lines of its Options block."""
    text = run(PROGRAM, command, "--help")
    if "Options:\n" not in text:
        return set()
    block = text.split("Options:\n", 1)[1].split("\n\n", 1)[0]
    return {m.group(1) for m in re.finditer(r"^ {2}(-{1,2}[A-Za-z][\w-]*)", block, re.M)}


def page_options():
    """{command: options} from the OPTIONS section: each .SS names the
    commands its .TP entries belong to."""
    with open(PAGE, encoding="utf-8") as f:
        lines = f.read().splitlines()
    start = lines.index(".SH OPTIONS")
    end = next(i for i in range(start + 1, len(lines)) if lines[i].startswith(".SH "))
    table, commands = {}, []
    for i in range(start + 1, end):
        line = lines[i]
        if line.startswith(".SS "):
            commands = [c.strip() for c in line[4:].strip('"').split(",")]
        elif line == ".TP":
            tag = lines[i + 1].replace("\\-", "-")
            for option in re.findall(r"(?<![\w-])(-{1,2}[A-Za-z][\w-]*)", tag):
                for command in commands:
                    table.setdefault(command, set()).add(option)
    return table


def completions(*words):
    """What the completion offers for the command line `morva-pack WORDS`,
    the last word being completed."""
    script = (
        'source "$1"; shift; COMP_WORDS=(morva-pack "$@"); '
        "COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 )); _morva_pack; "
        'printf "%s\\n" "${COMPREPLY[@]}"'
    )
    out = run("bash", "-c", script, "complete", COMPLETION, *words)
    return {w for w in out.splitlines() if w}


class ManualAndCompletion(unittest.TestCase):
    def test_page_lists_the_options_of_every_command(self):
        table = page_options()
        self.assertEqual(table.get("General"), GENERAL)
        for command in listed_commands():
            with self.subTest(command=command):
                self.assertEqual(table.get(command, set()), help_options(command),
                                 "OPTIONS of %s in %s against `morva-pack %s --help`"
                                 % (command, PAGE, command))

    def test_general_options_work(self):
        self.assertRegex(run(PROGRAM, "--version"), r"^morva-pack \d+\.\d+\n$")
        self.assertEqual(run(PROGRAM, "-h"), run(PROGRAM, "--help"))

    def test_completion_offers_commands_and_their_options(self):
        commands = listed_commands()
        self.assertEqual(completions(""), set(commands) | {"help", "--help", "--version"})
        self.assertEqual(completions("help", ""), set(commands))
        for command in commands:
            with self.subTest(command=command):
                self.assertEqual(completions(command, "-"), help_options(command) | {"--help"})

    def test_completion_of_operands(self):
        here = os.path.dirname(os.path.abspath(PAGE))
        name = os.path.join(here, os.path.basename(PAGE))
        self.assertIn(name, completions("pack", name[:-1]))
        self.assertEqual(completions("pack", "x", "-j", ""), set())
        self.assertEqual(completions("md5", ""), set())
        above = os.path.dirname(here)
        folders = completions("pack", "x", "-d", above + "/")
        self.assertTrue(folders and all(os.path.isdir(f) for f in folders), folders)

    def test_page_renders_with_every_section(self):
        done = subprocess.run(["man", "--warnings", "-l", "-P", "cat", PAGE],
                              capture_output=True, text=True,
                              env=dict(os.environ, MANWIDTH="80", LANG="C.UTF-8"))
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stderr, "")
        headings = re.findall(r"^([A-Z][A-Z ]+)$", done.stdout, re.M)
        for section in ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS",
                        "EXAMPLES", "FILES", "PACKED FORMAT"]:
            self.assertIn(section, headings)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
