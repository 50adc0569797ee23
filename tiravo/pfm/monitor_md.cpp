// Monitors: the monitor entries of the Thread table. Not available yet: every monitor
// operation fails (sysMonitorSizeof answers 0).
#include "tiravo_md.h"

extern "C" int32_t sysMonitorSizeof(...) {
    TIRAVO_NOT_AVAILABLE(sysMonitorSizeof);
    return 0;
}
NA_INT_X(sysMonitorInit)
NA_INT_X(sysMonitorDestroy)
NA_INT_X(sysMonitorEnter)
NA_INT_X(sysMonitorEntered)
NA_INT_X(sysMonitorExit)
NA_INT_X(sysMonitorNotify)
NA_INT_X(sysMonitorNotifyAll)
NA_INT_X(sysMonitorWait)
NA_INT_X(sysMonitorInUse)
NA_PTR_X(sysMonitorOwner)
NA_INT_X(sysMonitorGetInfo)
