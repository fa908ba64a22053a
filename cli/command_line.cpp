// Options may stand anywhere after the command, before or between the
// operands; "--" ends them, and a lone "-" is an operand (standard input).
// Each command accepts only its own options, so a mistyped command line is
// refused instead of quietly doing something else.
#include "cli/command_line.h"

#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Caps both -j and the default. The message in set_value spells out 64 and the digit limit in
// parse_threads assumes at most three digits, so a new limit must be checked against both.
const uint32_t MAX_THREADS = 64;

// One bit per option, so that the set a command accepts fits in one mask. The value 0 stays free
// to mean "no such option", which no mask contains.
enum OptionBit {
    OPT_OUTPUT = 1 << 0,    // -o
    OPT_FOLDER = 1 << 1,    // -d
    OPT_STDOUT = 1 << 2,    // -c
    OPT_FORCE = 1 << 3,     // -f
    OPT_THREADS = 1 << 4,   // -j
    OPT_QUIET = 1 << 5,     // -q
    OPT_STANDARD = 1 << 6,  // --standard
    OPT_DECODE = 1 << 7,    // --decode
    OPT_GBK = 1 << 8,       // --gbk
    OPT_SYNC = 1 << 9,      // --sync
};

struct CommandEntry {
    Command command;
    const char* name;
    unsigned options;
};

// A command accepts an option only if its bit stands here. help and --version have no row because
// parse_command_line handles them before it looks a name up.
const CommandEntry COMMANDS[] = {
    {COMMAND_PACK, "pack", OPT_OUTPUT | OPT_FOLDER | OPT_STDOUT | OPT_FORCE | OPT_THREADS | OPT_QUIET | OPT_SYNC},
    {COMMAND_UNPACK, "unpack", OPT_OUTPUT | OPT_FOLDER | OPT_STDOUT | OPT_FORCE | OPT_THREADS | OPT_QUIET | OPT_SYNC},
    {COMMAND_VERIFY, "verify", OPT_THREADS | OPT_QUIET},
    {COMMAND_INFO, "info", OPT_THREADS | OPT_QUIET},
    {COMMAND_MD5, "md5", OPT_GBK | OPT_QUIET},
    {COMMAND_BASE64, "base64", OPT_STANDARD | OPT_DECODE | OPT_GBK | OPT_QUIET},
    {COMMAND_HWCODE, "hwcode", OPT_QUIET},
};

const CommandEntry* entry_of(Command command) {
    for (const CommandEntry& entry : COMMANDS) {
        if (entry.command == command)
            return &entry;
    }
    return nullptr;
}

// This holds after "--" too, so a file really called "-" has to be given as "./-".
int is_stdio(const char* operand) { return std::strcmp(operand, "-") == 0; }

// One thread a processor, as many as -j allows.
uint32_t default_threads() {
    const unsigned processors = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count cannot be determined; one thread is then
    // the fallback.
    if (processors == 0)
        return 1;
    return processors < MAX_THREADS ? processors : MAX_THREADS;
}

// Sets every field, so a record used before carries nothing over. The thread count starts at the
// default and -j overwrites it.
void clear_line(CommandLine* line) {
    line->command = COMMAND_NONE;
    line->help_topic = COMMAND_NONE;
    line->operands.clear();
    line->output = nullptr;
    line->folder = nullptr;
    line->to_stdout = false;
    line->force = false;
    line->quiet = false;
    line->threads = default_threads();
    line->sync = false;
    line->positional_output = false;
    line->base64_order = B64_ORDER_LOW_FIRST;
    line->decode = false;
    line->gbk = false;
}

// A whole number from 1 to MAX_THREADS written in plain digits: no sign,
// no spaces, nothing after it (strtoul alone would take " 4" and "+4").
int parse_threads(const char* text, uint32_t* threads) {
    uint32_t value = 0;
    if (!*text)
        return 0;
    for (const char* p = text; *p; p++) {
        // The fourth character is refused whatever it is, which keeps value at 999 or less and
        // free of overflow. "064" therefore passes as 64, while "0064" does not.
        if (*p < '0' || *p > '9' || p - text >= 3)
            return 0;
        value = value * 10 + (uint32_t)(*p - '0');
    }
    if (value < 1 || value > MAX_THREADS)
        return 0;
    *threads = value;
    return 1;
}

// Matches whole words only: abbreviations and forms such as "--gbk=1" give 0.
unsigned long_option_bit(const char* arg) {
    if (std::strcmp(arg, "--standard") == 0)
        return OPT_STANDARD;
    if (std::strcmp(arg, "--decode") == 0)
        return OPT_DECODE;
    if (std::strcmp(arg, "--gbk") == 0)
        return OPT_GBK;
    if (std::strcmp(arg, "--sync") == 0)
        return OPT_SYNC;
    return 0;
}

unsigned short_option_bit(char letter) {
    switch (letter) {
    case 'o': return OPT_OUTPUT;
    case 'd': return OPT_FOLDER;
    case 'j': return OPT_THREADS;
    case 'c': return OPT_STDOUT;
    case 'f': return OPT_FORCE;
    case 'q': return OPT_QUIET;
    default: return 0;
    }
}

// The options that take a value never get here; take_option sends them to set_value.
void set_flag(unsigned bit, CommandLine* line) {
    switch (bit) {
    case OPT_STDOUT: line->to_stdout = true; break;
    case OPT_FORCE: line->force = true; break;
    case OPT_QUIET: line->quiet = true; break;
    case OPT_STANDARD: line->base64_order = B64_ORDER_STANDARD; break;
    case OPT_DECODE: line->decode = true; break;
    case OPT_GBK: line->gbk = true; break;
    case OPT_SYNC: line->sync = true; break;
    }
}

// -o, -d or -j with its value. 0 with *error when the value is not one.
int set_value(unsigned bit, const char* value, CommandLine* line, std::string* error) {
    const std::string name = command_name(line->command);
    if (bit == OPT_THREADS) {
        if (!parse_threads(value, &line->threads)) {
            *error = name + ": -j needs a whole number from 1 to 64, not \"" + value + "\"";
            return 0;
        }
        return 1;
    }
    // Only a separate argument can be empty, as in -o "", because an attached value has at least
    // one character.
    if (!*value) {
        *error = name + (bit == OPT_OUTPUT ? ": -o needs a file name, not an empty one"
                                           : ": -d needs a folder name, not an empty one");
        return 0;
    }
    // The pointer is kept, not the text, so argv must outlive the record. A repeated -o replaces
    // the earlier one; -o together with -d is left for check_file_outputs to refuse.
    if (bit == OPT_OUTPUT)
        line->output = value;
    else
        line->folder = value;
    return 1;
}

// Takes the option argument at argv[*at], with the value it needs from
// the next argument when that is not attached. Letters bundle as getopt
// has them: "-fq" is -f -q, "-oOUT" and "-fo OUT" give -o the value OUT.
// 0 with *error for an option unknown here or a value missing.
int take_option(int argc, char** argv, int* at, unsigned allowed, CommandLine* line,
                std::string* error) {
    const char* arg = argv[*at];
    const std::string name = command_name(line->command);
    if (arg[1] == '-') {
        unsigned bit = long_option_bit(arg);
        // An unknown option gives 0 and a known one that this command lacks gives a bit outside
        // the mask, so one test refuses both.
        if (!(bit & allowed)) {
            *error = name + ": unknown option " + arg;
            return 0;
        }
        set_flag(bit, line);
        return 1;
    }
    for (const char* letter = arg + 1; *letter; letter++) {
        unsigned bit = short_option_bit(*letter);
        if (!(bit & allowed)) {
            *error = name + ": unknown option -" + std::string(1, *letter);
            // Names the whole bundle when there is more than one letter: "-fx" is reported as
            // "unknown option -x (in -fx)", a plain "-x" without the addition.
            if (arg[2])
                *error += std::string(" (in ") + arg + ")";
            return 0;
        }
        if (!(bit & (OPT_OUTPUT | OPT_FOLDER | OPT_THREADS))) {
            set_flag(bit, line);
            continue;
        }
        // Whatever follows the letter is its value, even if it looks like more flags: "-of" means
        // an output called "f", not -o and -f.
        const char* value = letter[1] ? letter + 1 : nullptr;
        if (!value) {
            if (*at + 1 >= argc) {
                *error = name + ": -" + std::string(1, *letter) + " needs a value";
                return 0;
            }
            // Moves the caller's index as well, so the loop in parse_command_line does not take
            // the value for an operand. The value is not examined for a dash: "-o -f" names the
            // output "-f", and "-o -" reaches standard output.
            value = argv[++*at];
        }
        // Leaves the loop for good, because the value has used up the rest of the bundle.
        return set_value(bit, value, line, error);
    }
    return 1;
}

int count_stdin(const CommandLine* line) {
    int count = 0;
    for (const char* operand : line->operands)
        count += is_stdio(operand);
    return count;
}

// pack and unpack: where the outputs go. `pack IN OUT` with exactly two
// operands and neither -o, -d nor -c is the short form of `pack IN -o OUT`.
int check_file_outputs(CommandLine* line, std::string* error) {
    std::string name = command_name(line->command);
    size_t inputs = line->operands.size();
    int destinations = (line->output != nullptr) + (line->folder != nullptr) + line->to_stdout;
    if (destinations > 1) {
        *error = name + ": give only one of -o, -d and -c";
        return 0;
    }
    // The second operand becomes the output before any count of standard input, so "pack - -"
    // reads standard input once and writes to standard output. positional_output makes
    // run_file_command refuse to replace an existing regular file here, even with -f.
    if (destinations == 0 && inputs == 2) {
        line->output = line->operands[1];
        line->operands.pop_back();
        line->positional_output = true;
        inputs = 1;
        destinations = 1;
    }
    if (inputs == 0) {
        *error = name + ": no input file given";
        return 0;
    }
    if (destinations == 0) {
        *error = inputs == 1 ? name + ": say where the output goes: -o OUT, -d DIR or -c"
                             : name + ": several inputs need -d DIR";
        return 0;
    }
    if ((line->output || line->to_stdout) && inputs > 1) {
        *error = name + (line->output ? ": -o takes one input" : ": -c takes one input") +
                 "; for several use -d DIR";
        return 0;
    }
    if (line->folder && count_stdin(line) > 0) {
        *error = name + ": standard input has no name to keep in -d DIR; use -o OUT or -c";
        return 0;
    }
    // Turns "-o -" into -c. This comes last because the messages above use output to tell which of
    // the two was given.
    if (line->output && is_stdio(line->output)) {
        line->output = nullptr;
        line->to_stdout = true;
    }
    return 1;
}

int check_operands(CommandLine* line, std::string* error) {
    std::string name = command_name(line->command);
    // Taken before check_file_outputs, which may remove an operand; the pack and unpack cases must
    // not rely on it afterwards.
    size_t count = line->operands.size();
    switch (line->command) {
    case COMMAND_PACK:
    case COMMAND_UNPACK:
        if (!check_file_outputs(line, error))
            return 0;
        break;
    case COMMAND_VERIFY:
    case COMMAND_INFO:
        if (count == 0) {
            *error = name + ": no file given";
            return 0;
        }
        break;
    case COMMAND_MD5:
    case COMMAND_BASE64:
        if (count != 1) {
            *error = name + (count ? ": give one text (quote it if it has spaces)"
                                   : ": no text given (use - to read standard input)");
            return 0;
        }
        break;
    // Only hwcode arrives here, since help and --version return from parse_command_line before the
    // operands are checked.
    default:
        if (count != 0) {
            *error = name + ": takes no operands";
            return 0;
        }
        break;
    }
    // In practice this stops verify and info: the other commands have by now at most one operand
    // that is "-".
    if (count_stdin(line) > 1) {
        *error = name + ": standard input can be read only once";
        return 0;
    }
    return 1;
}

int is_help_option(const char* arg) {
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
}

}  // namespace

Command command_named(const char* name) {
    for (const CommandEntry& entry : COMMANDS) {
        if (std::strcmp(entry.name, name) == 0)
            return entry.command;
    }
    return COMMAND_NONE;
}

// Commands without a table row, such as COMMAND_HELP, get the program's own name, so the result is
// never null and can go straight into a message.
const char* command_name(Command command) {
    const CommandEntry* entry = entry_of(command);
    return entry ? entry->name : "morva-pack";
}

int parse_command_line(int argc, char** argv, CommandLine* line, std::string* error) {
    clear_line(line);
    if (argc < 2) {
        *error = "no command given";
        return 0;
    }
    const char* first = argv[1];
    if (is_help_option(first) || std::strcmp(first, "help") == 0) {
        // "help", "help COMMAND", and the same with --help or -h.
        line->command = COMMAND_HELP;
        if (argc > 2) {
            // The topic is checked before surplus arguments, so "help foo bar" complains about
            // foo. "help" itself is no topic, as it has no table row.
            line->help_topic = command_named(argv[2]);
            if (line->help_topic == COMMAND_NONE) {
                *error = std::string("help: no command called ") + argv[2];
                return 0;
            }
        }
        if (argc > 3) {
            *error = std::string("help: give one command, not \"") + argv[3] + "\" as well";
            return 0;
        }
        return 1;
    }
    // Recognised only as the first argument; after a command it is an unknown option.
    if (std::strcmp(first, "--version") == 0) {
        line->command = COMMAND_VERSION;
        if (argc > 2) {
            *error = std::string("--version takes nothing after it, not \"") + argv[2] + "\"";
            return 0;
        }
        return 1;
    }
    line->command = command_named(first);
    if (line->command == COMMAND_NONE) {
        *error = std::string("unknown command ") + first;
        return 0;
    }
    // entry_of cannot return null here, because command_named has just found the command in the
    // same table.
    unsigned allowed = entry_of(line->command)->options;
    int options_ended = 0;
    for (int at = 2; at < argc; at++) {
        const char* arg = argv[at];
        // Help ends the parsing at once, so what follows is not checked, but an earlier mistake
        // wins: "pack --help -x" shows help and "pack -x --help" fails. The topic must be saved
        // before command is overwritten.
        if (!options_ended && is_help_option(arg)) {
            line->help_topic = line->command;
            line->command = COMMAND_HELP;
            return 1;
        }
        // Only the first "--" is dropped; a second one becomes an operand.
        if (!options_ended && std::strcmp(arg, "--") == 0) {
            options_ended = 1;
        } else if (!options_ended && arg[0] == '-' && arg[1] != '\0') {
            if (!take_option(argc, argv, &at, allowed, line, error))
                return 0;
        } else {
            line->operands.push_back(arg);
        }
    }
    // Operands are judged once all options are known, since an option may follow them: in "pack a
    // b -d out" both a and b are inputs, while without -d b would be the output.
    return check_operands(line, error);
}
