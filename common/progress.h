#pragma once

// Receives the whole-number percentage of work done, 0..100. The engines
// call it each time that percentage changes and once more with 100 after a
// successful run. May be nullptr where no progress is wanted.
typedef void (*ProgressCallback)(int percent);
