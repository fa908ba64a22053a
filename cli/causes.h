#pragma once
// The causes that morva-pack names in its one-line errors, each worded once.

#define CAUSE_NOT_FOUND "not found"
#define CAUSE_IS_FOLDER "is a folder"
#define CAUSE_TOO_LARGE "too large (4 GiB or more)"
#define CAUSE_EMPTY "is empty, nothing to pack"
#define CAUSE_NO_MEMORY "not enough memory"
#define CAUSE_NOT_PACKED "not a packed file"
#define CAUSE_ZERO_SIZE "not a packed file (its original size is 0)"
#define CAUSE_BAD_CHECKSUM "checksum mismatch"
#define CAUSE_DAMAGED "damaged stream"
#define CAUSE_EXISTS "exists - use -f to overwrite"
#define CAUSE_CANNOT_READ "cannot read"
#define CAUSE_CANNOT_WRITE "cannot write"

// The names that stand for the standard streams in messages.
#define STDIN_NAME "standard input"
#define STDOUT_NAME "standard output"
