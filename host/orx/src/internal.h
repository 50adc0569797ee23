// Shared between the kernel services' own modules.
#pragma once

#include "orx.h"

// Unmaps a named shared memory block by its base; false when base is no such block.
bool orxFreeSharedBlock(void* base, OrxRc* rc);
