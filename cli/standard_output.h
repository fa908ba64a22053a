#pragma once
// Everything morva-pack writes to standard output goes through here, so
// that a write error there (a full disk, a closed pipe) is never lost: it
// is kept and turns the exit code into a failure, reported once.
#include <cstddef>
#include <string>

// Writes and flushes at once. 0 on failure; the first failure is kept.
int stdout_write(const void* data, size_t size);

// "cannot write (...)" for the failure kept.
std::string stdout_failure_cause();

// The caller has reported the failure itself.
void stdout_mark_reported();

// At exit: flushes and closes standard output, and reports a failure on one
// line unless that was done already. 1 when everything went out.
int stdout_finish();
