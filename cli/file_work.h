#pragma once
// The work for one input of each file command, run by run_jobs. Each fills
// the job's report and error lines and its ok flag.
#include "cli/job_runner.h"
#include "compression/packed_file.h"

void pack_work(FileJob* job, const RunSettings* settings);
void unpack_work(FileJob* job, const RunSettings* settings);
void verify_work(FileJob* job, const RunSettings* settings);
void info_work(FileJob* job, const RunSettings* settings);

// Sets the job's error to "morva-pack: NAME: CAUSE" and ok to 0.
void fail_job(FileJob* job, const char* name, const std::string& cause);

// The cause that names why check_packed refused a file.
const char* packed_check_cause(PackedCheck check);
