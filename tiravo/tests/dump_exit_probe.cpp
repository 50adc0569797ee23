// Bootstraps the layer's threads with JAVA_VIO_MONITOR_DUMP from the environment, interrupts
// itself and waits: with a non-zero value the interrupt ends the process before the wait is over.
// Usage: tiravo_dump_exit_probe <layer path>
#include "sys_api.h"

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

static void print(FILE* f, const char*, ...) { (void)f; }
static void registerMonitor(void*, const char*);
static TiravoCallbacks callbacks = {print, nullptr, registerMonitor, nullptr, nullptr, nullptr};
static void** threadTable;
static void registerMonitor(void* m, const char*) { ((int32_t(*)(void*))threadTable[28])(m); }

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    void* lib = dlopen(argv[1], RTLD_NOW);
    if (!lib)
        return 3;
    auto init = (int32_t(*)(GetInterfaceFn*, void*))dlsym(lib, "DLL_Initialize");
    GetInterfaceFn get = nullptr;
    if (!init || init(&get, &callbacks) != 0 || get((void**)&threadTable, "Thread", 1) != 0)
        return 4;
    void* self = nullptr;
    void* queueLock = nullptr;
    if (((int32_t(*)(void**, void**, int32_t))threadTable[0])(&self, &queueLock, 0) != 0)
        return 5;
    printf("interrupting\n");
    fflush(stdout);
    kill(getpid(), SIGINT);
    sleep(10);
    printf("still running\n");
    return 0;
}
