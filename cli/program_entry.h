#pragma once
// The program behind the system's entry point: entry_posix.cpp passes the
// arguments as they come, entry_windows.cpp as UTF-8 made from the UTF-16
// command line, so that every file name reaches the file functions whole.
int run_morva_pack(int argc, char** argv);
