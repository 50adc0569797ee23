// The porting-layer loader's face to the virtual machine: its exports, the extension table it
// fills and the processor record it describes.
#pragma once

#include "sys_api.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { VORN_SLOTS = 46, VORN_TRACE_POINTS = 75 };

// The extension table: the caller's and the loader's own copy, 51 words.
typedef struct VornExtension {
    char magic[4];        // "VORN"
    uint32_t size;        // 204
    uint32_t version;     // 1
    uint32_t word3;       // 6
    uint32_t word4;       // 2
    void* slots[VORN_SLOTS];
} VornExtension;

// The processor record, 15 words.
typedef struct VornProcessorInfo {
    char magic[4];        // "PINF"
    uint32_t size;        // 60
    uint32_t words2to6[5];   // 1, 0, 1, 0, 32
    uint32_t processors;
    char entryMagic[4];   // "PIN "
    uint32_t entrySize;   // 24
    uint32_t entryWords[2];  // 1, 0
    uint32_t type;        // processor type code
    uint32_t timeStamp;   // 2 with a time-stamp counter, else 0
    uint32_t pageSize;
} VornProcessorInfo;

// The loader's registration with the trace engine (the form of the porting layer's).
typedef struct VornTraceDescriptor {
    const char* moduleName;   // "VORN"
    void** traceInterface;
    uint32_t moduleKey;
    uint32_t reserved;
    uint32_t pointCount;      // 75
    uint8_t active[VORN_TRACE_POINTS];
} VornTraceDescriptor;

int32_t xhLoadTiravo(GetInterfaceFn* getInterface, void* callbacks);
int32_t xhInit(GetInterfaceFn getInterface, VornExtension* table);
void xhInitDg(void** traceInterface, VornTraceDescriptor** own, TiravoTraceDescriptor** layer);
int32_t xhTerm(void);

#ifdef __cplusplus
}
#endif
#ifdef __cplusplus
static_assert(sizeof(VornExtension) == 204, "extension table layout");
static_assert(sizeof(VornProcessorInfo) == 60, "processor record layout");
#endif
