// The compile history stream (null when the history is off).
#pragma once

#include <cstdio>

extern FILE *hist_fp;
