// The compile history stream; start-up opens it when the history is asked for.
#include "jit_hist.h"

FILE *hist_fp = nullptr;
