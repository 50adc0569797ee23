// The standard runtime's errno numbers, host-error value and signal numbers.
#include "orx.h"

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <mutex>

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
// The runtime's handlers by its signal number (0 default, 1 ignore); Linux delivers to
// runtimeHandler, which passes the runtime's number on.
constexpr int kRuntimeSignals = 11;
volatile OstrelSigHandler handlers[kRuntimeSignals];
std::mutex signalLock;

void runtimeHandler(int linuxSig) {
    int sig = ostrelSignalFromLinux(linuxSig);
    OstrelSigHandler h = sig > 0 && sig < kRuntimeSignals ? handlers[sig] : nullptr;
    if ((uintptr_t)h > 1)
        h(sig);
}
}  // namespace

extern "C" {

OstrelSigHandler ostrelSignal(int sig, OstrelSigHandler handler) {
    int linuxSig = ostrelSignalToLinux(sig);
    if (!linuxSig || sig >= kRuntimeSignals || (intptr_t)handler == -1) {
        runtimeErrno = OSTREL_EINVAL;
        return (OstrelSigHandler)-1;
    }
    std::lock_guard<std::mutex> g(signalLock);
    OstrelSigHandler old = handlers[sig];
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    if ((uintptr_t)handler == 0)
        sa.sa_handler = SIG_DFL;
    else if ((uintptr_t)handler == 1)
        sa.sa_handler = SIG_IGN;
    else
        sa.sa_handler = runtimeHandler;
    handlers[sig] = handler;
    if (sigaction(linuxSig, &sa, nullptr) != 0) {
        handlers[sig] = old;
        runtimeErrno = OSTREL_EINVAL;
        return (OstrelSigHandler)-1;
    }
    return old;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
static int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int32_t ostrelMktime(OstrelTm* t) {
    if (!t)
        return -1;
    tzset();
    // Months beyond the year move the year; days, hours, minutes and seconds add up.
    int64_t month = t->tm_mon, year = (int64_t)t->tm_year + 1900;
    year += month >= 0 ? month / 12 : -((11 - month) / 12);
    month = ((month % 12) + 12) % 12;
    int64_t days = daysFromCivil(year, month + 1, 1) + t->tm_mday - 1;
    int64_t secs = days * 86400 + (int64_t)t->tm_hour * 3600 + (int64_t)t->tm_min * 60 + t->tm_sec;
    int64_t result = secs + timezone;
    if (result < 0 || result > 0x7FFFFFFF)
        return -1;
    int64_t local = secs;
    int64_t day = local >= 0 ? local / 86400 : -((86399 - local) / 86400);
    t->tm_wday = (int)(((day + 4) % 7 + 7) % 7);
    int64_t yearOf = year;
    t->tm_yday = (int)(day - daysFromCivil(yearOf, 1, 1));
    t->tm_isdst = 0;
    return (int32_t)result;
}

void ostrelTzset(void) { tzset(); }

int ostrelPutenv(const char* assignment) {
    if (!assignment || !strchr(assignment, '='))
        return -1;
    return putenv(strdup(assignment)) == 0 ? 0 : -1;
}

int ostrelRaise(int sig) {
    int linuxSig = ostrelSignalToLinux(sig);
    if (!linuxSig) {
        runtimeErrno = OSTREL_EINVAL;
        return -1;
    }
    return raise(linuxSig) == 0 ? 0 : -1;
}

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
