// The binder to the virtual machine library's functions: an entry point per name, called
// exactly like the function; its first call finds, loads and looks up the library.
#pragma once

#include <cstdint>

enum { VM_ENTRY_COUNT = 150 };

extern "C" {
// The entry points this library calls (every name of vmnames.def has one).
void* vmEntry_JVM_LoadLibrary(const char* name);
void* vmEntry_JVM_FindLibraryEntry(void* handle, const char* name);
void* vmEntry_JVM_GetDGInterface();
}

// The name of entry number n (1..150), or NULL.
const char* vmBinder_name(int n);
// The address of the function of entry n, or of the fallback when it cannot be resolved.
void* vmBinder_resolveEntry(int n);
// The full path of the library file under the Java home, as a new string (free), or NULL.
char* vmBinder_findLibrary(const char* fileName);
// The Java home directory (JAVA_HOME after setting it), or NULL.
const char* vmBinder_findJavaHome();
