// The porting-layer loader: loads the porting layer from its own folder, fills the virtual
// machine's extension table (atomics, time stamp, thread flags, library wrappers, process id,
// signal names, named shared memory and mutexes) and describes the processor.
#include "vorn.h"

#include "orx.h"

#include <stdio.h>
#include <string.h>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

OrxHModule vornModule;
void** layerVorn;             // the porting layer's VORN interface, or null
bool layerFound;
bool multiprocessor;
uint64_t stampCounter;   // counted without a lock
VornProcessorInfo processor;

VornTraceDescriptor descriptor = {"VORN", nullptr, 0x564F524Eu, 0, VORN_TRACE_POINTS, {0}};

// The activity byte of point n (10 to 81).
int activityIndex(int n) {
    if (n <= 13)
        return n - 10;
    if (n <= 25)
        return n - 20;
    return n - 22;
}

#define VORN_TP(n, kinds, ...)                                                            \
    do {                                                                                  \
        uint8_t a_ = descriptor.active[activityIndex(n)];                                \
        void** if_ = descriptor.traceInterface;                                           \
        if (a_ && if_)                                                                    \
            ((TiravoTraceFn)if_[4])(0, 0x2400000u + (uint32_t)(n) * 256u + a_, kinds,    \
                                    ##__VA_ARGS__);                                       \
    } while (0)
#define K1 "\x04"
#define K2 "\x04\x04"
#define K3 "\x04\x04\x04"
#define KT "\xFF"
#define KNONE ((const char*)0)

// ---- atomics -------------------------------------------------------------------------------

uint32_t casLocked(volatile uint32_t* addr, uint32_t expected, uint32_t value) {
    uint32_t old;
    __asm__ volatile("lock; cmpxchgl %2, %1"
                     : "=a"(old), "+m"(*addr)
                     : "r"(value), "0"(expected)
                     : "memory", "cc");
    return old == expected;
}

// One instruction either way: atomic against interrupts on one processor.
uint32_t casPlain(volatile uint32_t* addr, uint32_t expected, uint32_t value) {
    uint32_t old;
    __asm__ volatile("cmpxchgl %2, %1"
                     : "=a"(old), "+m"(*addr)
                     : "r"(value), "0"(expected)
                     : "memory", "cc");
    return old == expected;
}

uint32_t xhCompareAndSwap(volatile uint32_t* addr, uint32_t expected, uint32_t value) {
    return multiprocessor ? casLocked(addr, expected, value) : casPlain(addr, expected, value);
}

uint32_t xhCompareAndSwapLocked(volatile uint32_t* addr, uint32_t expected, uint32_t value) {
    return casLocked(addr, expected, value);
}

void xhAtomicOr(volatile uint32_t* addr, uint32_t bits) {
    if (multiprocessor)
        __asm__ volatile("lock; orl %1, %0" : "+m"(*addr) : "r"(bits) : "memory", "cc");
    else
        __asm__ volatile("orl %1, %0" : "+m"(*addr) : "r"(bits) : "memory", "cc");
}

void xhAtomicAnd(volatile uint32_t* addr, uint32_t bits) {
    if (multiprocessor)
        __asm__ volatile("lock; andl %1, %0" : "+m"(*addr) : "r"(bits) : "memory", "cc");
    else
        __asm__ volatile("andl %1, %0" : "+m"(*addr) : "r"(bits) : "memory", "cc");
}

VornProcessorInfo* xhGetProcessorInfo(void) {
    VORN_TP(24, KNONE);
    VORN_TP(25, K1, &processor);
    return &processor;
}

uint64_t xhReadTimeStamp(void) {
    if (processor.timeStamp == 2) {
        uint32_t lo, hi;
        __asm__ volatile("rdtsc" : "=a"(lo), "=d"(hi));
        return ((uint64_t)hi << 32) | lo;
    }
    uint64_t v = stampCounter;
    stampCounter = v + 1;
    return v;
}

// ---- the porting layer's operations --------------------------------------------------------

int32_t xhThreadGetFlag(void* thread) {
    VORN_TP(31, K1, thread);
    if (!layerFound) {
        VORN_TP(33, KNONE);
        return -1;
    }
    int32_t r = ((int32_t(*)(void*))layerVorn[3])(thread);
    VORN_TP(32, KNONE);
    return r;
}

int32_t xhThreadSetFlag(void* thread, int32_t value) {
    VORN_TP(28, K2, thread, value);
    int32_t r = layerFound ? ((int32_t(*)(void*, int32_t))layerVorn[4])(thread, value) : -1;
    if (r == 0)
        VORN_TP(29, KNONE);
    else
        VORN_TP(30, KNONE);
    return r;
}

int32_t xhNullHook(int32_t a, int32_t b) {
    VORN_TP(34, K2, a, b);
    VORN_TP(35, K1, a);
    return 0;
}

void xhStub(void) {}
int32_t xhStubMinusOne(void) { return -1; }
int32_t xhStubZero(void) { return 0; }

uint32_t xhSetRetWrapperValues(uint32_t before, uint32_t after) {
    if (!layerFound)
        return before;
    return ((uint32_t(*)(uint32_t, uint32_t))layerVorn[6])(before, after);
}

void* xhFindLibraryEntrySig(void* entry, const char* sig) {
    return layerFound ? ((void* (*)(void*, const char*))layerVorn[7])(entry, sig) : nullptr;
}

void* xhWrapLibraryEntry(OrxHModule module, void** record) {
    return layerFound ? ((void* (*)(OrxHModule, void**))layerVorn[8])(module, record) : nullptr;
}

int32_t xhReleaseLibraryWrappers(OrxHModule module) {
    return layerFound ? ((int32_t(*)(OrxHModule))layerVorn[9])(module) : 0;
}

uint32_t xhGetPid(void) {
    OrxTib* tib = nullptr;
    OrxPib* pib = nullptr;
    return OrxGetInfoBlocks(&tib, &pib) == ORX_NO_ERROR && pib ? pib->pid : 0;
}

int32_t xhSignalNumber(const char* name) {
    static const struct {
        const char* name;
        int32_t number;
    } kSignals[] = {{"ABRT", 5}, {"FPE", 3}, {"SEGV", 2}, {"INT", 6},
                    {"TERM", 4}, {"ILL", 1}, {"BREAK", 10}};
    for (const auto& s : kSignals)
        if (name && strcmp(name, s.name) == 0)
            return s.number;
    return -1;
}

// ---- named shared memory -------------------------------------------------------------------

void sharedName(char* buf, size_t len, uint32_t id) {
    snprintf(buf, len, "\\SHAREMEM\\%s%u", "VardenJVM_", id);
}

void* xhCreateSharedMem(uint32_t size, uint32_t tag, uint32_t* id, uint32_t extra) {
    VORN_TP(43, K3, size, tag, id);
    uint32_t pid = xhGetPid();
    char name[64];
    sharedName(name, sizeof name, pid);
    void* base = nullptr;
    if (OrxAllocSharedMem(&base, name, size, ORX_PAG_COMMIT | ORX_PAG_READ | ORX_PAG_WRITE) != ORX_NO_ERROR) {
        VORN_TP(45, K1, id);
        return nullptr;
    }
    if (id)
        *id = pid;
    VORN_TP(81, K3, tag, id, extra);
    return base;
}

int32_t xhFreeSharedMem(void* base, uint32_t tag) {
    VORN_TP(52, K2, base, tag);
    if (!base || OrxFreeMem(base) != ORX_NO_ERROR) {
        VORN_TP(54, KNONE);
        return -1;
    }
    VORN_TP(53, KNONE);
    return 0;
}

void* xhOpenSharedMem(uint32_t id) {
    VORN_TP(46, K1, id);
    char name[64];
    sharedName(name, sizeof name, id);
    void* base = nullptr;
    if (OrxGetNamedSharedMem(&base, name, ORX_PAG_READ | ORX_PAG_WRITE) != ORX_NO_ERROR) {
        VORN_TP(48, K1, id);
        return nullptr;
    }
    VORN_TP(47, K1, base);
    return base;
}

int32_t xhSharedMemHook(void* base, uint32_t tag) {
    VORN_TP(49, K2, base, tag);
    if (!base) {
        VORN_TP(51, K1, -1);
        return -1;
    }
    VORN_TP(50, K1, 0);
    return 0;
}

// ---- named mutexes -------------------------------------------------------------------------

OrxHMtx xhCreateMutex(const char* name) {
    VORN_TP(55, KT, name);
    OrxHMtx h = 0;
    OrxRc rc = OrxCreateMutexSem(name, &h, ORX_DC_SEM_SHARED, 0);
    if (rc != ORX_NO_ERROR) {
        if (rc == ORX_ERROR_INVALID_NAME || rc == ORX_ERROR_DUPLICATE_NAME)
            VORN_TP(57, KT, name);
        else
            VORN_TP(59, KNONE);
        return 0;
    }
    VORN_TP(56, K1, h);
    return h;
}

OrxHMtx xhOpenMutex(const char* name) {
    VORN_TP(71, KT, name);
    OrxHMtx h = 0;
    OrxRc rc = OrxOpenMutexSem(name, &h);
    if (rc != ORX_NO_ERROR) {
        VORN_TP(58, K1, rc);
        return 0;
    }
    VORN_TP(56, K1, h);
    return h;
}

int32_t xhCloseMutex(OrxHMtx h) {
    VORN_TP(75, K1, h);
    if (OrxCloseMutexSem(h) != ORX_NO_ERROR) {
        VORN_TP(77, K1, -1);
        return 0;
    }
    VORN_TP(76, KNONE);
    return 1;
}

int32_t xhCloseMutex2(uint32_t ignored, OrxHMtx h) {
    (void)ignored;
    VORN_TP(60, K1, h);
    if (OrxCloseMutexSem(h) != ORX_NO_ERROR) {
        VORN_TP(62, K1, h);
        return 0;
    }
    VORN_TP(61, KNONE);
    return 1;
}

int32_t xhRequestMutex(OrxHMtx h, int32_t wait) {
    VORN_TP(65, K2, h, wait);
    OrxRc rc = OrxRequestMutexSem(h, wait ? ORX_SEM_INDEFINITE_WAIT : ORX_SEM_IMMEDIATE_RETURN);
    // An owner that ended while holding it leaves it to the caller: the caller holds it.
    if (rc != ORX_NO_ERROR && rc != ORX_ERROR_SEM_OWNER_DIED) {
        VORN_TP(67, K1, h);
        return 0;
    }
    VORN_TP(66, KNONE);
    return 1;
}

int32_t xhReleaseMutex(OrxHMtx h) {
    VORN_TP(68, K1, h);
    if (OrxReleaseMutexSem(h) != ORX_NO_ERROR) {
        VORN_TP(70, KNONE);
        return 0;
    }
    VORN_TP(69, K2, h, 0);
    return 1;
}

int32_t xhQueryMutex(OrxHMtx h) {
    VORN_TP(78, K1, h);
    uint32_t pid = 0, tid = 0, count = 0;
    if (OrxQueryMutexSem(h, &pid, &tid, &count) != ORX_NO_ERROR)
        return 1;
    if (count == 0) {
        VORN_TP(79, KNONE);
        return 0;
    }
    VORN_TP(80, K2, h, count);
    return 1;
}

int32_t xhNullHook2(void) {
    VORN_TP(38, KNONE);
    VORN_TP(39, K1, 1);
    return 1;
}

// The loader's own copy of the table.
VornExtension ownTable = {
    {'V', 'O', 'R', 'N'}, 204, 1, 6, 2,
    {
        (void*)xhCompareAndSwap, (void*)xhCompareAndSwapLocked, (void*)xhAtomicOr,
        (void*)xhGetProcessorInfo, (void*)xhReadTimeStamp, (void*)xhAtomicAnd,
        (void*)xhThreadGetFlag, (void*)xhThreadSetFlag, (void*)xhNullHook, (void*)xhStub,
        (void*)xhSetRetWrapperValues, (void*)xhFindLibraryEntrySig, (void*)xhWrapLibraryEntry,
        (void*)xhReleaseLibraryWrappers,
        nullptr, nullptr, nullptr, nullptr,   // 14 to 17: the caller's own
        (void*)xhCompareAndSwap, (void*)xhAtomicAnd, (void*)xhAtomicOr, (void*)xhStubMinusOne,
        (void*)xhStubZero, (void*)xhStubZero, (void*)xhStub, (void*)xhStub, (void*)xhStub,
        (void*)xhStub, (void*)xhStub, (void*)xhStub, (void*)xhStubZero, (void*)xhGetPid,
        (void*)xhStubZero, (void*)xhSignalNumber, (void*)xhCreateSharedMem,
        (void*)xhFreeSharedMem, (void*)xhOpenSharedMem, (void*)xhSharedMemHook,
        (void*)xhCreateMutex, (void*)xhCloseMutex2, (void*)xhOpenMutex, (void*)xhCloseMutex,
        (void*)xhRequestMutex, (void*)xhReleaseMutex, (void*)xhQueryMutex, (void*)xhNullHook2,
    },
};

// ---- the processor ---------------------------------------------------------------------------

bool canIdentify(void) {
    uint32_t before, after;
    __asm__ volatile(
        "pushfl\n\t"
        "popl %0\n\t"
        "movl %0, %1\n\t"
        "xorl $0x200000, %1\n\t"
        "pushl %1\n\t"
        "popfl\n\t"
        "pushfl\n\t"
        "popl %1\n\t"
        "pushl %0\n\t"
        "popfl"
        : "=&r"(before), "=&r"(after)
        :
        : "cc");
    return ((before ^ after) & 0x200000) != 0;
}

void describeProcessor(uint32_t count, uint32_t pageSize) {
    VornProcessorInfo& p = processor;
    memcpy(p.magic, "PINF", 4);
    p.size = 60;
    const uint32_t fixed[5] = {1, 0, 1, 0, 32};
    memcpy(p.words2to6, fixed, sizeof fixed);
    p.processors = count;
    memcpy(p.entryMagic, "PIN ", 4);
    p.entrySize = 24;
    p.entryWords[0] = 1;
    p.entryWords[1] = 0;
    p.timeStamp = 0;
    if (!canIdentify()) {
        p.type = 0;
    } else {
        uint32_t a = 1, b, c, d;
        __asm__ volatile("cpuid" : "+a"(a), "=b"(b), "=c"(c), "=d"(d));
        uint32_t family = (a >> 8) & 0xF, model = (a >> 4) & 0xF;
        if (family == 5)
            p.type = 1;
        else if (family == 6)
            p.type = model < 7 ? 2 : 3;
        else if (family == 15)
            p.type = 10;
        p.timeStamp = (d & 0x10) ? 2 : 0;
    }
    p.pageSize = pageSize;
}

}  // namespace

// ---- exports -------------------------------------------------------------------------------

EXPORT int32_t xhLoadTiravo(GetInterfaceFn* getInterface, void* callbacks) {
    VORN_TP(10, K2, getInterface, callbacks);
    char path[260 + 16];
    OrxRc rc = OrxQueryModuleName(vornModule, 260, path);
    if (rc != ORX_NO_ERROR) {
        VORN_TP(13, K1, rc);
        return -1;
    }
    // The folder: up to the last separator ('/' is this host's own).
    char* cut = strrchr(path, '\\');
    char* slash = strrchr(path, '/');
    if (!cut || (slash && slash > cut))
        cut = slash;
    if (cut)
        *cut = '\0';
    else
        path[0] = '\0';
    strcat(path, "\\" VORN_LAYER_FILE);
    char failName[260];
    OrxHModule layer = 0;
    rc = OrxLoadModule(failName, sizeof failName, path, &layer);
    if (rc != ORX_NO_ERROR) {
        VORN_TP(12, K1, rc);
        return -1;
    }
    void* init = nullptr;
    rc = OrxQueryProcAddr(layer, 0, "DLL_Initialize", &init);
    int32_t r = rc == ORX_NO_ERROR ? ((int32_t(*)(GetInterfaceFn*, void*))init)(getInterface, callbacks) : -1;
    if (r != 0) {
        VORN_TP(13, K1, rc != ORX_NO_ERROR ? (int32_t)rc : r);
        return -1;
    }
    VORN_TP(11, KNONE);
    return 0;
}

EXPORT int32_t xhInit(GetInterfaceFn getInterface, VornExtension* table) {
    if (table->version > 1)
        return -1;
    void* vornInterface = nullptr;
    layerFound = getInterface && getInterface(&vornInterface, "VORN", 1) == 0 && vornInterface;
    layerVorn = layerFound ? (void**)vornInterface : nullptr;
    if (layerFound && table->version > (uint32_t)(uintptr_t)layerVorn[0])
        return -1;
    for (int s = 0; s < VORN_SLOTS; s++)
        if (s < 14 || s > 17)
            table->slots[s] = ownTable.slots[s];
    if (layerFound) {
        table->slots[6] = layerVorn[3];
        table->slots[7] = layerVorn[4];
    }
    uint32_t count = 0, pageSize = 0;
    if (OrxQuerySysInfo(ORX_QSV_NUMPROCESSORS, ORX_QSV_NUMPROCESSORS, &count, 4) != ORX_NO_ERROR ||
        OrxQuerySysInfo(ORX_QSV_PAGE_SIZE, ORX_QSV_PAGE_SIZE, &pageSize, 4) != ORX_NO_ERROR)
        return -1;
    multiprocessor = count > 1;
    describeProcessor(count, pageSize);
    return 0;
}

EXPORT void xhInitDg(void** traceInterface, VornTraceDescriptor** own, TiravoTraceDescriptor** layer) {
    descriptor.traceInterface = traceInterface;
    TiravoTraceDescriptor* layerDescriptor = layerVorn ? (TiravoTraceDescriptor*)layerVorn[2] : nullptr;
    if (layerDescriptor)
        layerDescriptor->traceInterface = traceInterface;
    if (own)
        *own = &descriptor;
    if (layer)
        *layer = layerDescriptor;
}

EXPORT int32_t xhTerm(void) { return 0; }

// The library's start-up hook: the module handle.
__attribute__((constructor)) static void vornStart() {
    OrxHModule h = 0;
    uint32_t obj = 0, offset = 0;
    char path[1024];
    if (OrxQueryModFromEIP(&h, &obj, sizeof path, path, &offset, (uintptr_t)&vornStart) == ORX_NO_ERROR)
        vornModule = h;
}
