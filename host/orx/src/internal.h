// Shared between the kernel services' own modules.
#pragma once

#include "orx.h"

// Unmaps a named shared memory block by its base; false when base is no such block.
bool orxFreeSharedBlock(void* base, OrxRc* rc);

// Device control on a file handle (the runtime's descriptor): the serial receive queue.
extern "C" OrxRc orxFileDevIOCtl(int32_t h, uint32_t category, uint32_t function, void* parm, uint32_t parmMax,
                                  uint32_t* parmLen, void* data, uint32_t dataMax, uint32_t* dataLen);
