// The compile history stream; start-up opens it when the history is asked for.
#include "jit_hist.h"

#include "jit_compile.h"
#include "jit_options.h"
#include "jit_vm.h"

FILE *hist_fp = nullptr;
const char *jit_history_stage = nullptr;

namespace {
// Compilations run one at a time (the compile lock): one attempt's state.
bool reason_given = false;
}

void jit_history_attempt_begins()
{
    reason_given = false;
    jit_history_stage = nullptr;
}

bool jit_history_reason_given() { return reason_given; }

void jit_history_gave_up(const MethodBlock *mb, const char *what)
{
    if (reason_given)
        return;
    reason_given = true;
    if (hist_fp == nullptr || !copt("COMPILING"))
        return;
    const char *cls = mb != nullptr && mb->member.clazz != nullptr ? mb->member.clazz->name : "?";
    bool_t with_sig = querySubOptionMatch("COMPILING", "SIGNATURE");
    std::fprintf(hist_fp, "Gave up\t{%s}{%s%s} %s\n", cls, mb != nullptr ? mb->member.name : "?",
                 mb != nullptr && with_sig ? mb->member.signature : "", what);
    std::fflush(hist_fp);
}
