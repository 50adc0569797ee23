// Basic types and result codes shared by every part of the compiler.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int bool_t;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define JIT_SUCCESS_RETURN 0
#define JIT_FAIL_RETURN 1

// The compiler is laid out for a 32-bit process: records shared with generated code
// and with the virtual machine assume 4-byte pointers.
static_assert(sizeof(void *) == 4, "Lumora is built for a 32-bit process");
