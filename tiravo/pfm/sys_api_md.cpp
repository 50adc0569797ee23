// The porting layer's entry: DLL_Initialize, GetInterface and its seven tables, the trace
// level and contention switch, trace points, assertions and the library initialisation hook.
#include "tiravo_md.h"

#include <stdlib.h>
#include <string.h>

static const char kModule[] = "tiravo/pfm/sys_api_md";

TiravoCallbacks* volatile tiravoCallbacks;
volatile int32_t tiravoTraceLevel;
volatile int32_t tiravoContentionHooks;
OrxHModule tiravoModule;

// The module key ties the points to the trace engine's format definition of this build.
TiravoTraceDescriptor tiravoTraceDescriptor = {"Tiravo", nullptr, 0x54495241u, 0,
                                               TIRAVO_TRACE_POINTS, {0}};

int tiravoTraceIndex(int point) {
    // sysGetLastErrorString and sysShutdown, and the stack operations, use shifted bytes.
    if (point >= 349 && point <= 352)
        return point - 3;
    if (point == 370 || point == 371 || (point >= 373 && point <= 375))
        return point - 3;
    return point;
}

void tiravoAssertFailed(const char* module, int line) {
    TiravoCallbacks* cb = tiravoCallbacks;
    if (cb && cb->assertionReport)
        cb->assertionReport("\"%s\", line %d: assertion failure\n", module, line);
}

int tiravoAccessible(const void* p, uint32_t n, int committed) {
    if (!p)
        return 0;
    uint32_t size = 0, flags = 0;
    if (OrxQueryMem(p, &size, &flags) != ORX_NO_ERROR)
        return 0;
    if (size < n)
        return 0;
    return !committed || (flags & ORX_PAG_COMMIT);
}

void tiravoHostError(OrxRc rc) { ostrelSetHostError(rc); }

// ---- System entries 9 and 10 ------------------------------------------------------------

extern "C" int32_t sysSetTraceLevel(int32_t level) {
    int32_t old = tiravoTraceLevel;
    tiravoTraceLevel = level;
    return old;
}

extern "C" int32_t sysSetContentionHooks(int32_t on) {
    int32_t old = tiravoContentionHooks;
    tiravoContentionHooks = on;
    return old;
}

// ---- GetInterface and DLL_Initialize ----------------------------------------------------

static int32_t GetInterface(void** table, const char* name, int32_t version) {
    static const struct {
        const char* name;
        void* table;
    } kTables[] = {
        {"Memory", (void*)tiravoMemoryTable}, {"Library", (void*)tiravoLibraryTable},
        {"System", (void*)tiravoSystemTable}, {"Thread", (void*)tiravoThreadTable},
        {"File", (void*)tiravoFileTable},     {"Socket", (void*)tiravoSocketTable},
        {"VORN", (void*)tiravoVornTable},
    };
    TIRAVO_ASSERT(table != nullptr);
    if (!table)
        return -1;
    *table = nullptr;
    if (version != 1)
        return -1;
    if (!name)
        return -2;
    for (const auto& t : kTables) {
        if (strcmp(name, t.name) == 0) {
            *table = t.table;
            return 0;
        }
    }
    return -2;
}

extern "C" __attribute__((visibility("default"))) int32_t DLL_Initialize(GetInterfaceFn* getInterface,
                                                                          void* callbacks) {
    tiravoCallbacks = (TiravoCallbacks*)callbacks;
    if (getInterface)
        *getInterface = GetInterface;
    return 0;
}

// ---- library initialisation hook --------------------------------------------------------

static void fileHandleSetup() {
    int32_t delta = 0;
    uint32_t current = 0;
    if (OrxSetRelMaxFH(&delta, &current) != ORX_NO_ERROR)
        return;
    uint32_t wanted = current > 200 ? current : 200;
    if (const char* env = getenv("JAVA_DEFAULT_FILE_HANDLES")) {
        wanted = (uint32_t)atoi(env);
        if (wanted < current)
            wanted = current;
    }
    if (current < wanted)
        OrxSetMaxFH(wanted);
}

extern "C" uint32_t tiravoInitTerm(OrxHModule module, uint32_t terminating) {
    if (terminating)
        return 1;
    fileHandleSetup();
    tiravoModule = module;
    // Path set-up (double-byte lead bytes) belongs to the files part of the layer.
    memorySetup();
    threadsInit();
    librarySetup();
    return 1;
}

// The host's library start-up and shut-down call the hook with the module's handle.
__attribute__((constructor)) static void tiravoStart() {
    OrxHModule h = 0;
    uint32_t obj = 0, offset = 0;
    char path[1024];
    if (OrxQueryModFromEIP(&h, &obj, sizeof path, path, &offset, (uintptr_t)&tiravoStart) != 0)
        h = 0;
    tiravoInitTerm(h, 0);
}

__attribute__((destructor)) static void tiravoEnd() { tiravoInitTerm(tiravoModule, 1); }

// ---- the VORN interface -----------------------------------------------------------------

extern "C" {
int32_t sysThreadGetFlag(...);
int32_t sysThreadSetFlag(...);
uint32_t sysSetRetWrapperValues(uint32_t before, uint32_t after);
void* sysFindLibraryEntrySig(void* entry, const char* sig);
void* sysWrapLibraryEntry(OrxHModule module, void** record);
int32_t sysReleaseLibraryWrappers(OrxHModule module);
}

void* const tiravoVornTable[TIRAVO_VORN_WORDS] = {
    (void*)1,
    (void*)4,
    (void*)&tiravoTraceDescriptor,
    (void*)sysThreadGetFlag,
    (void*)sysThreadSetFlag,
    nullptr,
    (void*)sysSetRetWrapperValues,
    (void*)sysFindLibraryEntrySig,
    (void*)sysWrapLibraryEntry,
    (void*)sysReleaseLibraryWrappers,
};
