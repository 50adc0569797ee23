// Orthex kernel services over Linux: the calls the system makes of its host kernel.
//
// Every call returns a host return code (ORX_NO_ERROR = 0 on success) unless noted.
// Module handles are small integers (1..0xFFFF); handle 1 is the program itself.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ORX_API __attribute__((visibility("default")))

typedef uint32_t OrxRc;
typedef uint32_t OrxHModule;

// Host return codes used by the services below.
enum {
    ORX_NO_ERROR = 0,
    ORX_ERROR_FILE_NOT_FOUND = 2,
    ORX_ERROR_INVALID_HANDLE = 6,
    ORX_ERROR_NOT_ENOUGH_MEMORY = 8,
    ORX_ERROR_INVALID_ACCESS = 12,
    ORX_ERROR_INVALID_PARAMETER = 87,
    ORX_ERROR_NOT_FROZEN = 90,
    ORX_ERROR_INTERRUPT = 95,
    ORX_ERROR_BUFFER_OVERFLOW = 111,
    ORX_ERROR_SEM_TIMEOUT = 121,
    ORX_ERROR_INVALID_NAME = 123,
    ORX_ERROR_PROC_NOT_FOUND = 127,
    ORX_ERROR_INVALID_ORDINAL = 182,
    ORX_ERROR_BAD_EXE_FORMAT = 193,
    ORX_ERROR_DUPLICATE_NAME = 285,
    ORX_ERROR_INVALID_ADDRESS = 487,
    ORX_ERROR_TIMEOUT = 640,
};

// ---------------------------------------------------------------------------------------
// Modules.
//
// A module name without '/' or '\' is searched: for NAME (a ".DLL" suffix is dropped) the
// files lib<NAME>.so and <NAME>.so (case ignored, as host module names are), in
// each directory of ORX_LIBPATH (':' or ';' separated), then the program's directory and
// its ../lib, then the dynamic linker's own search (LD_LIBRARY_PATH). A name with a path
// ('\' taken as '/') is tried as given, then as <dir>/lib<base>.so and <dir>/<base>.so
// with a ".DLL" suffix dropped (case ignored).
//
// Ordinals: a module exports the table OrxOrdinalTable (ORX_ORDINALS below) mapping ordinal
// numbers to the names of its exported procedures; lookup by ordinal goes through it.
// Only the module's own exports are found (not those of the libraries it depends on).

typedef struct OrxOrdinalEntry {
    uint32_t ordinal;      // 1..65535; 0 ends the table
    const char* name;      // exported symbol name
} OrxOrdinalEntry;

// In one source file of a module:
//   ORX_ORDINALS({146, "Lan32WkstaGetInfo"}, {136, "Lan32UserGetInfo"});
#define ORX_ORDINALS(...)                                                              \
    extern "C" __attribute__((visibility("default"), used))                           \
    const OrxOrdinalEntry OrxOrdinalTable[] = {__VA_ARGS__, {0, 0}}

// Loads a module by name or path. On failure the name of the module that could not be
// loaded (the module itself or a library it needs) is copied into failName (truncated,
// always terminated when failLen > 0). Loading a module again gives the same handle and
// adds a use.
ORX_API OrxRc OrxLoadModule(char* failName, uint32_t failLen, const char* name, OrxHModule* hmod);
// Drops one use of a module; the last use unloads it.
ORX_API OrxRc OrxFreeModule(OrxHModule hmod);
// Procedure address by name (when name is not null; the ordinal is then ignored) or by
// ordinal (name null).
ORX_API OrxRc OrxQueryProcAddr(OrxHModule hmod, uint32_t ordinal, const char* name, void** addr);
// Full path of a module (handle 1: the program).
ORX_API OrxRc OrxQueryModuleName(OrxHModule hmod, uint32_t len, char* buf);
// Handle of an already loaded module, without loading it.
ORX_API OrxRc OrxQueryModuleHandle(const char* name, OrxHModule* hmod);
// Module containing a code address: handle, object number (always 0), its path and the
// offset of the address in the module.
ORX_API OrxRc OrxQueryModFromEIP(OrxHModule* hmod, uint32_t* objNum, uint32_t len, char* buf,
                                 uint32_t* offset, uintptr_t eip);

// Resolves a module name to the file that OrxLoadModule would load, or "" when none is
// found (exposed for tests and diagnostics). Returns the length written.
ORX_API uint32_t orxResolveModuleFile(const char* name, char* buf, uint32_t len);

// ---------------------------------------------------------------------------------------
// Memory. Reservations are 64 KB aligned and sized; commit and decommit work on pages.

enum {
    ORX_PAG_READ = 0x1,
    ORX_PAG_WRITE = 0x2,
    ORX_PAG_EXECUTE = 0x4,
    ORX_PAG_GUARD = 0x8,
    ORX_PAG_COMMIT = 0x10,
    ORX_PAG_DECOMMIT = 0x20,
    ORX_OBJ_ANY = 0x400,
    ORX_PAG_SHARED = 0x2000,
    ORX_PAG_FREE = 0x4000,
    ORX_PAG_BASE = 0x10000,
};

// Reserves size bytes (rounded up to 64 KB) with the access bits of attr; ORX_PAG_COMMIT
// commits them at once. ORX_OBJ_ANY is accepted.
ORX_API OrxRc OrxAllocMem(void** base, uint32_t size, uint32_t attr);
// Commits (ORX_PAG_COMMIT | access, ORX_PAG_GUARD makes guard pages), decommits
// (ORX_PAG_DECOMMIT) or changes the access of the pages covering [addr, addr + size).
// The range must lie in one reservation of OrxAllocMem: 487 otherwise (real thread stacks
// and other memory are never touched).
ORX_API OrxRc OrxSetMem(void* addr, uint32_t size, uint32_t attr);
// Releases a whole reservation given its base.
ORX_API OrxRc OrxFreeMem(void* base);
// The run of pages from addr with the same state: *size = its length (at most the given
// *size), *flags = access bits | COMMIT | FREE | GUARD | BASE. Works for any mapped address
// of the process (memory outside the reservations is reported committed when mapped).
ORX_API OrxRc OrxQueryMem(const void* addr, uint32_t* size, uint32_t* flags);

// ---------------------------------------------------------------------------------------
// System information. Items (1-based, 4 bytes each):
enum {
    ORX_QSV_MAX_PATH_LENGTH = 1,
    ORX_QSV_BOOT_DRIVE = 5,          // 1 = A, 3 = C
    ORX_QSV_PAGE_SIZE = 10,
    ORX_QSV_VERSION_MAJOR = 11,
    ORX_QSV_VERSION_MINOR = 12,
    ORX_QSV_MS_COUNT = 14,           // milliseconds since boot, 32 bits, wraps
    ORX_QSV_TIME_LOW = 15,           // seconds since 1970-01-01 00:00 local time, low word
    ORX_QSV_TIME_HIGH = 16,          // high word
    ORX_QSV_TOTPHYSMEM = 17,
    ORX_QSV_NUMPROCESSORS = 26,
    ORX_QSV_MAX = 26,
};
ORX_API OrxRc OrxQuerySysInfo(uint32_t first, uint32_t last, void* buf, uint32_t len);

typedef struct OrxDateTime {
    uint8_t hours, minutes, seconds, hundredths;
    uint8_t day, month;
    uint16_t year;
    int16_t timezone;                // minutes west of GMT
    uint8_t weekday;                 // 0 = Sunday
    uint8_t reserved;
} OrxDateTime;
ORX_API OrxRc OrxGetDateTime(OrxDateTime* dt);

// Sleeps ms milliseconds; 0 gives up the rest of the time slice.
ORX_API OrxRc OrxSleep(uint32_t ms);

// Sounds the speaker at frequency hz (37-32767) for ms milliseconds; the call returns when
// the tone ends. Without a speaker the time passes in silence.
ORX_API OrxRc OrxBeep(uint32_t hz, uint32_t ms);

// Fine counter: frequency and current value.
ORX_API OrxRc OrxTmrQueryFreq(uint32_t* hz);
ORX_API OrxRc OrxTmrQueryTime(uint64_t* count);

// File-handle limit: *delta added to the current limit (0 asks only), *current = the limit.
ORX_API OrxRc OrxSetRelMaxFH(int32_t* delta, uint32_t* current);
ORX_API OrxRc OrxSetMaxFH(uint32_t count);

// Ends the calling thread (action 0) or the whole process (action 1, exit handlers run)
// with the result code.
enum { ORX_EXIT_THREAD = 0, ORX_EXIT_PROCESS = 1 };
ORX_API void OrxExit(uint32_t action, uint32_t result);

// Clock hooks for tests: the millisecond count, local wall time and sleep. A null hook
// restores the host's own.
typedef uint32_t (*OrxMsCountHook)(void);
typedef int (*OrxLocalTimeHook)(OrxDateTime* dt, uint64_t* secondsSince1970Local);
typedef void (*OrxSleepHook)(uint32_t ms);
ORX_API void orxSetMsCountHook(OrxMsCountHook hook);
ORX_API void orxSetLocalTimeHook(OrxLocalTimeHook hook);
ORX_API void orxSetSleepHook(OrxSleepHook hook);
// Beep hook for tests: receives each tone instead of the speaker.
typedef void (*OrxBeepHook)(uint32_t hz, uint32_t ms);
ORX_API void orxSetBeepHook(OrxBeepHook hook);

// ---------------------------------------------------------------------------------------
// Threads: information blocks and thread-local memory.
//
// Every thread gets a small id (the first thread to use these services, normally the
// program's first thread, is 1; ids are not reused) which is also its slot number.

typedef struct OrxTib2 {
    uint32_t tid;          // host thread id
    uint32_t priority;     // class in byte 1, delta in byte 0
    uint32_t version;
    uint32_t mustComplete;
} OrxTib2;

typedef struct OrxTib {
    void* exceptionChain;
    void* stackBottom;     // lowest address of the stack (writable by the owner)
    void* stackEnd;        // one past the highest address
    uint32_t slot;         // per-thread slot number, never 0
    OrxTib2* tib2;
} OrxTib;

typedef struct OrxPib {
    uint32_t pid;
    uint32_t parentPid;
    OrxHModule module;     // the program
    const char* commandLine;
    const char* environment;
    uint32_t status;
    uint32_t type;         // 3 = window-system process
} OrxPib;

ORX_API OrxRc OrxGetInfoBlocks(OrxTib** tib, OrxPib** pib);
// The calling thread's small id (its slot number).
ORX_API uint32_t orxThreadId(void);
// Test hook: the process type reported in the process information block.
ORX_API void orxSetProcessType(uint32_t type);
// The priority of a thread (tid 0: the caller): class 0 keeps the class and adds delta.
ORX_API OrxRc OrxSetPriority(uint32_t scope, uint32_t cls, int32_t delta, uint32_t tid);

// Starts a thread running fn(arg) with a stack of stackSize bytes (0: the host's default;
// stack must be null) and returns its small id, or -1 when it cannot be started. The id is
// known to the other services before this returns.
ORX_API int32_t ostrelBeginThread(void (*fn)(void*), void* stack, uint32_t stackSize, void* arg);
// Ends the calling thread.
ORX_API void ostrelEndThread(void);

// Suspension by small id. A thread may suspend itself: the call returns once another thread
// resumes it. Suspending another thread returns at once; the thread stops soon after (the
// context query answers 90 until it has). Suspensions do not nest. A resume that reaches a
// thread before it holds itself is kept for its own next suspension, so that a thread that
// lets go of its locks just before suspending itself cannot miss it. 309 for an unknown or
// ended thread.
enum { ORX_ERROR_INVALID_THREADID = 309 };
ORX_API OrxRc OrxSuspendThread(uint32_t tid);
ORX_API OrxRc OrxResumeThread(uint32_t tid);

// The registers of a stopped thread: flags selects the parts filled (control: eip, esp, ss,
// cs, eflags; integer: eax ... ebp). 90 while the thread is not stopped yet.
enum { ORX_CONTEXT_CONTROL = 1, ORX_CONTEXT_INTEGER = 2 };
typedef struct OrxContext {
    uint32_t flags;
    uint32_t edi, esi, eax, ebx, ecx, edx, ebp;
    uint32_t eip, cs, eflags, esp, ss;
} OrxContext;
ORX_API OrxRc OrxQueryThreadContext(uint32_t tid, uint32_t flags, OrxContext* ctx);
// Test hook: a failure injected into the context query. A hook that answers a non-zero code
// for a thread makes the query answer that code instead (90: the thread never stops); a null
// hook removes it.
typedef OrxRc (*OrxContextQueryHook)(uint32_t tid);
ORX_API void orxSetContextQueryHook(OrxContextQueryHook hook);

// Thread-local memory: count words per thread. On this host the words are reached through
// accessors by index (the same index in every thread).
enum { ORX_TLS_WORDS = 32 };
ORX_API OrxRc OrxAllocThreadLocalMemory(uint32_t count, uint32_t* index);
ORX_API OrxRc OrxFreeThreadLocalMemory(uint32_t index);
ORX_API uint32_t orxGetThreadLocal(uint32_t index);
ORX_API void orxSetThreadLocal(uint32_t index, uint32_t value);

// ---------------------------------------------------------------------------------------
// Semaphores.

typedef uint32_t OrxHEv;
enum { ORX_SEM_INDEFINITE_WAIT = 0xFFFFFFFFu, ORX_SEM_IMMEDIATE_RETURN = 0 };
enum {
    ORX_ERROR_TOO_MANY_POSTS = 298,
    ORX_ERROR_ALREADY_POSTED = 299,
    ORX_ERROR_ALREADY_RESET = 300,
    ORX_ERROR_SEM_BUSY = 301,
};

// Manual-reset event semaphores (names are not supported: null only).
ORX_API OrxRc OrxCreateEventSem(const char* name, OrxHEv* h, uint32_t flags, uint32_t posted);
ORX_API OrxRc OrxCloseEventSem(OrxHEv h);
// Posts the event: every waiter returns, later waits return at once until a reset.
// 299 when already posted (the post count still grows).
ORX_API OrxRc OrxPostEventSem(OrxHEv h);
// Resets the event; *count = posts since the last reset. 300 when not posted.
ORX_API OrxRc OrxResetEventSem(OrxHEv h, uint32_t* count);
// Waits until posted: 0, or 640 after timeout ms (ORX_SEM_INDEFINITE_WAIT: no limit).
ORX_API OrxRc OrxWaitEventSem(OrxHEv h, uint32_t timeout);
ORX_API OrxRc OrxWinWaitEventSem(OrxHEv h, uint32_t timeout);
ORX_API OrxRc OrxQueryEventSem(OrxHEv h, uint32_t* count);

// RAM semaphores: a 32-bit word in the caller's memory (0 = clear, 1 = set).
// Set: later requests block. Request: takes a clear semaphore (setting it again) or blocks
// until a clear releases it; 121 after timeout ms (-1: no limit, 0: no wait). Clear: clears
// the semaphore; exactly one blocked request then returns and owns it; with no request
// waiting the clear stays until the next request, which then returns at once.
ORX_API OrxRc OrxSemSet(volatile uint32_t* sem);
ORX_API OrxRc OrxSemRequest(volatile uint32_t* sem, int32_t timeout);
ORX_API OrxRc OrxSemClear(volatile uint32_t* sem);

// ---------------------------------------------------------------------------------------
// Named objects shared between processes: mutex semaphores ("\SEM32\..." names) and shared
// memory ("\SHAREMEM\..." names). Names ignore case. The objects are visible only to
// processes of the same user (0600); an object lives while a process has it open, and one
// left behind by processes that ended is taken over by the next create.

typedef uint32_t OrxHMtx;
enum {
    ORX_DC_SEM_SHARED = 1,
    ORX_ERROR_SEM_OWNER_DIED = 105,
    ORX_ERROR_ALREADY_EXISTS = 183,
    ORX_ERROR_SEM_NOT_FOUND = 187,
    ORX_ERROR_NOT_OWNER = 288,
};

// Creates a mutex semaphore (name null: unnamed, this process only), owned by the caller
// when owned is non-zero. 123 for a name not under "\SEM32\", 285 when it exists.
ORX_API OrxRc OrxCreateMutexSem(const char* name, OrxHMtx* h, uint32_t flags, uint32_t owned);
// Opens an existing named mutex semaphore: 187 when there is none.
ORX_API OrxRc OrxOpenMutexSem(const char* name, OrxHMtx* h);
// Closes the handle; 301 while the caller owns the semaphore.
ORX_API OrxRc OrxCloseMutexSem(OrxHMtx h);
// Takes the semaphore (recursively for its owner): 0; 640 after timeout ms
// (ORX_SEM_INDEFINITE_WAIT: no limit, 0: no wait); 105 when the owner's process ended
// while holding it (the caller then owns it).
ORX_API OrxRc OrxRequestMutexSem(OrxHMtx h, uint32_t timeout);
// Gives up one level of ownership: 288 when the caller is not the owner.
ORX_API OrxRc OrxReleaseMutexSem(OrxHMtx h);
// Owner's process id, thread id and recursion count (all 0 when free).
ORX_API OrxRc OrxQueryMutexSem(OrxHMtx h, uint32_t* pid, uint32_t* tid, uint32_t* count);

// Creates a named shared memory block of size bytes (committed, flags with read/write
// access). 123 for a name not under "\SHAREMEM\", 183 when it exists.
ORX_API OrxRc OrxAllocSharedMem(void** base, const char* name, uint32_t size, uint32_t flags);
// Maps an existing named block: 2 when there is none. OrxFreeMem(base) unmaps either.
ORX_API OrxRc OrxGetNamedSharedMem(void** base, const char* name, uint32_t flags);

// ---------------------------------------------------------------------------------------
// Files, devices and pipes. Handles are the runtime's file descriptors.

// The double-byte ranges of a code page: (low, high) byte pairs ended by a (0, 0) pair.
// Country and code page 0 mean the process's own; this host has no double-byte code page
// unless a test sets one with orxSetDBCSRanges (pairs ended by a zero pair; null: none).
ORX_API OrxRc OrxQueryDBCSEnv(uint32_t len, uint32_t country, uint32_t codePage, uint8_t* buf);
ORX_API void orxSetDBCSRanges(const uint8_t* pairs);

// Handle kinds and device attributes of OrxQueryHType.
enum {
    ORX_HANDTYPE_FILE = 0,
    ORX_HANDTYPE_DEVICE = 1,
    ORX_HANDTYPE_PIPE = 2,
    ORX_HANDTYPE_OTHER = 3,
    ORX_DEVATTR_STDIN = 0x1,     // the console's input
    ORX_DEVATTR_STDOUT = 0x2,
    ORX_DEVATTR_NUL = 0x4,       // the null device
    ORX_DEVATTR_CLOCK = 0x8,     // the clock device
    ORX_ERROR_INVALID_FUNCTION = 1,
    ORX_ERROR_BROKEN_PIPE = 109,
};
ORX_API OrxRc OrxQueryHType(int32_t h, uint32_t* kind, uint32_t* attr);
// Handle state: bits 0-2 the access mode (0 read-only, 1 write-only, 2 read-write), 0x80 not
// inherited by child processes.
ORX_API OrxRc OrxQueryFHState(int32_t h, uint32_t* state);
// Writes the handle's buffers to the device (a no-op for pipes and character devices).
ORX_API OrxRc OrxResetBuffer(int32_t h);
// Standard file information (level 1): dates and times, size, allocation and attributes.
enum { ORX_FIL_STANDARD = 1 };
typedef struct OrxFileStatus3 {
    uint16_t creationDate, creationTime, accessDate, accessTime, writeDate, writeTime;
    uint32_t size;            // bytes, at most 0xFFFFFFFF
    uint32_t allocated;
    uint32_t attributes;      // 0x10 directory, 0x01 read-only
} OrxFileStatus3;
static_assert(sizeof(OrxFileStatus3) == 24, "standard file information");
ORX_API OrxRc OrxQueryFileInfo(int32_t h, uint32_t level, void* buf, uint32_t len);
// Moves the file pointer: method 0 from the start, 1 from the current position, 2 from the
// end; *pos = the new position (131 for a negative one).
enum { ORX_ERROR_NEGATIVE_SEEK = 131, ORX_ERROR_SEEK_ON_DEVICE = 132 };
ORX_API OrxRc OrxSetFilePtr(int32_t h, int32_t distance, uint32_t method, uint32_t* pos);
// Looks into a pipe without taking data: *bytesRead bytes copied into buf (len may be 0),
// avail = {bytes in the pipe, bytes of the message at its head (0 for byte pipes)}, *state
// the pipe's state. 109 when the other end is closed and the pipe is empty.
typedef struct OrxPipeAvail {
    uint16_t inPipe;
    uint16_t inMessage;
} OrxPipeAvail;
ORX_API OrxRc OrxPeekNPipe(int32_t h, void* buf, uint32_t len, uint32_t* bytesRead,
                           OrxPipeAvail* avail, uint32_t* state);

// Devices: a device driver of this process registers its device name (e.g. "QZTRAID$");
// OrxOpen opens it and OrxDevIOCtl hands each request to the driver's handler, which works
// on the caller's packets in place. Device handles are 0x8000 and above.

typedef uint32_t OrxHFile;
enum {
    ORX_ERROR_OPEN_FAILED = 110,
    ORX_OPEN_ACTION_OPEN_IF_EXISTS = 0x0001,
    ORX_OPEN_SHARE_DENYNONE = 0x0040,
};
// The driver's handler: the answer is the host return code of the I/O-control call.
typedef OrxRc (*OrxDeviceHandler)(void* driver, uint32_t category, uint32_t function,
                                  void* parm, uint32_t parmMax, uint32_t* parmLen,
                                  void* data, uint32_t dataMax, uint32_t* dataLen);
// Registers (handler non-null) or removes (null) a device name; names ignore case.
ORX_API OrxRc orxRegisterDevice(const char* name, OrxDeviceHandler handler, void* driver);
// Opens a registered device: 110 when no driver has that name, 87 for a bad argument.
// *action = 1 (existed). Size, attributes and the extended-attribute buffer are unused.
ORX_API OrxRc OrxOpen(const char* name, OrxHFile* h, uint32_t* action, uint32_t size,
                      uint32_t attribute, uint32_t openFlags, uint32_t openMode, void* eabuf);
ORX_API OrxRc OrxClose(OrxHFile h);
// Device control. On a device handle: one request to the device's driver (6 for a handle not
// open, or a driver gone). On a file handle: category 1 (serial), function 0x68, the receive
// queue as two 16-bit words (bytes waiting, queue size) in a data area of at least 4 bytes.
ORX_API OrxRc OrxDevIOCtl(OrxHFile h, uint32_t category, uint32_t function, void* parm,
                          uint32_t parmMax, uint32_t* parmLen, void* data, uint32_t dataMax,
                          uint32_t* dataLen);

// ---------------------------------------------------------------------------------------
// Messages and error classification.

// The class, recommended action and locus of a host return code (1-based names as in the
// host's documentation; 13, 3 and 1 for an unknown code).
ORX_API OrxRc OrxErrClass(OrxRc code, uint32_t* errClass, uint32_t* action, uint32_t* locus);
// Message number msg of a message file ("X:\...\NAME.MSG": found by its file name in the
// folders of ORX_MSGPATH, then beside this library), with count insertion texts in place of
// %1 ... %9, into buf (at most len bytes, not terminated), its length in *msgLen. The text
// keeps the file's "\r\n" ending. 317 when the number is not in the file, 2 when there is no
// such file.
enum { ORX_ERROR_MR_MID_NOT_FOUND = 317 };
ORX_API OrxRc OrxGetMessage(const char** table, uint32_t count, char* buf, uint32_t len,
                            uint32_t msg, const char* file, uint32_t* msgLen);

// The host's 16-bit global information segment is not offered here: always 1.
ORX_API OrxRc Dos16GetInfoSeg(void** global, void** local);

// Console interrupts: focus on (1) or off (0); acknowledging one (1 for the interrupt).
ORX_API OrxRc OrxSetSignalExceptionFocus(uint32_t on, uint32_t* times);
ORX_API OrxRc OrxAcknowledgeSignalException(uint32_t number);

// ---------------------------------------------------------------------------------------
// The standard runtime's behaviours the system relies on where they differ from the C
// library here: its errno numbers and host-error value, and its signal numbers.

enum {
    OSTREL_EPATHTOOLONG = 4,
    OSTREL_EBADF = 9,
    OSTREL_ENOMEM = 5,
    OSTREL_EACCES = 13,
    OSTREL_EINVAL = 22,
    OSTREL_EOS2ERR = 40,
    OSTREL_EOVERFLOW = 53,
    OSTREL_EOSERR = 60,
};
// The runtime's errno and host-error value of the calling thread.
ORX_API int* ostrelErrno(void);
ORX_API int* ostrelDosErrno(void);
// Sets errno 60 and the host-error value to a host code.
ORX_API void ostrelSetHostError(OrxRc rc);

enum {
    OSTREL_SIGILL = 1,
    OSTREL_SIGSEGV = 2,
    OSTREL_SIGFPE = 3,
    OSTREL_SIGTERM = 4,
    OSTREL_SIGABRT = 5,
    OSTREL_SIGINT = 6,
    OSTREL_SIGBREAK = 10,
};
// The runtime's file calls. Paths may use '\' as separator. Flags are the runtime's:
enum {
    OSTREL_O_RDONLY = 0x0,
    OSTREL_O_WRONLY = 0x1,
    OSTREL_O_RDWR = 0x2,
    OSTREL_O_APPEND = 0x8,
    OSTREL_O_NOINHERIT = 0x80,
    OSTREL_O_CREAT = 0x100,
    OSTREL_O_TRUNC = 0x200,
    OSTREL_O_EXCL = 0x400,
    OSTREL_O_TEXT = 0x4000,
    OSTREL_O_BINARY = 0x8000,
    OSTREL_SH_DENYNO = 0x40,
    OSTREL_S_IWRITE = 0x80,     // permission: writable (else read-only)
    OSTREL_S_IREAD = 0x100,
    OSTREL_ENOENT = 2,
    OSTREL_EEXIST = 17,
    OSTREL_EMFILE = 24,
    OSTREL_ENOSPC = 28,
    OSTREL_EPIPE = 32,
};
typedef struct OstrelStat {
    uint32_t st_mode;          // 0x8000 file, 0x4000 directory, 0x2000 character device
    int32_t st_size;           // bytes (the low 32 bits)
    uint32_t mtime;            // seconds since 1970
} OstrelStat;
// Each returns -1 with the runtime's errno set on failure.
ORX_API int32_t ostrelSopen(const char* path, int32_t oflag, int32_t shflag, int32_t pmode);
ORX_API int32_t ostrelClose(int32_t fd);
ORX_API int32_t ostrelRead(int32_t fd, void* buf, uint32_t count);
ORX_API int32_t ostrelWrite(int32_t fd, const void* buf, uint32_t count);
ORX_API int32_t ostrelLseek(int32_t fd, int32_t offset, int32_t origin);
ORX_API int32_t ostrelChsize(int32_t fd, int32_t size);
ORX_API int32_t ostrelStat(const char* path, OstrelStat* st);
ORX_API int32_t ostrelFstat(int32_t fd, OstrelStat* st);
ORX_API int32_t ostrelSetmode(int32_t fd, int32_t mode);
// The runtime's text for its errno numbers.
ORX_API const char* ostrelStrerror(int32_t err);
// The runtime's signal and raise with its signal numbers. Handlers get the runtime's number;
// 0 is the default action, 1 ignores, -1 is the error result.
typedef void (*OstrelSigHandler)(int);
ORX_API OstrelSigHandler ostrelSignal(int sig, OstrelSigHandler handler);
ORX_API int ostrelRaise(int sig);
// The runtime's time calls. Its mktime counts the date as the standard time of TZ (daylight
// saving is left to the caller) in a 32-bit result: -1 outside 1970 to 2038.
typedef struct OstrelTm {
    int tm_sec, tm_min, tm_hour, tm_mday, tm_mon, tm_year, tm_wday, tm_yday, tm_isdst;
} OstrelTm;
ORX_API int32_t ostrelMktime(OstrelTm* tm);
ORX_API void ostrelTzset(void);
// Puts "NAME=value" into the environment (the text is copied).
ORX_API int ostrelPutenv(const char* assignment);
// Runtime signal number <-> Linux signal number (0 when there is none).
ORX_API int ostrelSignalToLinux(int sig);
ORX_API int ostrelSignalFromLinux(int sig);
// The runtime's small thread id (1 for the first thread): the host thread id.
ORX_API uint32_t ostrelThreadId(void);

#ifdef __cplusplus
}
#endif
