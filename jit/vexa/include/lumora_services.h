// Services of the Java virtual machine as the compiler reaches them. Start-up copies them out
// of the link vector into these globals; until then they are null (a program embedding parts
// of the compiler without a virtual machine fills them itself).
#pragma once

#include "jit_types.h"

// The virtual machine's general heap; null means no memory.
extern void *(*lumora_malloc)(size_t size);
extern void (*lumora_free)(void *p);
