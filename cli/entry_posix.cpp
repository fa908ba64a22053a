// The entry point on POSIX systems: arguments are bytes, passed as they are.
#include "cli/program_entry.h"

int main(int argc, char** argv) { return run_morva_pack(argc, argv); }
