// Natives of java.util.Date: the broken-down local time of an instant and the short name of
// the default zone's standard or daylight time at it, from the C library's zone rules (TZ or the system's local time), with
// 64-bit times so that instants past 2038 and before 1901 keep their fields.
#define _FILE_OFFSET_BITS 64
#define _TIME_BITS 64
#include <ctime>

#include "vm.h"

namespace vm {

namespace {

// The instant's local time; false when the C library cannot break it down.
bool local_tm(uint32_t *a, struct tm *out) {
    int64_t millis;
    memcpy(&millis, a, 8);
    int64_t secs = millis / 1000 - (millis % 1000 < 0 ? 1 : 0);
    time_t t = time_t(secs);
    tzset();
    return localtime_r(&t, out) != nullptr;
}

// The zone's standard (names[0]) and daylight (names[1]) names under its present rules, as the
// present time and half a year on show them; empty when the present rules have none.
void present_names(std::string *names) {
    time_t now = time(nullptr);
    for (time_t t : {now, now + 182 * 86400 + 43200}) {
        struct tm tm {};
        if (localtime_r(&t, &tm) != nullptr && tm.tm_zone != nullptr)
            names[tm.tm_isdst > 0 ? 1 : 0] = tm.tm_zone;
    }
}

} // namespace

// Date.localTime0(long): {year, month 0-11, day of month, hour, minute, second, day of week
// 0 (Sunday) to 6}, or null.
uint64_t Date_localTime0(ExecEnv *ee, uint32_t *a) {
    struct tm tm {};
    if (!local_tm(a, &tm)) return 0;
    int32_t f[7] = {tm.tm_year + 1900, tm.tm_mon, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
    HArray *arr = alloc_array(ee, T_INT, 7);
    if (!arr) return 0;
    memcpy(array_body<int32_t>(arr), f, sizeof f);
    return reinterpret_cast<uint32_t>(arr);
}

// Date.zoneName0(long): the default zone's short name at the instant: the name of its standard
// or daylight time as the zone's current rules call it (not a name the zone used in the past).
uint64_t Date_zoneName0(ExecEnv *ee, uint32_t *a) {
    struct tm tm {};
    std::string names[2];
    const char *name = "GMT";
    if (local_tm(a, &tm)) {
        present_names(names);
        const std::string &now = names[tm.tm_isdst > 0 ? 1 : 0];
        name = !now.empty() ? now.c_str() : tm.tm_zone != nullptr ? tm.tm_zone : name;
    }
    return reinterpret_cast<uint32_t>(new_string_utf8(ee, name));
}

} // namespace vm
