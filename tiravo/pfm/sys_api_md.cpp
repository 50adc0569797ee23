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
    pathSetup();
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

// ---- the File table ---------------------------------------------------------------------------
//
// Descriptors are the runtime's; reads and writes of descriptors 0 to 2 are serialised per
// descriptor.

#define ERRNO (*ostrelErrno())
#define K64 "\x04"   // a 64-bit argument: two words, one kind byte
#define LO(v) (uint32_t)(uint64_t)(v)
#define HI(v) (uint32_t)((uint64_t)(v) >> 32)

static volatile uint8_t lastConsoleChar;

static mutex_t* standardLock(int32_t fd) {
    static mutex_t* locks = [] {
        static mutex_t m[3];
        for (mutex_t& l : m)
            mutexInit(&l);
        return m;
    }();
    return fd >= 0 && fd <= 2 ? &locks[fd] : nullptr;
}

static bool fitsIn32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

static int32_t sysFileType(const char* path) {
    TRACE_IN("Tiravo> sysFileType( \"%s\" )\n", path);
    TIRAVO_TP(187, KT, path);
    TIRAVO_ASSERT(tiravoAccessible(path, 1, 0));
    TIRAVO_ASSERT(path && *path);
    OstrelStat st;
    if (ostrelStat(path, &st) != 0) {
        TRACE_FAIL("Tiravo> sysFileType failed with errno %d (path = \"%s\")\n", ERRNO, path);
        TIRAVO_TP(194, K1, ERRNO);
        return -1;
    }
    uint32_t kind = st.st_mode & 0xE000;
    int32_t r = kind == 0x8000 ? 0 : kind == 0x4000 ? 1 : 2;
    TRACE_OUT("Tiravo> sysFileType returned %d\n", r);
    TIRAVO_TP(188, K1, r);
    return r;
}

static int32_t sysOpen(const char* path, int32_t flags, int32_t mode) {
    TRACE_IN("Tiravo> sysOpen( \"%s\", 0x%x, 0x%x )\n", path, flags, mode);
    TIRAVO_TP(195, KT K2, path, flags, mode);
    TIRAVO_ASSERT(tiravoAccessible(path, 1, 0));
    char native[260];
    int32_t fd = -1;
    if (strlen(path) > sizeof native - 1) {
        ERRNO = OSTREL_EPATHTOOLONG;
    } else {
        strcpy(native, path);
        sysNativePath(native);
        fd = ostrelSopen(native, flags | OSTREL_O_BINARY | OSTREL_O_NOINHERIT, OSTREL_SH_DENYNO,
                         mode);
    }
    if (fd == -1) {
        TRACE_FAIL("Tiravo> sysOpen failed with errno %d (path = \"%s\", flags = 0x%x, mode = 0x%x )\n",
                   ERRNO, path, flags, mode);
        TIRAVO_TP(204, K1, ERRNO);
        return -1;
    }
    TRACE_OUT("Tiravo> sysOpen returned %d\n", fd);
    TIRAVO_TP(196, K1, fd);
    return fd;
}

static int32_t sysClose(int32_t fd) {
    TRACE_IN("Tiravo> sysClose( %d )\n", fd);
    TIRAVO_TP(205, K1, fd);
    TIRAVO_ASSERT(fd >= 0);
    int32_t r = ostrelClose(fd);
    if (r == -1) {
        TRACE_FAIL("Tiravo> sysClose failed with errno %d (filedescriptor = %d)\n", ERRNO, fd);
        TIRAVO_TP(209, K1, ERRNO);
        return r;
    }
    TRACE_OUT("Tiravo> sysClose returned %d\n", r);
    TIRAVO_TP(206, KNONE);
    return r;
}

static int64_t sysSeek(int32_t fd, int64_t offset, int32_t origin) {
    TRACE_IN("Tiravo> sysSeek( %d, %lld, %d )\n", fd, (long long)offset, origin);
    TIRAVO_TP(210, K1 K64 K1, fd, LO(offset), HI(offset), origin);
    TIRAVO_ASSERT(fd >= 0);
    TIRAVO_ASSERT(origin >= 0 && origin <= 2);
    int64_t r = -1;
    if (!fitsIn32(offset))
        ERRNO = OSTREL_EOVERFLOW;
    else
        r = (int64_t)ostrelLseek(fd, (int32_t)offset, origin);
    if (r == -1) {
        TRACE_FAIL("Tiravo> sysSeek failed with errno %d (filedescriptor = %d, offset = %lld, whence = %d)\n",
                   ERRNO, fd, (long long)offset, origin);
        TIRAVO_TP(215, K1, ERRNO);
        return -1;
    }
    TRACE_OUT("Tiravo> sysSeek returned %d\n", (int32_t)r);
    TIRAVO_TP(211, KNONE);
    return r;
}

static int32_t sysSetLength(int32_t fd, int64_t length) {
    TRACE_IN("Tiravo> sysSetLength( %d, %lld )\n", fd, (long long)length);
    TIRAVO_TP(216, K1 K64, fd, LO(length), HI(length));
    TIRAVO_ASSERT(fd >= 0);
    int32_t r = -1;
    if (!fitsIn32(length))
        ERRNO = OSTREL_EOVERFLOW;
    else
        r = ostrelChsize(fd, (int32_t)length);
    if (r == -1) {
        TRACE_FAIL("Tiravo> sysSetLength failed with errno %d (filedescriptor = %d, length = %lld)\n",
                   ERRNO, fd, (long long)length);
        TIRAVO_TP(221, K1, ERRNO);
        return -1;
    }
    TRACE_OUT("Tiravo> sysSetLength returned %d\n", r);
    TIRAVO_TP(217, KNONE);
    return r;
}

static int32_t sysSync(int32_t fd) {
    TRACE_IN("Tiravo> sysSync( %d )\n", fd);
    TIRAVO_TP(222, K1, fd);
    TIRAVO_ASSERT(fd >= 0);
    uint32_t state = 0;
    if (OrxQueryFHState(fd, &state) == ORX_NO_ERROR && (state & 7) == 0) {
        ERRNO = OSTREL_EOS2ERR;   // nothing to write back on a read-only handle
        TIRAVO_TP(225, KNONE);
        return -1;
    }
    OrxRc rc = OrxResetBuffer(fd);
    if (rc != ORX_NO_ERROR) {
        tiravoHostError(rc);
        TRACE_FAIL("Tiravo> sysSync failed (Orthex RC = %d)\n", (int)rc);
        TIRAVO_TP(227, K1, rc);
        return -1;
    }
    TRACE_OUT("Tiravo> sysSync returned %d\n", 0);
    TIRAVO_TP(223, KNONE);
    return 0;
}

// Bytes of a character device that can be read at once; false with errno 60 on failure.
static bool deviceAvailable(int32_t fd, uint32_t attr, int32_t* count) {
    if (attr & ORX_DEVATTR_STDIN) {
        if (fd != 0) {
            tiravoHostError(22);   // the console is read through descriptor 0 only
            return false;
        }
        *count = lastConsoleChar != '\n' ? 1 : 0;
        return true;
    }
    if (attr & ORX_DEVATTR_NUL) {
        *count = 4096;
        return true;
    }
    if (attr & ORX_DEVATTR_CLOCK) {
        *count = 6;
        return true;
    }
    uint16_t queue[2] = {0, 0};
    uint32_t parmLen = 0, dataLen = sizeof queue;
    OrxRc rc = OrxDevIOCtl(fd, 1, 0x68, nullptr, 0, &parmLen, queue, sizeof queue, &dataLen);
    if (rc != ORX_NO_ERROR) {
        tiravoHostError(rc);
        return false;
    }
    *count = queue[0];
    return true;
}

// Bytes of a file from the current position to its end.
static bool fileAvailable(int32_t fd, int32_t* count) {
    OrxFileStatus3 info;
    uint32_t pos = 0;
    OrxRc rc = OrxQueryFileInfo(fd, ORX_FIL_STANDARD, &info, sizeof info);
    if (rc == ORX_NO_ERROR)
        rc = OrxSetFilePtr(fd, 0, 1, &pos);
    if (rc != ORX_NO_ERROR) {
        tiravoHostError(rc);
        return false;
    }
    *count = pos > info.size ? 0 : (int32_t)(info.size - pos);
    return true;
}

static int32_t sysAvailable(int32_t fd, int64_t* out) {
    TRACE_IN("Tiravo> sysAvailable( %d, 0x%x )\n", fd, PTR(out));
    TIRAVO_TP(228, K2, fd, out);
    TIRAVO_ASSERT(fd >= 0);
    TIRAVO_ASSERT(tiravoAccessible(out, 8, 1));
    uint32_t kind = 0, attr = 0;
    int32_t count = 0;
    bool ok = true;
    OrxRc rc = OrxQueryHType(fd, &kind, &attr);
    if (rc != ORX_NO_ERROR) {
        tiravoHostError(rc);
        ok = false;
    } else if (kind == ORX_HANDTYPE_FILE) {
        ok = fileAvailable(fd, &count);
    } else if (kind == ORX_HANDTYPE_DEVICE) {
        ok = deviceAvailable(fd, attr, &count);
    } else if (kind == ORX_HANDTYPE_PIPE) {
        OrxPipeAvail avail = {0, 0};
        uint32_t got = 0, state = 0;
        if (OrxPeekNPipe(fd, nullptr, 0, &got, &avail, &state) == ORX_NO_ERROR)
            count = avail.inMessage ? avail.inMessage : avail.inPipe;
        else
            count = 0;   // a broken pipe has nothing to read, which is no failure
    } else {
        count = 1;
    }
    if (!ok) {
        TRACE_FAIL("Tiravo> sysAvailable failed (filedescriptor = %d)\n", fd);
        TIRAVO_TP(233, K1, ERRNO);
        return 0;
    }
    *out = count;
    TRACE_OUT("Tiravo> sysAvailable returned %d (*count = %d)\n", 1, count);
    TIRAVO_TP(229, K64, LO((int64_t)count), HI((int64_t)count));
    return 1;
}

static int32_t sysRead(int32_t fd, void* buf, uint32_t count) {
    TRACE_IN("Tiravo> sysRead( %d, 0x%x, %d )\n", fd, PTR(buf), count);
    TIRAVO_TP(234, K3, fd, buf, count);
    TIRAVO_ASSERT(fd >= 0);
    TIRAVO_ASSERT(count == 0 || tiravoAccessible(buf, count, 1));
    mutex_t* lock = standardLock(fd);
    if (lock)
        mutexLock(lock);
    int32_t n = ostrelRead(fd, buf, count);
    if (fd == 0 && n > 0)
        lastConsoleChar = ((const uint8_t*)buf)[n - 1];
    if (lock)
        mutexUnlock(lock);
    if (n == -1) {
        TRACE_FAIL("Tiravo> sysRead failed with errno %d (filedescriptor = %d, count = %d)\n", ERRNO,
                   fd, count);
        TIRAVO_TP(240, K1, ERRNO);
        return -1;
    }
    TRACE_OUT("Tiravo> sysRead returned %d\n", n);
    TIRAVO_TP(235, K1, n);
    return n;
}

static int32_t sysWrite(int32_t fd, const void* buf, uint32_t count) {
    TRACE_IN("Tiravo> sysWrite( %d, 0x%x, %d )\n", fd, PTR(buf), count);
    TIRAVO_TP(241, K3, fd, buf, count);
    TIRAVO_ASSERT(fd >= 0);
    TIRAVO_ASSERT(count == 0 || tiravoAccessible(buf, count, 1));
    // Character devices take their data from low memory: a copy of a buffer above it.
    void* copy = nullptr;
    uint32_t kind = 0, attr = 0;
    if ((uintptr_t)buf >= 0x20000000u && count != 0 && OrxQueryHType(fd, &kind, &attr) == ORX_NO_ERROR &&
        kind == ORX_HANDTYPE_DEVICE) {
        copy = malloc(count);
        if (copy)
            memcpy(copy, buf, count);
    }
    mutex_t* lock = standardLock(fd);
    if (lock)
        mutexLock(lock);
    int32_t n = ostrelWrite(fd, copy ? copy : buf, count);
    if (lock)
        mutexUnlock(lock);
    free(copy);
    if (n == -1) {
        TRACE_FAIL("Tiravo> sysWrite failed with errno %d (filedescriptor = %d, count = %d)\n", ERRNO,
                   fd, count);
        TIRAVO_TP(248, K1, ERRNO);
        return -1;
    }
    TRACE_OUT("Tiravo> sysWrite returned %d\n", n);
    TIRAVO_TP(242, K1, n);
    return n;
}

static int32_t sysFileSizeFD(int32_t fd, int64_t* size) {
    TRACE_IN("Tiravo> sysFileSizeFD( %d, 0x%x )\n", fd, PTR(size));
    TIRAVO_TP(249, K2, fd, size);
    TIRAVO_ASSERT(fd >= 0);
    TIRAVO_ASSERT(tiravoAccessible(size, 8, 1));
    OstrelStat st;
    int32_t r = ostrelFstat(fd, &st);
    if (r != 0) {
        TRACE_FAIL("Tiravo> sysFileSizeFD failed with errno %d (filedescriptor = %d)\n", ERRNO, fd);
        TIRAVO_TP(253, K1, ERRNO);
        return r;
    }
    *size = st.st_size;
    TRACE_OUT("Tiravo> sysFileSizeFD returned %d (*size = %d)\n", r, st.st_size);
    TIRAVO_TP(250, K64, LO(*size), HI(*size));
    return r;
}

void* const tiravoFileTable[TIRAVO_FILE_ENTRIES] = {
    (void*)sysNativePath, (void*)sysFileType, (void*)sysOpen,      (void*)sysClose,
    (void*)sysSeek,       (void*)sysSetLength, (void*)sysSync,     (void*)sysAvailable,
    (void*)sysRead,       (void*)sysWrite,    (void*)sysFileSizeFD,
};
