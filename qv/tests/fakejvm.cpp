// A stand-in virtual machine library for the binder and trace tests: the three functions the
// rasterizer calls, each counting its calls. FAKEJVM_NO_DG hides the trace engine.
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
int loads, finds;
struct Engine {
    void* registered = nullptr;
    uint32_t lastId = 0;
    uint32_t lastArg = 0;
    int traces = 0;
    uint32_t ids[64] = {};       // the first 64 calls: identifier, kinds and first word
    char kinds[64][24] = {};     // copies (the caller's string lives for the call only)
    bool hasKinds[64] = {};
    uint32_t args[64] = {};
} engine;

void registerDescriptor(void*, void* descriptor) { engine.registered = descriptor; }
void trace(void*, uint32_t id, const char* kinds, ...) {
    engine.traces++;
    engine.lastId = id;
    __builtin_va_list ap;
    __builtin_va_start(ap, kinds);
    engine.lastArg = kinds && *kinds ? __builtin_va_arg(ap, uint32_t) : 0;
    __builtin_va_end(ap);
    if (engine.traces <= 64) {
        engine.ids[engine.traces - 1] = id;
        engine.hasKinds[engine.traces - 1] = kinds != nullptr;
        if (kinds)
            strncpy(engine.kinds[engine.traces - 1], kinds, sizeof engine.kinds[0] - 1);
        engine.args[engine.traces - 1] = engine.lastArg;
    }
}
void nothing() {}
void* engineTable[8] = {(void*)registerDescriptor, (void*)nothing, (void*)nothing, (void*)nothing,
                        (void*)trace, (void*)nothing, (void*)nothing, (void*)nothing};
}  // namespace

extern "C" {
__attribute__((visibility("default"))) void** JVM_GetDGInterface() { return engineTable; }

__attribute__((visibility("default"))) void* JVM_LoadLibrary(const char* name) {
    loads++;
    return strcmp(name, "jvm_g.dll") == 0 ? (void*)&engine : nullptr;
}

__attribute__((visibility("default"))) void* JVM_FindLibraryEntry(void* handle, const char* name) {
    finds++;
    if (handle != &engine || strcmp(name, "JVM_GetDGInterface") != 0 || getenv("FAKEJVM_NO_DG"))
        return nullptr;
    return (void*)JVM_GetDGInterface;
}

// For the tests: the counts and what the engine saw.
__attribute__((visibility("default"))) int fakejvm_loads() { return loads; }
__attribute__((visibility("default"))) int fakejvm_traces(uint32_t* id, uint32_t* arg, void** registered) {
    *id = engine.lastId;
    *arg = engine.lastArg;
    *registered = engine.registered;
    return engine.traces;
}
// Call i (from 0) of the trace operation: its identifier, argument kinds and first word.
__attribute__((visibility("default"))) void fakejvm_trace_at(int i, uint32_t* id, const char** kinds, uint32_t* arg) {
    *id = engine.ids[i];
    *kinds = engine.hasKinds[i] ? engine.kinds[i] : nullptr;
    *arg = engine.args[i];
}
}
