// System services: the System table. Last-error texts, the millisecond tick counter,
// signals and their dispatching, shutdown, and the wall clock with its time-zone rules; the
// trace level and contention switch are in sys_api_md.
#include "tiravo_md.h"

#include <ctype.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <thread>

static const char kModule[] = "tiravo/pfm/system_md";

extern "C" {
int32_t sysSetTraceLevel(int32_t level);
int32_t sysSetContentionHooks(int32_t on);
}

#define ERRNO (*ostrelErrno())

static bool readMsCount(uint32_t* v) {
    return OrxQuerySysInfo(ORX_QSV_MS_COUNT, ORX_QSV_MS_COUNT, v, sizeof *v) == ORX_NO_ERROR;
}

// The step of the host millisecond count, read until it changes; fallback when it cannot be read.
static int32_t measureGranularity(int32_t fallback) {
    uint32_t first = 0, next = 0;
    if (!readMsCount(&first))
        return fallback;
    do {
        if (!readMsCount(&next))
            return fallback;
    } while (next == first);
    return (int32_t)(next - first);
}

// ---- last error ------------------------------------------------------------------------

static const char* const kErrClass[] = {
    "ERRCLASS_OUTRES", "ERRCLASS_TEMPSIT", "ERRCLASS_AUTH", "ERRCLASS_INTRN", "ERRCLASS_HRDFAIL",
    "ERRCLASS_SYSFAIL", "ERRCLASS_APPERR", "ERRCLASS_NOTFND", "ERRCLASS_BADFMT", "ERRCLASS_LOCKED",
    "ERRCLASS_MEDIA", "ERRCLASS_ALREADY", "ERRCLASS_UNK", "ERRCLASS_CANT", "ERRCLASS_TIME"};
static const char* const kErrAction[] = {"ERRACT_RETRY", "ERRACT_DLYRET", "ERRACT_USER", "ERRACT_ABORT",
                                         "ERRACT_PANIC", "ERRACT_IGNORE", "ERRACT_INTRET"};
static const char* const kErrLocus[] = {"ERRLOC_UNK", "ERRLOC_DISK", "ERRLOC_NET", "ERRLOC_SERDEV",
                                        "ERRLOC_MEM"};

// Copies text into buf cut to len - 1 characters and terminated; its length.
static int32_t copyCut(char* buf, int32_t len, const char* text) {
    size_t n = strlen(text);
    if (n > (size_t)(len - 1))
        n = (size_t)(len - 1);
    memcpy(buf, text, n);
    buf[n] = '\0';
    return (int32_t)n;
}

// The host's text for a host code: the system message, else its class, action and locus.
static int32_t hostErrorText(char* buf, int32_t len, OrxRc code) {
    uint32_t drive = 3;
    OrxQuerySysInfo(ORX_QSV_BOOT_DRIVE, ORX_QSV_BOOT_DRIVE, &drive, sizeof drive);
    char file[64];
    snprintf(file, sizeof file, "%c:\\Orthex\\SYSTEM\\KEM001.MSG", (char)('A' + drive - 1));
    uint32_t n = 0;
    // One byte stays free for the terminator.
    if (OrxGetMessage(nullptr, 0, buf, (uint32_t)len - 1, code, file, &n) == ORX_NO_ERROR) {
        if (n > 3) {
            for (char c : {'\n', '\r', '.'})
                if (n > 0 && buf[n - 1] == c)
                    n--;
        }
        buf[n] = '\0';
        return (int32_t)n;
    }
    uint32_t cls = 0, action = 0, locus = 0;
    OrxErrClass(code, &cls, &action, &locus);
    if (cls < 1 || cls > 15 || action < 1 || action > 7 || locus < 1 || locus > 5)
        return 0;
    char text[128];
    snprintf(text, sizeof text, "Class %s, Action %s, Location %s", kErrClass[cls - 1],
             kErrAction[action - 1], kErrLocus[locus - 1]);
    return copyCut(buf, len, text);
}

static int32_t sysGetLastErrorString(char* buf, int32_t len) {
    TRACE_IN("Tiravo> sysGetLastErrorString( 0x%x, %d )\n", PTR(buf), len);
    TIRAVO_TP(349, K2, buf, len);
    TIRAVO_ASSERT(len <= 0 || tiravoAccessible(buf, (uint32_t)len, 1));
    int32_t r = 0;
    if (len > 0 && buf) {
        if (ERRNO == OSTREL_EOSERR && *ostrelDosErrno() != 0)
            r = hostErrorText(buf, len, (OrxRc)*ostrelDosErrno());
        else if (ERRNO != 0)
            r = copyCut(buf, len, ostrelStrerror(ERRNO));
    }
    TRACE_OUT("Tiravo> sysGetLastErrorString returned %d (buf = \"%s\")\n", r, r ? buf : "");
    TIRAVO_TP(350, KT K1, r ? buf : "", r);
    return r;
}

// ---- offset windows ----------------------------------------------------------------------------
//
// A coarse count and a fine timer are combined by keeping the coarse count's offset d from the
// fine one in a window [lo, hi] that narrows as readings come in; the result is the fine value
// plus the chosen offset. The tick counter keeps its window in 32-bit numbers that wrap, the wall
// clock in doubles.

static int32_t plus(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
static double plus(double a, double b) { return a + b; }

// The offset for reading d with the count's step G; elapsed() gives the count's advance since
// the reading (read only when the window moves). *line: the adjustment line (1 to 5), 0 for none.
template <class T, class Elapsed>
static T windowOffset(T d, T G, Elapsed elapsed, T& lo, T& hi, int* line) {
    *line = 0;
    if (d <= lo && hi <= plus(d, G))
        return lo;
    T u = plus(plus(d, G), elapsed());
    if (d > lo) {
        lo = d;
        if (hi <= d) {
            hi = u;
            *line = 5;
        } else if (hi > u) {
            hi = u;
            *line = 3;
        } else {
            *line = 4;
        }
        return d;
    }
    if (hi <= u)
        return lo;
    hi = u;
    if (lo >= u) {
        lo = d;
        *line = 2;
        return d;
    }
    *line = 1;
    return lo;
}

// ---- millisecond ticks -------------------------------------------------------------------

struct TickWindow {
    bool ready;
    int32_t granularity;
    uint32_t frequency;
    double scale;
    int32_t lo, hi;
};
static TickWindow ticks;

static const char* const kTickLines[] = {
    "Tiravo> sysGetMilliTicks: adjust MilliTicks  a   A   b B     = <\n",
    "Tiravo> sysGetMilliTicks: adjust MilliTicks  a b A     B     < <\n",
    "Tiravo> sysGetMilliTicks: adjust MilliTicks      A a b B     > <\n",
    "Tiravo> sysGetMilliTicks: adjust MilliTicks      A a   B   b > =\n",
    "Tiravo> sysGetMilliTicks: adjust MilliTicks      A     B a b > >\n",
};

static int32_t sysGetMilliTicks(void) {
    TRACE_IN("Tiravo> sysGetMilliTicks( )\n");
    TIRAVO_TP(339, KNONE);
    if (!ticks.ready) {
        ticks.granularity = measureGranularity(40);
        uint32_t hz = 0;
        ticks.frequency = OrxTmrQueryFreq(&hz) == ORX_NO_ERROR ? hz : 0;
        ticks.scale = ticks.frequency ? 1000.0 / ticks.frequency : 0;
        ticks.lo = ticks.hi = 0;
        ticks.ready = true;
    }
    uint32_t count = 0;
    readMsCount(&count);
    int32_t m = (int32_t)count, h = m;
    uint64_t fine = 0;
    if (ticks.frequency && OrxTmrQueryTime(&fine) == ORX_NO_ERROR)
        h = (int32_t)(uint32_t)(uint64_t)((double)fine * ticks.scale);
    int line = 0;
    auto elapsed = [&] {
        uint32_t again = count;
        readMsCount(&again);
        return (int32_t)(again - count);
    };
    int32_t offset = windowOffset((int32_t)((uint32_t)m - (uint32_t)h), ticks.granularity, elapsed, ticks.lo, ticks.hi, &line);
    if (line)
        TRACE_OUT(kTickLines[line - 1]);
    int32_t result = plus(h, offset);
    TRACE_OUT("Tiravo> sysGetMilliTicks returned %d\n", result);
    TIRAVO_TP(340, K1, result);
    return result;
}

// ---- signals -------------------------------------------------------------------------------

enum { kSignals = 11 };
static mutex_t signalLock;
static OrxHEv signalEvent;
static int32_t pending[kSignals];
static volatile int32_t acknowledged;

void signalSetup(void) {
    OrxHEv ev = 0;
    if (OrxCreateEventSem(nullptr, &ev, 0, 1) == ORX_NO_ERROR)
        signalEvent = ev;
    mutexInit(&signalLock);
    memset(pending, 0, sizeof pending);
}

static void* sysSignal(int32_t sig, void* handler) {
    TRACE_IN("Tiravo> sysSignal( %d, 0x%x )\n", sig, PTR(handler));
    TIRAVO_TP(323, K2, sig, handler);
    TIRAVO_ASSERT(sig <= 11);
    TIRAVO_ASSERT(!handler || tiravoAccessible(handler, 1, 0));
    void* old = (void*)ostrelSignal(sig, (OstrelSigHandler)handler);
    if (old == (void*)-1) {
        TRACE_FAIL("Tiravo> sysSignal failed with %d (sig = %d, handler = 0x%x)\n", -1, sig, PTR(handler));
        TIRAVO_TP(325, KNONE);
        return old;
    }
    TRACE_OUT("Tiravo> sysSignal returned 0x%x\n", PTR(old));
    TIRAVO_TP(324, K1, old);
    return old;
}

static void sysRaise(int32_t sig) {
    TRACE_IN("Tiravo> sysRaise( %d )\n", sig);
    TIRAVO_TP(327, K1, sig);
    TIRAVO_ASSERT(sig <= 11);
    ostrelRaise(sig);
    TRACE_OUT("Tiravo> sysRaise returned\n");
    TIRAVO_TP(328, KNONE);
}

static void sysSignalNotify(int32_t sig) {
    TRACE_IN("Tiravo> sysSignalNotify( %d )\n", sig);
    TIRAVO_TP(330, K1, sig);
    TIRAVO_ASSERT(sig <= 11);
    mutexLock(&signalLock);
    if (sig >= 0 && sig < kSignals)
        pending[sig]++;
    mutexUnlock(&signalLock);
    OrxPostEventSem(signalEvent);
    TRACE_OUT("Tiravo> sysSignalNotify returned\n");
    TIRAVO_TP(331, KNONE);
}

// The lowest pending signal, taken; -1 when none is pending.
static int32_t takePending(void) {
    int32_t sig = -1;
    mutexLock(&signalLock);
    for (int32_t i = 0; i < kSignals; i++) {
        if (pending[i]) {
            pending[i]--;
            sig = i;
            break;
        }
    }
    mutexUnlock(&signalLock);
    return sig;
}

static int32_t sysSignalWait(void) {
    TRACE_IN("Tiravo> sysSignalWait( )\n");
    TIRAVO_TP(333, KNONE);
    uint32_t posts = 0;
    OrxResetEventSem(signalEvent, &posts);
    acknowledged = 1;
    int32_t sig;
    while ((sig = takePending()) < 0)
        OrxWaitEventSem(signalEvent, ORX_SEM_INDEFINITE_WAIT);
    TRACE_OUT("Tiravo> sysSignalWait returned %d\n", sig);
    TIRAVO_TP(334, K1, sig);
    return sig;
}

static int32_t sysShutdown(void) {
    TRACE_IN("Tiravo> sysShutdown( )\n");
    TIRAVO_TP(351, KNONE);
    TRACE_OUT("Tiravo> sysShutdown returned %d\n", 0);
    TIRAVO_TP(352, K1, 0);
    return 0;
}

// ---- console-interrupt monitor dump ------------------------------------------------------------
//
// The interrupt handler only wakes the dump thread (clearing a RAM semaphore is safe in a signal
// handler); that thread makes the virtual machine's signal-dispatcher thread dump the monitors.
// It is a plain host thread until its first interrupt, so that the dispatcher keeps id 2.

extern "C" {
int32_t sysThreadGetFlag(sys_thread_t* t);
int32_t sysThreadSetFlag(sys_thread_t* t, int32_t value);
int32_t sysThreadAlloc(sys_thread_t** out);
}

static volatile uint32_t dumpWake = 1;   // set: the dump thread waits
static int32_t dumpExitCode;
static OstrelSigHandler previousHandler;
static sys_thread_t* dispatcher;

static void consoleInterrupt(int) { OrxSemClear(&dumpWake); }

static int32_t findDispatcher(sys_thread_t* t, void*) {
    if (t->id == 2)
        dispatcher = t;
    return 1;
}

// Waits in steps of 100 ms, at most 20, for the dispatcher to come back to sysSignalWait.
static bool waitForAcknowledge(void) {
    for (int i = 0; i < 20 && !acknowledged; i++)
        OrxSleep(100);
    return acknowledged != 0;
}

static void dumpMonitors(sys_thread_t* self) {
    if (!dispatcher) {
        // The queue lock keeps the queue still while it is read; running on a thread of its own,
        // the dump has no need to stop the others.
        sysMonitorEnter(self, tiravoQueueLock);
        sysThreadEnumerateOver(findDispatcher, nullptr);
        sysMonitorExit(self, tiravoQueueLock);
    }
    if (dispatcher) {
        acknowledged = 0;
        int32_t type = sysThreadGetFlag(dispatcher);
        sysThreadSetFlag(dispatcher, 1);   // hidden from the dump's own enumeration
        sysSignalNotify(10);
        if (!waitForAcknowledge() && dispatcher->enter_monitor) {
            // Blocked entering a monitor: let it through to answer.
            volatile uint32_t* sem = dispatcher->enter_monitor->semaphore;
            if (sem)
                OrxSemClear(sem);
            waitForAcknowledge();
        }
        sysThreadSetFlag(dispatcher, type);
        if (previousHandler && previousHandler != (OstrelSigHandler)-1)
            previousHandler(OSTREL_SIGINT);
    }
    if (dumpExitCode != 0)
        OrxExit(ORX_EXIT_PROCESS, (uint32_t)-1);
    OrxAcknowledgeSignalException(1);
}

static void dumpThread(void) {
    sys_thread_t* self = nullptr;
    for (;;) {
        if (OrxSemRequest(&dumpWake, -1) != ORX_NO_ERROR)
            continue;
        if (!self && sysThreadAlloc(&self) == 0)
            sysThreadSetFlag(self, 1);   // the layer's own thread: not the machine's
        if (self)
            dumpMonitors(self);
    }
}

void monitorDumpInstall(int32_t exitCode) {
    dumpExitCode = exitCode;
    std::thread(dumpThread).detach();
    OstrelSigHandler old = ostrelSignal(OSTREL_SIGINT, consoleInterrupt);
    if (old != (OstrelSigHandler)-1) {
        previousHandler = old;
        OrxSetSignalExceptionFocus(1, nullptr);
    }
}

// ---- wall clock ------------------------------------------------------------------------------

struct Zone {
    const char* name;
    const char* offset;   // hours west of GMT, minutes after a colon
    int32_t rule[9];      // start month, week, day, time; end month, week, day, time; shift
};
#define US_RULE 4, 1, 0, 7200, 10, -1, 0, 7200, 3600
#define EU_RULE(t) 3, -1, 0, t, 10, -1, 0, t, 3600
static const Zone kZones[32] = {
    {"GMT", "0", {}},      {"UTC", "0", {}},      {"ECT", "-1", {EU_RULE(3600)}},
    {"EET", "-2", {EU_RULE(3600)}},                {"ART", "-2", {4, 0, 22, 0, 9, -1, 0, 82800, 3600}},
    {"CAT", "-2", {}},     {"EAT", "-3", {}},     {"MET", "-3:30", {3, 0, 20, 0, 9, 0, 22, 0, 3600}},
    {"NET", "-4", {EU_RULE(7200)}},                {"PLT", "-5", {}},
    {"IST", "-5:30", {}},  {"BST", "-6", {}},     {"VST", "-7", {}},
    {"CTT", "-8", {}},     {"JST", "-9", {}},     {"ACT", "-9:30", {}},
    {"AET", "-10", {4, 1, 0, 7200, 10, -1, 0, 7200, 3600}},
    {"SST", "-11", {}},    {"NST", "-12", {3, 0, 15, 7200, 10, 0, 1, 9600, -3600}},
    {"MIT", "11", {}},     {"HST", "10", {}},     {"AST", "9", {US_RULE}},
    {"PST", "8", {US_RULE}}, {"MST", "7", {US_RULE}}, {"PNT", "7", {}},
    {"CST", "6", {US_RULE}}, {"EST", "5", {US_RULE}}, {"IET", "5", {}},
    {"PRT", "4", {}},      {"CNT", "3:30", {US_RULE}}, {"AGT", "3", {}},
    {"BET", "3", {2, 0, 15, 0, 10, 0, 8, 0, -3600}},
};

// The zone of a TZ text: its leading letters name it, the offset that follows picks the run of
// zones with that offset; a zone of the run with the same name (any case), else its first.
static const Zone* zoneOf(const char* tz) {
    char text[256];
    snprintf(text, sizeof text, "%s", tz);
    char name[256], offset[256];
    size_t i = 0, n = 0, o = 0;
    while (text[i] && isalpha((unsigned char)text[i]))
        name[n++] = text[i++];
    name[n] = '\0';
    while (text[i] && (isdigit((unsigned char)text[i]) || strchr("+-.:", text[i])))
        offset[o++] = text[i++];
    offset[o] = '\0';
    char* off = offset[0] == '+' ? offset + 1 : offset;
    if (strlen(off) > 9)
        off[9] = '\0';
    if (char* colon = strchr(off, ':'))
        if (char* second = strchr(colon + 1, ':'))
            *second = '\0';   // seconds are ignored
    size_t first = 0;
    if (strcmp(off, "0") != 0) {
        for (size_t z = 1; z < 32; z++) {
            if (strcmp(kZones[z].offset, off) == 0) {
                first = z;
                break;
            }
        }
    }
    for (size_t z = first; z < 32 && strcmp(kZones[z].offset, kZones[first].offset) == 0; z++)
        if (strcasecmp(kZones[z].name, name) == 0)
            return &kZones[z];
    return &kZones[first];
}

// The runtime's mktime of a local date (standard time of TZ); years after 2037 are taken 44
// years earlier and the 44 years added back.
static double localSeconds(int year, int month, int day, int hours, int minutes, int seconds) {
    double extra = 0;
    if (year > 2037) {
        year -= 44;
        extra = 1388534400.0;
    }
    OstrelTm tm = {seconds, minutes, hours, day, month - 1, year - 1900, 0, 0, -1};
    return (double)ostrelMktime(&tm) + extra;
}

static bool isLeapForRule(int year) { return year % 4 == 0; }
static int monthLength(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapForRule(year) ? 29 : kDays[month - 1];
}
static int daysBefore(int year, int month) {
    int d = 0;
    for (int m = 1; m < month; m++)
        d += monthLength(year, m);
    return d;
}

struct Clock {
    bool ready;
    int32_t granularity, resolution;
    uint32_t frequency;
    double scale;
    double bootGmt, zoneOffset, lo, hi;
    void* infoSegment;
    int32_t rule[9];
    double nextCheck, correction;
    bool displayDst;
};
static Clock wall;
static std::mutex wallLock;

// The instant (seconds, standard local time) of a rule's start (fields 0-3) or end (4-7) in year.
static double ruleInstant(const int32_t* f, int year, int jan1Weekday) {
    int month = f[0], week = f[1], day = f[2];
    if (week != 0) {
        int first = (jan1Weekday + daysBefore(year, month)) % 7;
        if (week > 0) {
            day = 1 + ((day - first) % 7 + 7) % 7 + 7 * (week - 1);
        } else {
            int last = monthLength(year, month);
            int lastWeekday = (first + last - 1) % 7;
            day = last - ((lastWeekday - day) % 7 + 7) % 7 - 7 * (-week - 1);
        }
    }
    return localSeconds(year, month, day, 0, 0, 0) + f[3];
}

static double daylightCorrection(double T) {
    if (T <= wall.nextCheck)
        return wall.correction;
    OrxDateTime dt;
    OrxGetDateTime(&dt);
    int year = dt.year;
    double now = localSeconds(year, dt.month, dt.day, dt.hours, dt.minutes, dt.seconds);
    int yday = daysBefore(year, dt.month) + dt.day - 1;
    int jan1 = (dt.weekday - yday + 700) % 7;
    double start = ruleInstant(wall.rule, year, jan1);
    wall.nextCheck = start * 1000;
    wall.correction = 0;
    if (start <= now) {
        double end = ruleInstant(wall.rule + 4, year, jan1);
        wall.nextCheck = end * 1000;
        wall.correction = wall.rule[8] * 1000.0;
        if (end <= now) {
            wall.nextCheck = localSeconds(year + 1, 1, 1, 0, 0, 0) * 1000;
            wall.correction = 0;
        }
    }
    if (wall.rule[8] < 0)
        wall.correction = wall.correction == 0 ? -wall.rule[8] * 1000.0 : 0;
    if (wall.displayDst)
        printf("DST = %s\n", wall.correction != 0 ? "Yes" : "No");
    return wall.correction;
}

static void clockSetup(void) {
    const char* tz = getenv("TZ");
    if (!tz) {
        tz = "EST5EDT";
        ostrelPutenv("TZ=EST5EDT");
    }
    ostrelTzset();
    memcpy(wall.rule, zoneOf(tz)->rule, sizeof wall.rule);
    wall.displayDst = getenv("TIRAVO_DISPLAY_DST") != nullptr;
    if (wall.displayDst) {
        printf("iDSTinfo =");
        for (int32_t v : wall.rule)
            printf(" %d", v);
        printf("\n");
    }
    if (wall.rule[8] == 0)
        wall.nextCheck = 1e20;
    wall.granularity = measureGranularity(32);
    const char* res = getenv("JAVA_CLOCK_RESOLUTION");
    wall.resolution = res ? atoi(res) : 10;
    uint32_t hz = 0;
    wall.frequency = 0;
    if (wall.resolution < wall.granularity && OrxTmrQueryFreq(&hz) == ORX_NO_ERROR && hz) {
        wall.frequency = hz;
        wall.scale = 1000.0 / hz;
    }
    wall.bootGmt = wall.zoneOffset = wall.lo = wall.hi = 0;
    void* local = nullptr;
    OrxRc rc = Dos16GetInfoSeg(&wall.infoSegment, &local);
    if (rc != ORX_NO_ERROR) {
        wall.infoSegment = nullptr;
        TRACE_FAIL("Tiravo> Dos16GetInfoSeg failed (Orthex RC = %d)\n", (int)rc);
    }
    TRACE_OUT("Tiravo> sysTimeMillis: lowResPrec = %dms, minRes = %dms, high res freq = %dHz\n",
              wall.granularity, wall.resolution, wall.frequency);
    wall.ready = true;
}

// The millisecond count and the local time of day in seconds, read together.
static void readClock(uint32_t* count, double* seconds) {
    uint32_t items[3] = {0, 0, 0};
    OrxQuerySysInfo(ORX_QSV_MS_COUNT, ORX_QSV_TIME_HIGH, items, sizeof items);
    *count = items[0];
    *seconds = items[2] * 4294967296.0 + items[1];
}

// GMT at boot and the zone offset again from the host's date and time.
static double resynchronise(uint32_t* count, double* v) {
    OrxDateTime dt;
    uint32_t c;
    double s;
    for (;;) {
        OrxGetDateTime(&dt);
        readClock(&c, &s);
        if (c == *count && s == *v)
            break;
        *count = c;
        *v = s;
    }
    double local = localSeconds(dt.year, dt.month, dt.day, dt.hours, dt.minutes, dt.seconds);
    double E = local * 1000 + dt.hundredths * 10;
    wall.bootGmt = E - *count;
    wall.zoneOffset = *v - local;
    TRACE_OUT("Tiravo> sysTimeMillis: GMT at boot %.3f Timezone offset %.3f\n", wall.bootGmt,
              wall.zoneOffset);
    return E;
}

static const char* const kWallLines[] = {
    "Tiravo> sysTimeMillis: adjust TimeMillis  a   A   b B     = <\n",
    "Tiravo> sysTimeMillis: adjust TimeMillis  a b A     B     < <\n",
    "Tiravo> sysTimeMillis: adjust TimeMillis      A a b B     > <\n",
    "Tiravo> sysTimeMillis: adjust TimeMillis      A a   B   b > =\n",
    "Tiravo> sysTimeMillis: adjust TimeMillis      A     B a b > >\n",
};

static int64_t sysTimeMillis(void) {
    TRACE_IN("Tiravo> sysTimeMillis( )\n");
    std::lock_guard<std::mutex> g(wallLock);
    if (!wall.ready)
        clockSetup();
    uint32_t count;
    double v;
    readClock(&count, &v);
    double t = count + wall.bootGmt;
    double diff = t - (v - wall.zoneOffset) * 1000;
    if (fabs(diff) >= 1000) {
        TRACE_OUT("Tiravo> sysTimeMillis: Milliseconds and time of day disagree by %.3f\n", diff);
        if (fabs(diff + 4294967296.0) < 1000) {
            wall.bootGmt += 4294967296.0;
            t += 4294967296.0;
            TRACE_OUT("Tiravo> sysTimeMillis: Counter roll-over, GMT at boot adjusted to %.3f\n",
                      wall.bootGmt);
        } else {
            t = resynchronise(&count, &v);
        }
    }
    double h = t;
    uint64_t fine = 0;
    if (wall.frequency && OrxTmrQueryTime(&fine) == ORX_NO_ERROR)
        h = (double)fine * wall.scale;
    int line = 0;
    auto elapsed = [&] {
        uint32_t again = count;
        readMsCount(&again);
        return (double)(int32_t)(again - count);
    };
    double T = h + windowOffset(t - h, (double)wall.granularity, elapsed, wall.lo, wall.hi, &line);
    if (line)
        TRACE_OUT(kWallLines[line - 1]);
    T -= daylightCorrection(T);
    int64_t high = (int64_t)(T * (1.0 / 4294967296.0));
    int64_t low = (int64_t)(T - (double)high * 4294967296.0);
    int64_t r = (int64_t)((uint64_t)high << 32) + low;
    TRACE_OUT("Tiravo> sysTimeMillis returned %lld\n", (long long)r);
    return r;
}

void* const tiravoSystemTable[TIRAVO_SYSTEM_ENTRIES] = {
    (void*)sysGetSysInfo,  (void*)sysGetMilliTicks, (void*)sysTimeMillis,    (void*)sysSignal,
    (void*)sysRaise,       (void*)sysSignalNotify,  (void*)sysSignalWait,    (void*)sysShutdown,
    (void*)sysSetTraceLevel, (void*)sysSetContentionHooks, (void*)sysGetLastErrorString,
};

