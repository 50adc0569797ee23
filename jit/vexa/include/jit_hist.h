// The compile history stream (null when the history is off).
#pragma once

#include <cstdio>

struct methodblock;

extern FILE *hist_fp;

// A compile attempt's reason for failing ("Gave up", the method and the reason), written once
// per attempt; the compile loop writes the failing stage's name when no one gave a reason.
void jit_history_gave_up(const struct methodblock *mb, const char *what);
// The start of a compile attempt, and whether its failure has its reason in the history.
void jit_history_attempt_begins();
bool jit_history_reason_given();
// The stage the driver runs (null outside the pipeline), for the compile loop's fallback line.
extern const char *jit_history_stage;
