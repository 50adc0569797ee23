// Named objects shared between processes: mutex semaphores and shared memory blocks.
//
// Each named object is a POSIX shared memory object "/orx-<uid>-<kind>-<name>" (mode 0600)
// that starts with a one-page header: the processes that have it open, and for a mutex
// semaphore its lock word (a futex shared between the processes) and owner.
#include "internal.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kMagic = 0x4F52584E;   // "ORXN"
constexpr uint32_t kDead = 0x44454144;    // "DEAD": its name is gone, nobody may join it
constexpr size_t kHeader = 4096;
constexpr int kUsers = 64;

struct Header {
    uint32_t magic;        // written last by the creator
    uint32_t tableLock;    // guards users
    uint32_t size;         // bytes after the header
    uint32_t lockWord;     // mutex: 0 free, 1 held
    uint32_t ownerPid;
    uint32_t ownerTid;
    uint32_t count;
    uint32_t reserved;
    struct {
        int32_t pid;
        uint32_t opens;
    } users[kUsers];
};
static_assert(sizeof(Header) <= kHeader);

std::atomic_ref<uint32_t> word(uint32_t& w) { return std::atomic_ref<uint32_t>(w); }

long futex(uint32_t* w, int op, uint32_t val, const timespec* ts) {
    return syscall(SYS_futex, w, op, val, ts, nullptr, 0);
}

bool alive(int32_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno != ESRCH); }

void lockTable(Header* h) {
    uint32_t expected = 0;
    while (!word(h->tableLock).compare_exchange_weak(expected, 1)) {
        expected = 0;
        sched_yield();
    }
}
void unlockTable(Header* h) { word(h->tableLock).store(0); }

// Drops users whose process has ended; returns the live users left.
int pruneUsers(Header* h) {
    int live = 0;
    for (auto& u : h->users) {
        if (u.pid && !alive(u.pid))
            u = {0, 0};
        if (u.pid)
            live++;
    }
    return live;
}

// Adds an open of this process; the table is locked by the caller.
bool addUserLocked(Header* h) {
    int32_t me = (int32_t)getpid();
    pruneUsers(h);
    bool ok = false;
    for (auto& u : h->users)
        if (u.pid == me) {
            u.opens++;
            ok = true;
            break;
        }
    if (!ok)
        for (auto& u : h->users)
            if (!u.pid) {
                u = {me, 1};
                ok = true;
                break;
            }
    return ok;
}

// Removes one open of this process. The last one out takes the name away and marks the
// object dead under the table lock, so that a process that found it by the old name
// does not join it while a new object is made under that name.
void dropUser(Header* h, const std::string& obj) {
    int32_t me = (int32_t)getpid();
    lockTable(h);
    for (auto& u : h->users)
        if (u.pid == me && --u.opens == 0)
            u = {0, 0};
    if (pruneUsers(h) == 0 && !obj.empty()) {
        word(h->magic).store(kDead);
        shm_unlink(obj.c_str());
    }
    unlockTable(h);
}

// "/orx-<uid>-<kind>-<NAME>" from the part of the name after its prefix; empty when the
// name does not start with the prefix or is too long.
std::string objectName(const char* name, const char* prefix, const char* kind) {
    size_t n = strlen(prefix);
    if (!name || strncasecmp(name, prefix, n) != 0 || !name[n])
        return {};
    std::string out = "/orx-" + std::to_string(getuid()) + "-" + kind + "-";
    static const char hex[] = "0123456789ABCDEF";
    for (const char* p = name + n; *p; p++) {
        unsigned char c = (unsigned char)toupper((unsigned char)*p);
        if (isalnum(c)) {
            out += (char)c;
        } else {
            out += '_';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out.size() <= 250 ? out : std::string();
}

// Creates a named object with size bytes after the header; an object whose processes have
// all ended is replaced. rc 0, or `exists` when it is in use.
OrxRc createObject(const std::string& obj, uint32_t size, OrxRc exists, Header** out, size_t* len) {
    for (int attempt = 0; attempt < 3; attempt++) {
        int fd = shm_open(obj.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd < 0 && errno == EEXIST) {
            // In use, or left behind?
            int old = shm_open(obj.c_str(), O_RDWR, 0600);
            if (old < 0)
                continue;
            struct stat st;
            bool stale = false;
            if (fstat(old, &st) == 0 && (size_t)st.st_size >= kHeader) {
                auto* h = (Header*)mmap(nullptr, kHeader, PROT_READ | PROT_WRITE, MAP_SHARED, old, 0);
                if (h != MAP_FAILED) {
                    lockTable(h);
                    // The name is taken away only together with the dead mark, under the
                    // table lock: an object already dead no longer owns the name.
                    uint32_t magic = word(h->magic).load();
                    stale = magic == kDead;
                    if (magic == kMagic && pruneUsers(h) == 0) {
                        word(h->magic).store(kDead);
                        shm_unlink(obj.c_str());
                        stale = true;
                    }
                    unlockTable(h);
                    munmap(h, kHeader);
                }
            }
            close(old);
            if (!stale)
                return exists;
            continue;
        }
        if (fd < 0)
            return ORX_ERROR_NOT_ENOUGH_MEMORY;
        size_t total = kHeader + (((size_t)size + 4095) & ~(size_t)4095);
        if (ftruncate(fd, (off_t)total) != 0) {
            close(fd);
            shm_unlink(obj.c_str());
            return ORX_ERROR_NOT_ENOUGH_MEMORY;
        }
        void* m = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        if (m == MAP_FAILED) {
            shm_unlink(obj.c_str());
            return ORX_ERROR_NOT_ENOUGH_MEMORY;
        }
        auto* h = (Header*)m;
        h->size = size;
        h->users[0] = {(int32_t)getpid(), 1};
        word(h->magic).store(kMagic);
        *out = h;
        *len = total;
        return ORX_NO_ERROR;
    }
    return exists;
}

// Opens a named object that some live process has open.
OrxRc openObject(const std::string& obj, OrxRc missing, Header** out, size_t* len) {
    // An object that died between finding its name and joining it: look the name up again.
    // One whose creator has not sized it yet: wait for it, as for its header below.
    for (int attempt = 0; attempt < 1000; attempt++) {
        int fd = shm_open(obj.c_str(), O_RDWR, 0600);
        if (fd < 0)
            return missing;
        struct stat st;
        if (fstat(fd, &st) != 0) {
            close(fd);
            return missing;
        }
        if ((size_t)st.st_size < kHeader) {
            close(fd);
            usleep(1000);
            continue;
        }
        void* m = mmap(nullptr, (size_t)st.st_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        if (m == MAP_FAILED)
            return ORX_ERROR_NOT_ENOUGH_MEMORY;
        auto* h = (Header*)m;
        auto ready = [h] {
            uint32_t magic = word(h->magic).load();
            return magic == kMagic || magic == kDead;
        };
        for (int i = 0; i < 1000 && !ready(); i++)
            usleep(1000);   // the creator is still setting it up
        if (!ready()) {
            munmap(m, (size_t)st.st_size);
            return missing;
        }
        lockTable(h);
        if (word(h->magic).load() == kDead) {
            unlockTable(h);
            munmap(m, (size_t)st.st_size);
            continue;
        }
        if (pruneUsers(h) == 0) {
            // Left behind by processes that have all ended: it no longer exists.
            word(h->magic).store(kDead);
            shm_unlink(obj.c_str());
            unlockTable(h);
            munmap(m, (size_t)st.st_size);
            return missing;
        }
        bool added = addUserLocked(h);
        unlockTable(h);
        if (!added) {
            munmap(m, (size_t)st.st_size);
            return ORX_ERROR_NOT_ENOUGH_MEMORY;
        }
        *out = h;
        *len = (size_t)st.st_size;
        return ORX_NO_ERROR;
    }
    return missing;
}

void closeObject(Header* h, size_t len, const std::string& obj) {
    dropUser(h, obj);
    munmap(h, len);
}

// ---- handles of this process ------------------------------------------------------------

struct MutexHandle {
    Header* h;
    size_t len;          // 0: an unnamed semaphore of this process (heap memory)
    std::string obj;
};

struct NamedTables {
    std::mutex lock;
    std::vector<MutexHandle*> mutexes;               // handle i + 1
    std::map<uintptr_t, MutexHandle> blocks;         // shared memory by base
};

// Never destroyed: the unload hooks of libraries still loaded when the process ends run after
// the static destructors, and close their semaphores then.
NamedTables& tables() {
    static NamedTables& t = *new NamedTables;
    return t;
}

MutexHandle* mutexOf(OrxHMtx h) {
    NamedTables& t = tables();
    std::lock_guard<std::mutex> g(t.lock);
    if (h == 0 || h > t.mutexes.size())
        return nullptr;
    return t.mutexes[h - 1];
}

OrxHMtx addMutex(MutexHandle* m) {
    NamedTables& t = tables();
    std::lock_guard<std::mutex> g(t.lock);
    size_t i = 0;
    while (i < t.mutexes.size() && t.mutexes[i])
        i++;
    if (i == t.mutexes.size())
        t.mutexes.push_back(nullptr);
    t.mutexes[i] = m;
    return (OrxHMtx)(i + 1);
}

// A shared memory block made or opened: kept by its base, which the caller gets.
OrxRc keepBlock(const MutexHandle& blk, void** base) {
    char* b = (char*)blk.h + kHeader;
    NamedTables& t = tables();
    std::lock_guard<std::mutex> g(t.lock);
    t.blocks[(uintptr_t)b] = blk;
    *base = b;
    return ORX_NO_ERROR;
}

bool ownedByCaller(Header* h) {
    return word(h->lockWord).load() && h->ownerPid == (uint32_t)getpid() && h->ownerTid == orxThreadId();
}

void takeOwnership(Header* h) {
    h->ownerPid = (uint32_t)getpid();
    h->ownerTid = orxThreadId();
    h->count = 1;
}

}  // namespace

extern "C" {

OrxRc OrxCreateMutexSem(const char* name, OrxHMtx* hOut, uint32_t flags, uint32_t owned) {
    if (!hOut)
        return ORX_ERROR_INVALID_PARAMETER;
    *hOut = 0;
    auto* m = new MutexHandle{nullptr, 0, {}};
    if (!name) {
        m->h = (Header*)calloc(1, sizeof(Header));
        m->h->magic = kMagic;
    } else {
        m->obj = objectName(name, "\\SEM32\\", "sem");
        if (m->obj.empty()) {
            delete m;
            return ORX_ERROR_INVALID_NAME;
        }
        OrxRc rc = createObject(m->obj, 0, ORX_ERROR_DUPLICATE_NAME, &m->h, &m->len);
        if (rc) {
            delete m;
            return rc;
        }
    }
    if (owned) {
        word(m->h->lockWord).store(1);
        takeOwnership(m->h);
    }
    *hOut = addMutex(m);
    return ORX_NO_ERROR;
}

OrxRc OrxOpenMutexSem(const char* name, OrxHMtx* hOut) {
    if (!hOut)
        return ORX_ERROR_INVALID_PARAMETER;
    *hOut = 0;
    auto* m = new MutexHandle{nullptr, 0, objectName(name, "\\SEM32\\", "sem")};
    if (m->obj.empty()) {
        delete m;
        return ORX_ERROR_INVALID_NAME;
    }
    OrxRc rc = openObject(m->obj, ORX_ERROR_SEM_NOT_FOUND, &m->h, &m->len);
    if (rc) {
        delete m;
        return rc;
    }
    *hOut = addMutex(m);
    return ORX_NO_ERROR;
}

OrxRc OrxCloseMutexSem(OrxHMtx h) {
    MutexHandle* m = mutexOf(h);
    if (!m)
        return ORX_ERROR_INVALID_HANDLE;
    if (ownedByCaller(m->h))
        return ORX_ERROR_SEM_BUSY;
    {
        NamedTables& t = tables();
        std::lock_guard<std::mutex> g(t.lock);
        t.mutexes[h - 1] = nullptr;
    }
    if (m->len)
        closeObject(m->h, m->len, m->obj);
    else
        free(m->h);
    delete m;
    return ORX_NO_ERROR;
}

OrxRc OrxRequestMutexSem(OrxHMtx h, uint32_t timeout) {
    MutexHandle* m = mutexOf(h);
    if (!m)
        return ORX_ERROR_INVALID_HANDLE;
    Header* s = m->h;
    if (ownedByCaller(s)) {
        s->count++;
        return ORX_NO_ERROR;
    }
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    int op = m->len ? FUTEX_WAIT : FUTEX_WAIT_PRIVATE;
    for (;;) {
        uint32_t expected = 0;
        if (word(s->lockWord).compare_exchange_strong(expected, 1)) {
            takeOwnership(s);
            return ORX_NO_ERROR;
        }
        // An owner whose process has ended leaves the semaphore to the next requester.
        uint32_t owner = s->ownerPid;
        if (owner && !alive((int32_t)owner) &&
            word(s->ownerPid).compare_exchange_strong(owner, (uint32_t)getpid())) {
            word(s->lockWord).store(1);
            takeOwnership(s);
            return ORX_ERROR_SEM_OWNER_DIED;
        }
        if (timeout == 0)
            return ORX_ERROR_TIMEOUT;
        // Wait in slices, so that an owner's end is noticed.
        int64_t waitNs = 100000000LL;
        if (timeout != ORX_SEM_INDEFINITE_WAIT) {
            timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            int64_t spent = (int64_t)(now.tv_sec - start.tv_sec) * 1000000000LL + (now.tv_nsec - start.tv_nsec);
            int64_t left = (int64_t)timeout * 1000000LL - spent;
            if (left <= 0)
                return ORX_ERROR_TIMEOUT;
            if (left < waitNs)
                waitNs = left;
        }
        timespec ts{(time_t)(waitNs / 1000000000LL), (long)(waitNs % 1000000000LL)};
        futex(&s->lockWord, op, 1, &ts);
    }
}

OrxRc OrxReleaseMutexSem(OrxHMtx h) {
    MutexHandle* m = mutexOf(h);
    if (!m)
        return ORX_ERROR_INVALID_HANDLE;
    Header* s = m->h;
    if (!ownedByCaller(s))
        return ORX_ERROR_NOT_OWNER;
    if (--s->count > 0)
        return ORX_NO_ERROR;
    s->ownerPid = 0;
    s->ownerTid = 0;
    word(s->lockWord).store(0);
    futex(&s->lockWord, m->len ? FUTEX_WAKE : FUTEX_WAKE_PRIVATE, 1, nullptr);
    return ORX_NO_ERROR;
}

OrxRc OrxQueryMutexSem(OrxHMtx h, uint32_t* pid, uint32_t* tid, uint32_t* count) {
    MutexHandle* m = mutexOf(h);
    if (!m)
        return ORX_ERROR_INVALID_HANDLE;
    if (!pid || !tid || !count)
        return ORX_ERROR_INVALID_PARAMETER;
    Header* s = m->h;
    bool held = word(s->lockWord).load() != 0;
    *pid = held ? s->ownerPid : 0;
    *tid = held ? s->ownerTid : 0;
    *count = held ? s->count : 0;
    return ORX_NO_ERROR;
}

OrxRc OrxAllocSharedMem(void** base, const char* name, uint32_t size, uint32_t flags) {
    if (!base)
        return ORX_ERROR_INVALID_PARAMETER;
    *base = nullptr;
    if (size == 0 || !(flags & (ORX_PAG_READ | ORX_PAG_WRITE)))
        return ORX_ERROR_INVALID_PARAMETER;
    MutexHandle blk{nullptr, 0, objectName(name, "\\SHAREMEM\\", "mem")};
    if (blk.obj.empty())
        return ORX_ERROR_INVALID_NAME;
    OrxRc rc = createObject(blk.obj, size, ORX_ERROR_ALREADY_EXISTS, &blk.h, &blk.len);
    return rc ? rc : keepBlock(blk, base);
}

OrxRc OrxGetNamedSharedMem(void** base, const char* name, uint32_t flags) {
    if (!base)
        return ORX_ERROR_INVALID_PARAMETER;
    *base = nullptr;
    MutexHandle blk{nullptr, 0, objectName(name, "\\SHAREMEM\\", "mem")};
    if (blk.obj.empty())
        return ORX_ERROR_INVALID_NAME;
    OrxRc rc = openObject(blk.obj, ORX_ERROR_FILE_NOT_FOUND, &blk.h, &blk.len);
    return rc ? rc : keepBlock(blk, base);
}

}  // extern "C"

bool orxFreeSharedBlock(void* base, OrxRc* rc) {
    MutexHandle blk;
    {
        NamedTables& t = tables();
        std::lock_guard<std::mutex> g(t.lock);
        auto it = t.blocks.find((uintptr_t)base);
        if (it == t.blocks.end())
            return false;
        blk = it->second;
        t.blocks.erase(it);
    }
    closeObject(blk.h, blk.len, blk.obj);
    *rc = ORX_NO_ERROR;
    return true;
}
