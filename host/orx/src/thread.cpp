// Threads: small ids, information blocks, priorities and thread-local memory.
#include "orx.h"

#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace {

std::atomic<uint32_t> nextId{1};
std::atomic<uint32_t> processType{2};

struct ThreadBlocks {
    OrxTib tib;
    OrxTib2 tib2;
    bool ready;
};

thread_local ThreadBlocks self;
thread_local uint32_t tlsWords[ORX_TLS_WORDS];

std::mutex tlsLock;
uint32_t tlsUsed;   // bit i: word i allocated

OrxTib* selfTib() {
    if (!self.ready) {
        self.tib2.tid = nextId.fetch_add(1);
        self.tib2.priority = 0x0200;   // regular class, delta 0
        self.tib.slot = self.tib2.tid;
        self.tib.tib2 = &self.tib2;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void* lo = nullptr;
            size_t size = 0;
            pthread_attr_getstack(&attr, &lo, &size);
            pthread_attr_destroy(&attr);
            self.tib.stackBottom = lo;
            self.tib.stackEnd = (char*)lo + size;
        }
        self.ready = true;
    }
    return &self.tib;
}

OrxPib* processPib() {
    static OrxPib pib;
    static std::once_flag once;
    std::call_once(once, [] {
        pib.pid = (uint32_t)getpid();
        pib.parentPid = (uint32_t)getppid();
        pib.module = 1;
        pib.commandLine = "";
        pib.environment = "";
    });
    pib.type = processType.load();
    return &pib;
}

// The program's first thread takes id 1 when the library is loaded with the program.
__attribute__((constructor)) void claimFirstId() { selfTib(); }

}  // namespace

extern "C" {

OrxRc OrxGetInfoBlocks(OrxTib** tib, OrxPib** pib) {
    if (tib)
        *tib = selfTib();
    if (pib)
        *pib = processPib();
    return ORX_NO_ERROR;
}

uint32_t orxThreadId(void) { return selfTib()->tib2->tid; }
uint32_t ostrelThreadId(void) { return orxThreadId(); }

void orxSetProcessType(uint32_t type) { processType.store(type); }

OrxRc OrxSetPriority(uint32_t scope, uint32_t cls, int32_t delta, uint32_t tid) {
    if (scope != 2 || cls > 4 || delta < -31 || delta > 31)
        return ORX_ERROR_INVALID_PARAMETER;
    OrxTib* t = selfTib();
    if (tid != 0 && tid != t->tib2->tid)
        return ORX_ERROR_INVALID_PARAMETER;  // only the caller's own record is kept here
    uint32_t c = cls ? cls : (t->tib2->priority >> 8) & 0xFF;
    int32_t d = (int8_t)(t->tib2->priority & 0xFF);
    d = cls ? delta : d + delta;
    if (d < 0) d = 0;
    if (d > 31) d = 31;
    t->tib2->priority = (c << 8) | (uint32_t)d;
    return ORX_NO_ERROR;
}

void OrxExit(uint32_t action, uint32_t result) {
    if (action == ORX_EXIT_THREAD && selfTib()->tib2->tid != 1)
        pthread_exit((void*)(uintptr_t)result);
    exit((int)result);   // the process, or its first thread (which ends the process)
}

OrxRc OrxAllocThreadLocalMemory(uint32_t count, uint32_t* index) {
    if (!index || count == 0 || count > ORX_TLS_WORDS)
        return ORX_ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> g(tlsLock);
    uint32_t mask = count == 32 ? 0xFFFFFFFFu : ((1u << count) - 1);
    for (uint32_t i = 0; i + count <= ORX_TLS_WORDS; i++) {
        if (!(tlsUsed & (mask << i))) {
            tlsUsed |= mask << i;
            *index = i;
            return ORX_NO_ERROR;
        }
    }
    return ORX_ERROR_NOT_ENOUGH_MEMORY;
}

OrxRc OrxFreeThreadLocalMemory(uint32_t index) {
    std::lock_guard<std::mutex> g(tlsLock);
    if (index >= ORX_TLS_WORDS || !(tlsUsed & (1u << index)))
        return ORX_ERROR_INVALID_PARAMETER;
    tlsUsed &= ~(1u << index);
    return ORX_NO_ERROR;
}

uint32_t orxGetThreadLocal(uint32_t index) { return index < ORX_TLS_WORDS ? tlsWords[index] : 0; }

void orxSetThreadLocal(uint32_t index, uint32_t value) {
    if (index < ORX_TLS_WORDS)
        tlsWords[index] = value;
}

}  // extern "C"
