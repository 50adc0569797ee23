// System information, clocks, sleep and the file-handle limit.
#include "orx.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

std::atomic<OrxMsCountHook> msHook{nullptr};
std::atomic<OrxLocalTimeHook> timeHook{nullptr};
std::atomic<OrxSleepHook> sleepHook{nullptr};
std::atomic<OrxBeepHook> beepHook{nullptr};

uint32_t hostMsCount() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint32_t)((uint64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

// Local wall time: the date record and seconds since 1970 counted in local time.
int hostLocalTime(OrxDateTime* dt, uint64_t* localSeconds) {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    time_t now = ts.tv_sec;
    tm lt;
    if (!localtime_r(&now, &lt))
        return -1;
    dt->hours = (uint8_t)lt.tm_hour;
    dt->minutes = (uint8_t)lt.tm_min;
    dt->seconds = (uint8_t)lt.tm_sec;
    dt->hundredths = (uint8_t)(ts.tv_nsec / 10000000);
    dt->day = (uint8_t)lt.tm_mday;
    dt->month = (uint8_t)(lt.tm_mon + 1);
    dt->year = (uint16_t)(lt.tm_year + 1900);
    dt->timezone = (int16_t)(-lt.tm_gmtoff / 60);
    dt->weekday = (uint8_t)lt.tm_wday;
    dt->reserved = 0;
    *localSeconds = (uint64_t)((int64_t)now + lt.tm_gmtoff);
    return 0;
}

int localTime(OrxDateTime* dt, uint64_t* secs) {
    OrxLocalTimeHook h = timeHook.load();
    return h ? h(dt, secs) : hostLocalTime(dt, secs);
}

}  // namespace

extern "C" {

void orxSetMsCountHook(OrxMsCountHook hook) { msHook.store(hook); }
void orxSetLocalTimeHook(OrxLocalTimeHook hook) { timeHook.store(hook); }
void orxSetSleepHook(OrxSleepHook hook) { sleepHook.store(hook); }
void orxSetBeepHook(OrxBeepHook hook) { beepHook.store(hook); }

OrxRc OrxQuerySysInfo(uint32_t first, uint32_t last, void* buf, uint32_t len) {
    if (!buf || first < 1 || last < first || last > ORX_QSV_MAX)
        return ORX_ERROR_INVALID_PARAMETER;
    if ((uint64_t)(last - first + 1) * 4 > len)
        return ORX_ERROR_BUFFER_OVERFLOW;
    uint32_t* out = (uint32_t*)buf;
    OrxDateTime dt;
    uint64_t secs = 0;
    bool haveTime = false;
    for (uint32_t item = first; item <= last; item++) {
        uint32_t v = 0;
        switch (item) {
        case ORX_QSV_MAX_PATH_LENGTH: v = 260; break;
        case ORX_QSV_BOOT_DRIVE: v = 3; break;
        case ORX_QSV_PAGE_SIZE: v = (uint32_t)sysconf(_SC_PAGESIZE); break;
        case ORX_QSV_VERSION_MAJOR: v = 20; break;
        case ORX_QSV_VERSION_MINOR: v = 45; break;
        case ORX_QSV_MS_COUNT: {
            OrxMsCountHook h = msHook.load();
            v = h ? h() : hostMsCount();
            break;
        }
        case ORX_QSV_TIME_LOW:
        case ORX_QSV_TIME_HIGH:
            if (!haveTime) {
                if (localTime(&dt, &secs) != 0)
                    return ORX_ERROR_INVALID_PARAMETER;
                haveTime = true;
            }
            v = item == ORX_QSV_TIME_LOW ? (uint32_t)secs : (uint32_t)(secs >> 32);
            break;
        case ORX_QSV_TOTPHYSMEM: {
            uint64_t b = (uint64_t)sysconf(_SC_PHYS_PAGES) * (uint64_t)sysconf(_SC_PAGESIZE);
            v = b > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)b;
            break;
        }
        case ORX_QSV_NUMPROCESSORS: {
            // ORX_NUMPROCESSORS, a positive count, stands for the host's own answer: a machine
            // of that many processors is simulated on any host.
            const char* forced = getenv("ORX_NUMPROCESSORS");
            long n = forced && *forced ? strtol(forced, nullptr, 10) : sysconf(_SC_NPROCESSORS_ONLN);
            v = n > 0 ? (uint32_t)n : 1;
            break;
        }
        default: v = 0; break;
        }
        out[item - first] = v;
    }
    return ORX_NO_ERROR;
}

OrxRc OrxGetDateTime(OrxDateTime* dt) {
    if (!dt)
        return ORX_ERROR_INVALID_PARAMETER;
    uint64_t secs;
    return localTime(dt, &secs) == 0 ? ORX_NO_ERROR : ORX_ERROR_INVALID_PARAMETER;
}

OrxRc OrxSleep(uint32_t ms) {
    if (OrxSleepHook h = sleepHook.load()) {
        h(ms);
        return ORX_NO_ERROR;
    }
    if (ms == 0) {
        sched_yield();
        return ORX_NO_ERROR;
    }
    timespec ts{(time_t)(ms / 1000), (long)(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
    return ORX_NO_ERROR;
}

OrxRc OrxBeep(uint32_t hz, uint32_t ms) {
    if (hz < 37 || hz > 32767)
        return ORX_ERROR_INVALID_PARAMETER;
    if (OrxBeepHook h = beepHook.load()) {
        h(hz, ms);
        return ORX_NO_ERROR;
    }
    // This host has no speaker of its own: the tone's time passes.
    return OrxSleep(ms);
}

OrxRc OrxTmrQueryFreq(uint32_t* hz) {
    if (!hz)
        return ORX_ERROR_INVALID_PARAMETER;
    *hz = 1000000;
    return ORX_NO_ERROR;
}

OrxRc OrxTmrQueryTime(uint64_t* count) {
    if (!count)
        return ORX_ERROR_INVALID_PARAMETER;
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    *count = (uint64_t)ts.tv_sec * 1000000 + (uint64_t)ts.tv_nsec / 1000;
    return ORX_NO_ERROR;
}

OrxRc OrxSetRelMaxFH(int32_t* delta, uint32_t* current) {
    if (!delta || !current)
        return ORX_ERROR_INVALID_PARAMETER;
    rlimit rl;
    if (getrlimit(RLIMIT_NOFILE, &rl) != 0)
        return ORX_ERROR_INVALID_PARAMETER;
    uint64_t cur = rl.rlim_cur == RLIM_INFINITY ? 0xFFFFFFFFull : rl.rlim_cur;
    if (*delta != 0) {
        int64_t want = (int64_t)cur + *delta;
        if (want < 20)
            want = 20;
        rl.rlim_cur = (rlim_t)want;
        if (rl.rlim_max != RLIM_INFINITY && rl.rlim_cur > rl.rlim_max)
            return ORX_ERROR_NOT_ENOUGH_MEMORY;
        if (setrlimit(RLIMIT_NOFILE, &rl) != 0)
            return ORX_ERROR_NOT_ENOUGH_MEMORY;
        cur = (uint64_t)want;
    }
    *current = (uint32_t)cur;
    return ORX_NO_ERROR;
}

OrxRc OrxSetMaxFH(uint32_t count) {
    if (count < 20)
        return ORX_ERROR_INVALID_PARAMETER;
    rlimit rl;
    if (getrlimit(RLIMIT_NOFILE, &rl) != 0)
        return ORX_ERROR_INVALID_PARAMETER;
    if (rl.rlim_max != RLIM_INFINITY && count > rl.rlim_max)
        return ORX_ERROR_NOT_ENOUGH_MEMORY;
    rl.rlim_cur = count;
    return setrlimit(RLIMIT_NOFILE, &rl) == 0 ? ORX_NO_ERROR : ORX_ERROR_NOT_ENOUGH_MEMORY;
}

}  // extern "C"
