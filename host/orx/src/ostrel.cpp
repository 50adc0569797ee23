// The standard runtime's errno numbers, host-error value and signal numbers.
#include "orx.h"

#include <csignal>

namespace {
thread_local int runtimeErrno;
thread_local int runtimeDosErrno;

struct SignalPair {
    int runtime;
    int linuxSig;
};
constexpr SignalPair kSignals[] = {
    {OSTREL_SIGILL, SIGILL},   {OSTREL_SIGSEGV, SIGSEGV}, {OSTREL_SIGFPE, SIGFPE},
    {OSTREL_SIGTERM, SIGTERM}, {OSTREL_SIGABRT, SIGABRT}, {OSTREL_SIGINT, SIGINT},
    {OSTREL_SIGBREAK, SIGQUIT},
};
}  // namespace

extern "C" {

int* ostrelErrno(void) { return &runtimeErrno; }
int* ostrelDosErrno(void) { return &runtimeDosErrno; }

void ostrelSetHostError(OrxRc rc) {
    runtimeErrno = OSTREL_EOSERR;
    runtimeDosErrno = (int)rc;
}

int ostrelSignalToLinux(int sig) {
    for (const SignalPair& p : kSignals)
        if (p.runtime == sig)
            return p.linuxSig;
    return 0;
}

int ostrelSignalFromLinux(int sig) {
    for (const SignalPair& p : kSignals)
        if (p.linuxSig == sig)
            return p.runtime;
    return 0;
}

}  // extern "C"
