// The machine started with Tiravo: loading the layer and its Thread table (see tiravo_host.h).
#include "tiravo_host.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace vm {
namespace tiravo {

namespace {

// The layer's records as the machine sees them: only the monitor's first words are written
// here, when a thin lock is handed over.
struct LayerMonitor {
    volatile int32_t atomic_count;
    volatile uint32_t ram_semaphore;
    volatile uint32_t *semaphore;
    void *volatile owner;
    int32_t entry_count;
    void *waiter;
    int32_t waiter_count;
};
static_assert(sizeof(LayerMonitor) == 28, "the layer's monitor record");

// Thread table positions (1-based in the layer's order, 0-based here).
enum Slot {
    kBootstrap = 0, kCreate = 1, kSelf = 2, kResume = 5, kInterrupt = 15, kIsInterrupted = 16,
    kAlloc = 17, kFree = 18, kMonitorSizeof = 27, kMonitorInit = 28, kMonitorDestroy = 29,
    kMonitorEnter = 30, kMonitorExit = 32, kMonitorNotify = 33, kMonitorNotifyAll = 34,
    kMonitorWait = 35,
};

void **table;
void **fileTable;
void **socketTable;
void **systemTable;
void *mainRecord;
void *queueLock;

template <class F> F slot(Slot s) { return reinterpret_cast<F>(table[s]); }

void layerPrint(FILE *stream, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    vfprintf(stream ? stream : stderr, format, ap);
    va_end(ap);
}

void layerAssert(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    vfprintf(stderr, format, ap);
    va_end(ap);
}

// Monitors the layer registers are initialised by the machine.
void layerMonitorRegister(void *monitor, const char *) { slot<int32_t (*)(void *)>(kMonitorInit)(monitor); }
void layerNotice(void *, void *) {}

struct Callbacks {
    void (*print)(FILE *, const char *, ...);
    void (*assertionReport)(const char *, ...);
    void (*monitorRegister)(void *, const char *);
    void (*contendedEnter)(void *, void *);
    void (*contendedEntered)(void *, void *);
    void (*contendedExit)(void *, void *);
} callbacks = {layerPrint, layerAssert, layerMonitorRegister, layerNotice, layerNotice, layerNotice};

// The layer beside the machine's library (or its program), else by the loader's search.
void *loadLayer() {
#ifdef VEXA_DEBUG
    const char *file = "libTiravo_g.so";
#else
    const char *file = "libTiravo.so";
#endif
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&loadLayer), &info) && info.dli_fname) {
        std::string dir = info.dli_fname;
        dir = dir.find('/') == std::string::npos ? "." : dir.substr(0, dir.rfind('/'));
        for (const char *rel : {"/", "/../", "/../lib/"}) {
            if (void *h = dlopen((dir + rel + file).c_str(), RTLD_NOW)) return h;
        }
    }
    return dlopen(file, RTLD_NOW);
}

} // namespace

bool on() { return table != nullptr; }

bool start(int traceLevel) {
    void *h = loadLayer();
    if (!h) {
        fprintf(stderr, "Cannot load the porting layer: %s\n", dlerror());
        return false;
    }
    using GetInterface = int32_t (*)(void **, const char *, int32_t);
    auto init = reinterpret_cast<int32_t (*)(GetInterface *, void *)>(dlsym(h, "DLL_Initialize"));
    GetInterface get = nullptr;
    void **threads = nullptr, **system = nullptr;
    if (!init || init(&get, &callbacks) != 0 || !get || get(reinterpret_cast<void **>(&threads), "Thread", 1) != 0 ||
        get(reinterpret_cast<void **>(&system), "System", 1) != 0) {
        fprintf(stderr, "Cannot initialise the porting layer\n");
        return false;
    }
    if (get(reinterpret_cast<void **>(&fileTable), "File", 1) != 0 ||
        get(reinterpret_cast<void **>(&socketTable), "Socket", 1) != 0) {
        fprintf(stderr, "Cannot initialise the porting layer\n");
        return false;
    }
    systemTable = system;
    reinterpret_cast<int32_t (*)(int32_t)>(system[8])(traceLevel);
    table = threads;
    // The machine keeps one word in front of every thread record.
    if (slot<int32_t (*)(void **, void **, int32_t)>(kBootstrap)(&mainRecord, &queueLock, 4) != 0) {
        fprintf(stderr, "Cannot start the porting layer's threads\n");
        table = nullptr;
        return false;
    }
    return true;
}

void *bootstrap_record() { return mainRecord; }

void *attach() {
    void *t = nullptr;
    return slot<int32_t (*)(void **)>(kAlloc)(&t) == 0 ? t : nullptr;
}

void free_self() { slot<int32_t (*)()>(kFree)(); }

void *start_thread(uint32_t stackSize, void (*body)(void *), void *arg) {
    void *t = nullptr;
    if (slot<int32_t (*)(void **, uint32_t, void (*)(void *), void *)>(kCreate)(&t, stackSize, body, arg) != 0) {
        return nullptr;
    }
    slot<int32_t (*)(void *)>(kResume)(t);
    return t;
}

void *monitor_new() {
    int32_t size = slot<int32_t (*)()>(kMonitorSizeof)();
    void *m = calloc(1, size_t(size));
    if (m) slot<int32_t (*)(void *)>(kMonitorInit)(m);
    return m;
}

void monitor_free(void *mon) {
    if (!mon) return;
    slot<int32_t (*)(void *)>(kMonitorDestroy)(mon);
    free(mon);
}

int monitor_enter(void *tid, void *mon) { return slot<int32_t (*)(void *, void *)>(kMonitorEnter)(tid, mon); }
int monitor_exit(void *tid, void *mon) { return slot<int32_t (*)(void *, void *)>(kMonitorExit)(tid, mon); }

int monitor_wait(void *tid, void *mon, int64_t ms) {
    return slot<int32_t (*)(void *, void *, int64_t)>(kMonitorWait)(tid, mon, ms);
}

int monitor_notify(void *tid, void *mon, bool all) {
    return slot<int32_t (*)(void *, void *)>(all ? kMonitorNotifyAll : kMonitorNotify)(tid, mon);
}

void monitor_hand_to(void *tid, void *mon) {
    LayerMonitor *m = static_cast<LayerMonitor *>(mon);
    m->atomic_count = 0;
    m->owner = tid;
    m->entry_count = 1;
}

void interrupt(void *tid) { slot<void (*)(void *)>(kInterrupt)(tid); }

bool interrupted(void *tid, bool clear) {
    return slot<int32_t (*)(void *, int32_t)>(kIsInterrupted)(tid, clear ? 1 : 0) != 0;
}

// ---- files and sockets ----------------------------------------------------------------------

namespace {
// The host runtime's open flags and permission bits, as the File table takes them.
enum : int32_t {
    kReadOnly = 0x0, kWriteOnly = 0x1, kAppend = 0x8, kCreateFile = 0x100, kTruncate = 0x200,
    kPermRead = 0x100, kPermWrite = 0x80,
};
// File table positions (0-based).
enum FileSlot { kOpen = 2, kClose = 3, kSeek = 4, kAvailable = 7, kRead = 8, kWrite = 9 };
template <class F> F file(FileSlot s) { return reinterpret_cast<F>(fileTable[s]); }
} // namespace

int file_open(const char *path, bool write, bool append) {
    int32_t flags = write ? kWriteOnly | kCreateFile | (append ? kAppend : kTruncate) : kReadOnly;
    return file<int32_t (*)(const char *, int32_t, int32_t)>(kOpen)(path, flags, kPermRead | kPermWrite);
}

int file_read(int fd, void *buf, int len) { return file<int32_t (*)(int32_t, void *, uint32_t)>(kRead)(fd, buf, uint32_t(len)); }

int file_write(int fd, const void *buf, int len) {
    return file<int32_t (*)(int32_t, const void *, uint32_t)>(kWrite)(fd, buf, uint32_t(len));
}

bool file_available(int fd, int64_t *count) { return file<int32_t (*)(int32_t, int64_t *)>(kAvailable)(fd, count) == 1; }

int64_t file_seek(int fd, int64_t offset, int whence) {
    return file<int64_t (*)(int32_t, int64_t, int32_t)>(kSeek)(fd, offset, whence);
}

int file_close(int fd) { return file<int32_t (*)(int32_t)>(kClose)(fd); }

std::string last_error() {
    char buf[256];
    int32_t n = reinterpret_cast<int32_t (*)(char *, int32_t)>(systemTable[10])(buf, sizeof buf);
    return n > 0 ? std::string(buf, size_t(n)) : std::string("unknown error");
}

void **socket_table() { return socketTable; }

} // namespace tiravo
} // namespace vm
