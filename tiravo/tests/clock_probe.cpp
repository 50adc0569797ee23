// Loads the layer with the host's local clock fixed at a given date and prints what the wall
// clock makes of it: the daylight-saving lines of TIRAVO_DISPLAY_DST, the milliseconds since
// 1970 GMT and the TZ the environment holds afterwards.
// Usage: tiravo_clock_probe <layer path> YYYY-MM-DD HH:MM:SS
#include "orx.h"
#include "sys_api.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

static OrxDateTime fixed;
static uint64_t fixedLocal;

static int fixedTime(OrxDateTime* dt, uint64_t* local) {
    *dt = fixed;
    *local = fixedLocal;
    return 0;
}
// A count that steps by 1 every 16 readings: it moves, and two readings close together agree.
static uint32_t slowCount(void) {
    static uint32_t reads;
    return 5000000 + reads++ / 16;
}

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    tm t{};
    if (sscanf(argv[2], "%d-%d-%d", &t.tm_year, &t.tm_mon, &t.tm_mday) != 3 ||
        sscanf(argv[3], "%d:%d:%d", &t.tm_hour, &t.tm_min, &t.tm_sec) != 3)
        return 2;
    fixed.year = (uint16_t)t.tm_year;
    fixed.month = (uint8_t)t.tm_mon;
    fixed.day = (uint8_t)t.tm_mday;
    fixed.hours = (uint8_t)t.tm_hour;
    fixed.minutes = (uint8_t)t.tm_min;
    fixed.seconds = (uint8_t)t.tm_sec;
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    int64_t local = (int64_t)timegm(&t);
    if (t.tm_year > 137) {   // this program's own time_t stops in 2038
        tm back = t;
        back.tm_year -= 44;
        local = (int64_t)timegm(&back) + 1388534400LL;
        fixed.weekday = (uint8_t)back.tm_wday;   // 44 years keep the weekday
    } else {
        fixed.weekday = (uint8_t)t.tm_wday;
    }
    fixedLocal = (uint64_t)local;
    orxSetLocalTimeHook(fixedTime);
    orxSetMsCountHook(slowCount);

    void* lib = dlopen(argv[1], RTLD_NOW);
    if (!lib)
        return 3;
    auto init = (int32_t(*)(GetInterfaceFn*, void*))dlsym(lib, "DLL_Initialize");
    GetInterfaceFn get = nullptr;
    void** system = nullptr;
    if (!init || init(&get, nullptr) != 0 || get((void**)&system, "System", 1) != 0)
        return 4;
    int64_t ms = ((int64_t(*)())system[2])();
    printf("millis %lld\n", (long long)ms);
    const char* tz = getenv("TZ");
    printf("TZ %s\n", tz ? tz : "(unset)");
    return 0;
}
