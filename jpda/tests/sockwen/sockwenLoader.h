// Loads a Sockwen library the way the debugger agent does: by file, through JDWP_OnLoad,
// with memory callbacks that count what the transport allocates and frees.
#pragma once

#include "socketTransport.h"

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <stdexcept>
#include <string>

struct AgentMemory {
    static inline std::atomic<int> allocations{0};
    static inline std::atomic<int> frees{0};
    static inline std::atomic<int64_t> largestRequest{0};
    static inline std::atomic<bool> failAllocations{false};

    static void* alloc(int32_t size)
    {
        // Sizes are unsigned to the transport: record what a negative value would mean.
        if (int64_t(uint32_t(size)) > largestRequest)
            largestRequest = uint32_t(size);
        if (failAllocations)
            return nullptr;
        void* p = malloc(size > 0 ? size : 1);
        if (p)
            ++allocations;
        return p;
    }
    static void release(void* p)
    {
        if (p)
            ++frees;
        ::free(p);
    }
    static int outstanding() { return allocations - frees; }
};

// The agent's callback record: the transport uses the first two entries only.
struct AgentCallbackRecord {
    SockwenCallbacks memory{AgentMemory::alloc, AgentMemory::release};
    void* agentPrivate[2]{nullptr, nullptr};
};

inline SockwenTable* loadSockwen(const std::string& path, AgentCallbackRecord* callbacks)
{
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        throw std::runtime_error(std::string("cannot load ") + path + ": " + dlerror());
    auto onLoad = reinterpret_cast<SockwenOnLoadFn>(dlsym(lib, "JDWP_OnLoad"));
    if (!onLoad)
        throw std::runtime_error(path + " has no JDWP_OnLoad");
    SockwenTable* table = nullptr;
    static int fakeVm;
    if (onLoad(reinterpret_cast<JavaVM*>(&fakeVm), &table, &callbacks->memory) != 0 || !table)
        throw std::runtime_error("JDWP_OnLoad failed");
    return table;
}
