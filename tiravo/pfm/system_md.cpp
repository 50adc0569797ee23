// System services: the System table. Clocks, signals, shutdown and error texts are not
// available yet and fail; the trace level and contention switch are in sys_api_md.
#include "tiravo_md.h"

extern "C" {
int32_t sysSetTraceLevel(int32_t level);
int32_t sysSetContentionHooks(int32_t on);
}

NA_INT(sysGetMilliTicks)
NA_LONG(sysTimeMillis)
NA_INT(sysSignal)
NA_INT(sysRaise)
NA_VOID(sysSignalNotify)
NA_INT(sysSignalWait)
NA_VOID(sysShutdown)

static int32_t sysGetLastErrorString(...) {
    TIRAVO_NOT_AVAILABLE(sysGetLastErrorString);
    return 0;   // no text
}

void* const tiravoSystemTable[TIRAVO_SYSTEM_ENTRIES] = {
    (void*)sysGetSysInfo,  (void*)sysGetMilliTicks, (void*)sysTimeMillis,    (void*)sysSignal,
    (void*)sysRaise,       (void*)sysSignalNotify,  (void*)sysSignalWait,    (void*)sysShutdown,
    (void*)sysSetTraceLevel, (void*)sysSetContentionHooks, (void*)sysGetLastErrorString,
};
