// The porting layer's face to the virtual machine: the entry, the callback vector the
// layer uses, and the shapes of the tables handed out by GetInterface.
#pragma once

#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

// The virtual machine's callback vector, as the layer uses it (six entries, in order).
typedef struct TiravoCallbacks {
    void (*print)(FILE* stream, const char* format, ...);
    void (*assertionReport)(const char* format, ...);   // format, source path, line
    void (*monitorRegister)(void* monitor, const char* name);
    void (*contendedEnter)(void* thread, void* monitor);
    void (*contendedEntered)(void* thread, void* monitor);
    void (*contendedExit)(void* thread, void* monitor);
} TiravoCallbacks;

typedef int32_t (*GetInterfaceFn)(void** table, const char* name, int32_t version);

// Keeps the callback vector, stores GetInterface into *getInterface, returns 0.
int32_t DLL_Initialize(GetInterfaceFn* getInterface, void* callbacks);

// Table sizes (entries, in the fixed order of the virtual machine).
enum {
    TIRAVO_MEMORY_ENTRIES = 11,
    TIRAVO_LIBRARY_ENTRIES = 5,
    TIRAVO_SYSTEM_ENTRIES = 11,
    TIRAVO_THREAD_ENTRIES = 50,
    TIRAVO_FILE_ENTRIES = 11,
    TIRAVO_SOCKET_ENTRIES = 12,
    TIRAVO_VORN_WORDS = 10,
};

// The trace-point descriptor: the layer's registration with the VM's trace engine.
enum { TIRAVO_TRACE_POINTS = 387 };
typedef struct TiravoTraceDescriptor {
    const char* moduleName;      // "Tiravo"
    void** traceInterface;       // the engine's functions; entry 5 (index 4) traces
    uint32_t moduleKey;
    uint32_t reserved;
    uint32_t pointCount;         // 387
    uint8_t active[TIRAVO_TRACE_POINTS];
} TiravoTraceDescriptor;

// The trace engine's trace function: (0, identifier, argument kinds or null, arguments...).
typedef void (*TiravoTraceFn)(void* env, uint32_t id, const char* kinds, ...);

#ifdef __cplusplus
}
#endif
