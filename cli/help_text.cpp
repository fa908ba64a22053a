/*
 * Keeps the help texts as constant strings and prints the one that fits a command, along with the
 * version and the short hint after a usage error. print_help asks help_of for the text and hands
 * it to stdout_write; print_version sends its line the same way. print_usage_hint writes with
 * stdio to the stream its caller names, so the hint can go to standard error while help goes to
 * standard output. Blocks that pack and unpack have in common are macros pasted between string
 * literals.
 */
#include "cli/help_text.h"

#include <cstring>

#include "cli/standard_output.h"

namespace {

// Adjacent literals join into one array with nothing put between them, so each line has to carry
// its own \n. help_of also falls back on this text for any topic without a text of its own.
const char TOOL_HELP[] =
    "morva-pack: packs and restores files in the MORVA packed format, the same bytes\n"
    "the MORVA helper window writes, and gives the window's text codes.\n"
    "\n"
    "Usage: morva-pack COMMAND [OPTIONS] [OPERANDS]\n"
    "\n"
    "Commands:\n"
    "  pack FILE... (-o OUT | -d DIR | -c)    pack files\n"
    "  unpack FILE... (-o OUT | -d DIR | -c)  restore packed files\n"
    "  verify FILE...                         check packed files without writing\n"
    "  info FILE...                           sizes, ratio and checksum of packed files\n"
    "  md5 [--gbk] TEXT                       MD5 digest of a text\n"
    "  base64 [--standard] [--gbk] TEXT       Base64 of a text\n"
    "  base64 --decode TEXT                   bytes of a standard Base64 text\n"
    "  hwcode                                 this machine's hardware code\n"
    "\n"
    "  morva-pack help COMMAND, or COMMAND --help, tells more about one command.\n"
    "  morva-pack --version prints the version.\n"
    "\n"
    "Exit status:\n"
    "  0  everything was done\n"
    "  1  some inputs failed (each failure is reported on one line of standard error)\n"
    "  2  the command line was not understood\n";

// The options pack and unpack share, spelled once; -j sits between them.
#define TRANSFER_OPTIONS_HEAD \
    "Options:\n" \
    "  -o OUT   the output file (- for standard output)\n" \
    "  -d DIR   the folder for the outputs of several inputs\n" \
    "  -c       write to standard output (one input)\n" \
    "  -f       replace outputs that exist already (given with -o or -d)\n"
// Continues the option list after the command's own -j lines, so it must follow them directly. The
// blank line and the note on bundling close the list, which means an option added after this macro
// would land below that note.
#define TRANSFER_OPTIONS_TAIL \
    "  -q       quiet: no line per file and no progress bar\n" \
    "  --sync   force every output to disk before it is renamed into place\n" \
    "\n" \
    "Short options may be bundled (-fq) and take their value attached (-oOUT, -j4).\n"
// How outputs are written, the same for pack and unpack.
#define TRANSFER_WRITING \
    "An output is written to a temporary file beside it and renamed into place when\n" \
    "complete, so a failure or Ctrl-C never leaves a partial file or touches an\n" \
    "existing one. An output that replaces an existing file is forced to disk before\n" \
    "the rename; a new one is renamed without waiting for the disk, unless --sync.\n" \
    "An existing output that is not a regular file (a device, a pipe) is written in\n" \
    "place. The second operand of the two-operand form is never replaced: if it\n" \
    "exists, use -o OUT -f. An output that is the same file as an input is refused.\n" \
    "A new output takes the permission bits of its input; every output takes the\n" \
    "input's modification time.\n"

// The macros stand between the literals without commas: they expand to literals too, and the whole
// becomes one string. The -j text is kept out of the shared blocks because pack can also split a
// single input. With -j 8 and two files, run_jobs starts at most two workers, and the remaining
// threads are what the text calls left over. The size limit matches INPUT_SIZE_LIMIT: 4294967295
// bytes are accepted, 4294967296 are not.
const char PACK_HELP[] =
    "Usage: morva-pack pack FILE -o OUT      pack one file into OUT\n"
    "       morva-pack pack FILE OUT         the same, but an existing OUT is never replaced\n"
    "       morva-pack pack FILE... -d DIR   pack each file into DIR, under its own name\n"
    "       morva-pack pack FILE -c          write the packed file to standard output\n"
    "\n"
    "FILE may be - for standard input (with -o or -c). DIR is created when missing.\n"
    "\n"
    TRANSFER_OPTIONS_HEAD
    "  -j N     use N threads (1 to 64; default: one a processor, at most 64):\n"
    "           N files at once, and threads left over share out each input of\n"
    "           4 MiB or more; the same output whatever N is\n"
    TRANSFER_OPTIONS_TAIL
    "\n"
    TRANSFER_WRITING
    "Inputs of 4 GiB or more are refused; an empty file cannot be packed.\n"
    "\n"
    "Exit status: 0 all done, 1 some inputs failed, 2 usage error.\n";

// Has the layout of PACK_HELP, but its -j counts files alone: threads beyond the number of inputs
// bring nothing here, since run_jobs starts no more workers than there are jobs.
const char UNPACK_HELP[] =
    "Usage: morva-pack unpack FILE -o OUT      restore one packed file into OUT\n"
    "       morva-pack unpack FILE OUT         the same; an existing OUT is never replaced\n"
    "       morva-pack unpack FILE... -d DIR   restore each file into DIR, under its own name\n"
    "       morva-pack unpack FILE -c          write the restored file to standard output\n"
    "\n"
    "FILE may be - for standard input (with -o or -c). DIR is created when missing.\n"
    "Signature and checksum are checked before anything is restored, and nothing is\n"
    "written unless the whole file restores.\n"
    "\n"
    TRANSFER_OPTIONS_HEAD
    "  -j N     work on N files at once (1 to 64; default: one a processor)\n"
    TRANSFER_OPTIONS_TAIL
    "\n"
    TRANSFER_WRITING
    "\n"
    "Exit status: 0 all done, 1 some inputs failed, 2 usage error.\n";

// The quoted result lines are a format that scripts may parse, so this text and the reports made
// for verify have to change together. A file with trailing bytes counts as good and leaves the
// exit status at 0.
const char VERIFY_HELP[] =
    "Usage: morva-pack verify FILE...\n"
    "\n"
    "Checks each packed file's signature and checksum and restores it in memory,\n"
    "writing nothing. Prints one line a file on standard output: \"FILE: ok\" or\n"
    "\"FILE: \" and the reason. FILE may be - for standard input. Bytes after the\n"
    "stream's last word are never read and the file is good; the line says so:\n"
    "\"FILE: ok, 3 bytes after the stream\".\n"
    "\n"
    "Options:\n"
    "  -j N     check N files at once (1 to 64; default: one a processor)\n"
    "  -q       print only the files that fail, no progress bar\n"
    "\n"
    "Exit status: 0 all files are good, 1 some are not, 2 usage error.\n";

// Points to verify for what a good file is instead of repeating it, so a change to those rules is
// described in one place. A file that is not in the packed format counts towards exit status 1,
// like one that fails its check.
const char INFO_HELP[] =
    "Usage: morva-pack info FILE...\n"
    "\n"
    "For each packed file prints its original size, the length of its compressed\n"
    "stream, the ratio of the packed file to the original, the checksum and whether\n"
    "the file verifies (see verify). FILE may be - for standard input.\n"
    "\n"
    "Options:\n"
    "  -j N     read N files at once (1 to 64; default: one a processor)\n"
    "  -q       no progress bar\n"
    "\n"
    "Exit status: 0 all files verify, 1 some do not or are not packed files, 2 usage error.\n";

// Tells where the bytes come from, because the digest depends on them alone: the same characters
// in UTF-8 and in code page 936 give different digests, and so does a final newline read from
// standard input.
const char MD5_HELP[] =
    "Usage: morva-pack md5 [--gbk] TEXT\n"
    "\n"
    "Prints the MD5 digest of the text's bytes as 32 lower-case hexadecimal digits,\n"
    "as the window's MD5 panel shows it. TEXT - reads the bytes of standard input,\n"
    "exactly as they come (a final newline counts). Unlike the window, which reads\n"
    "at most 259 bytes, there is no limit on the text's length.\n"
    "\n"
    "Options:\n"
    "  --gbk    convert the text from UTF-8 to code page 936 (GBK) first, so that\n"
    "           Chinese characters give the digest a Chinese Windows shows.\n"
    "           On Windows a TEXT argument is taken in the ANSI code page, as the\n"
    "           window sees it (with --gbk in code page 936); a character that\n"
    "           code page lacks is an error. Standard input is converted from\n"
    "           UTF-8 with --gbk on both systems.\n"
    "\n"
    "Exit status: 0 done, 1 the text could not be read or converted, 2 usage error.\n";

// The --gbk entry refers to the md5 help for how an argument is taken on Windows, so that passage
// must stay in MD5_HELP. Decoded output may hold zero bytes and gets no newline, which is why it
// is described as bytes and not as text.
const char BASE64_HELP[] =
    "Usage: morva-pack base64 [--standard] [--gbk] TEXT\n"
    "       morva-pack base64 --decode [--gbk] TEXT\n"
    "\n"
    "Encodes the text's bytes as the window's Base64 panel does: without --standard\n"
    "in the low-bits-first order (the window's default, box unchecked), with it in\n"
    "the standard order of RFC 4648. --decode decodes standard Base64, the only\n"
    "order the window decodes, and writes the decoded bytes as they are (all of\n"
    "them, zero bytes too) with no newline added; the text's length must be a\n"
    "multiple of 4. TEXT - reads standard input, exactly as it comes. Unlike the\n"
    "window, which reads at most 259 bytes, there is no limit on the length.\n"
    "\n"
    "Options:\n"
    "  --standard  the standard order of RFC 4648\n"
    "  --decode    decode standard Base64\n"
    "  --gbk       convert the text from UTF-8 to code page 936 (GBK) first (md5\n"
    "              --help tells how a TEXT argument is taken on Windows)\n"
    "\n"
    "Exit status: 0 done, 1 the text could not be read, converted or decoded, 2 usage error.\n";

// The command takes neither operands nor options, so the text has no option list.
const char HWCODE_HELP[] =
    "Usage: morva-pack hwcode\n"
    "\n"
    "Prints this machine's hardware code, eight upper-case hexadecimal digits taken\n"
    "from the processor's identification, as the window shows it.\n"
    "\n"
    "Exit status: 0 done, 2 usage error.\n";

// Maps a topic to its text. The pointers refer to static arrays, so the caller must not free them
// and they stay valid for the whole run.
const char* help_of(Command topic) {
    switch (topic) {
    case COMMAND_PACK: return PACK_HELP;
    case COMMAND_UNPACK: return UNPACK_HELP;
    case COMMAND_VERIFY: return VERIFY_HELP;
    case COMMAND_INFO: return INFO_HELP;
    case COMMAND_MD5: return MD5_HELP;
    case COMMAND_BASE64: return BASE64_HELP;
    case COMMAND_HWCODE: return HWCODE_HELP;
    // Takes COMMAND_NONE and the topics without a page, such as COMMAND_HELP. A new command
    // without a case here would show the general text and give no warning, so add its case
    // together with its text.
    default: return TOOL_HELP;
    }
}

}  // namespace

// The result of the write is not looked at here. run_morva_pack calls stdout_finish after the
// command and turns exit code 0 into 1 when that reports a failure.
void print_help(Command topic) {
    const char* text = help_of(topic);
    stdout_write(text, std::strlen(text));
}

// The line is put together at compile time, which works as long as MORVA_PACK_VERSION is a string
// literal; a number or a variable there would not join.
void print_version() {
    const char text[] = "morva-pack " MORVA_PACK_VERSION "\n";
    // sizeof counts the closing zero, hence the minus one: "morva-pack 4.0\n" takes 16 bytes as an
    // array and 15 are written. This holds because text is an array; for a pointer, sizeof would
    // give the pointer's size.
    stdout_write(text, sizeof text - 1);
}

// run_morva_pack calls this after a failed parse with whatever command the line holds by then, so
// the command may be one that cannot be named in a hint.
void print_usage_hint(FILE* stream, Command command) {
    // The name is looked up again to see whether it is a word the parser knows. If it leads back
    // to COMMAND_NONE, suggesting it would send the user to another usage error, so the general
    // hint is given.
    if (command_named(command_name(command)) != COMMAND_NONE)
        std::fprintf(stream, "Try 'morva-pack %s --help'.\n", command_name(command));
    else
        std::fputs("Try 'morva-pack --help'.\n", stream);
}
