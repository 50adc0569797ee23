// Orthex kernel services over Linux: the calls the system makes of its host kernel.
//
// Every call returns a host return code (ORX_NO_ERROR = 0 on success) unless noted.
// Module handles are small integers (1..0xFFFF); handle 1 is the program itself.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ORX_API __attribute__((visibility("default")))

typedef uint32_t OrxRc;
typedef uint32_t OrxHModule;

// Host return codes used by the services below.
enum {
    ORX_NO_ERROR = 0,
    ORX_ERROR_FILE_NOT_FOUND = 2,
    ORX_ERROR_INVALID_HANDLE = 6,
    ORX_ERROR_NOT_ENOUGH_MEMORY = 8,
    ORX_ERROR_INVALID_ACCESS = 12,
    ORX_ERROR_INVALID_PARAMETER = 87,
    ORX_ERROR_NOT_FROZEN = 90,
    ORX_ERROR_INTERRUPT = 95,
    ORX_ERROR_BUFFER_OVERFLOW = 111,
    ORX_ERROR_SEM_TIMEOUT = 121,
    ORX_ERROR_INVALID_NAME = 123,
    ORX_ERROR_PROC_NOT_FOUND = 127,
    ORX_ERROR_INVALID_ORDINAL = 182,
    ORX_ERROR_BAD_EXE_FORMAT = 193,
    ORX_ERROR_DUPLICATE_NAME = 285,
    ORX_ERROR_INVALID_ADDRESS = 487,
    ORX_ERROR_TIMEOUT = 640,
};

// ---------------------------------------------------------------------------------------
// Modules.
//
// A module name without '/' or '\' is searched: for NAME (a ".DLL" suffix is dropped) the
// files lib<NAME>.so and <NAME>.so (case ignored, as host module names are), in
// each directory of ORX_LIBPATH (':' or ';' separated), then the program's directory and
// its ../lib, then the dynamic linker's own search (LD_LIBRARY_PATH). A name with a path
// ('\' taken as '/') is tried as given, then as <dir>/lib<base>.so and <dir>/<base>.so
// with a ".DLL" suffix dropped (case ignored).
//
// Ordinals: a module exports the table OrxOrdinalTable (ORX_ORDINALS below) mapping ordinal
// numbers to the names of its exported procedures; lookup by ordinal goes through it.
// Only the module's own exports are found (not those of the libraries it depends on).

typedef struct OrxOrdinalEntry {
    uint32_t ordinal;      // 1..65535; 0 ends the table
    const char* name;      // exported symbol name
} OrxOrdinalEntry;

// In one source file of a module:
//   ORX_ORDINALS({146, "Lan32WkstaGetInfo"}, {136, "Lan32UserGetInfo"});
#define ORX_ORDINALS(...)                                                              \
    extern "C" __attribute__((visibility("default"), used))                           \
    const OrxOrdinalEntry OrxOrdinalTable[] = {__VA_ARGS__, {0, 0}}

// Loads a module by name or path. On failure the name of the module that could not be
// loaded (the module itself or a library it needs) is copied into failName (truncated,
// always terminated when failLen > 0). Loading a module again gives the same handle and
// adds a use.
ORX_API OrxRc OrxLoadModule(char* failName, uint32_t failLen, const char* name, OrxHModule* hmod);
// Drops one use of a module; the last use unloads it.
ORX_API OrxRc OrxFreeModule(OrxHModule hmod);
// Procedure address by name (when name is not null; the ordinal is then ignored) or by
// ordinal (name null).
ORX_API OrxRc OrxQueryProcAddr(OrxHModule hmod, uint32_t ordinal, const char* name, void** addr);
// Full path of a module (handle 1: the program).
ORX_API OrxRc OrxQueryModuleName(OrxHModule hmod, uint32_t len, char* buf);
// Handle of an already loaded module, without loading it.
ORX_API OrxRc OrxQueryModuleHandle(const char* name, OrxHModule* hmod);
// Module containing a code address: handle, object number (always 0), its path and the
// offset of the address in the module.
ORX_API OrxRc OrxQueryModFromEIP(OrxHModule* hmod, uint32_t* objNum, uint32_t len, char* buf,
                                 uint32_t* offset, uintptr_t eip);

// Resolves a module name to the file that OrxLoadModule would load, or "" when none is
// found (exposed for tests and diagnostics). Returns the length written.
ORX_API uint32_t orxResolveModuleFile(const char* name, char* buf, uint32_t len);

#ifdef __cplusplus
}
#endif
