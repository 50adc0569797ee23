// The binder: each entry point jumps through its slot of the target table; an empty slot
// leads to the first-call path, which resolves the name, fills the slot and passes the call
// on with the caller's arguments untouched (the resolved address travels in a register).
#include "vmbinder.h"

#include "orx.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#ifdef VEXA_DEBUG
#define VM_LIBRARY "JVM_g.dll"
#define VM_JAVA_LIBRARY "java_g.dll"
#else
#define VM_LIBRARY "JVM.dll"
#define VM_JAVA_LIBRARY "java.dll"
#endif

extern "C" {
__attribute__((visibility("hidden"))) void* vmBinder_targets[VM_ENTRY_COUNT + 1];
__attribute__((visibility("hidden"))) void* vmBinder_firstCall(int n);
}

// The entry points, and the dispatch they share. At the dispatch the stack is the caller's
// (return address on top), so the jump to the target hands it the caller's arguments.
#define VM_ENTRY(n, name)                                          \
    ".globl vmEntry_" #name "\n"                                   \
    ".hidden vmEntry_" #name "\n"                                  \
    ".type vmEntry_" #name ",@function\n"                          \
    "vmEntry_" #name ":\n"                                         \
    "    movl $" #n ", %ecx\n"                                     \
    "    jmp vmBinder_dispatch\n"
asm(".text\n"
    ".p2align 4\n"
    "vmBinder_dispatch:\n"
    "    call 1f\n"
    "1:  popl %edx\n"
    "    addl $_GLOBAL_OFFSET_TABLE_+(.-1b), %edx\n"
    "    movl vmBinder_targets@GOTOFF(%edx,%ecx,4), %eax\n"
    "    testl %eax, %eax\n"
    "    jz 2f\n"
    "    jmp *%eax\n"
    "2:  subl $8, %esp\n"
    "    pushl %ecx\n"
    "    call vmBinder_firstCall\n"
    "    addl $12, %esp\n"
    "    jmp *%eax\n"
#include "vmnames.def"
);
#undef VM_ENTRY

namespace {

#define VM_ENTRY(n, name) #name,
const char* const kNames[VM_ENTRY_COUNT + 1] = {
    "",
#include "vmnames.def"
};
#undef VM_ENTRY

// Found once and kept; the handle is set once loading succeeds.
std::mutex binderLock;
char* libraryPath;
OrxHModule libraryHandle;

// Answers every call that could not be bound.
extern "C" int vmBinder_notFound() {
    fputs("Function not found\n", stderr);
    return 0;
}

// A file the module loader would load for this name (its suffix and prefix rules apply).
bool exists(const std::string& path) {
    char buf[4096];
    return orxResolveModuleFile(path.c_str(), buf, sizeof buf) > 0;
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Removes the last component ("/name" or "\name"); false when it has no separator before it.
bool dropComponent(std::string& path) {
    size_t i = path.find_last_of("/\\");
    if (i == std::string::npos)
        return false;
    path.erase(i);
    return true;
}

bool lastComponentIs(const std::string& path, const char* name) {
    size_t i = path.find_last_of("/\\");
    if (i == std::string::npos)
        return false;
    return strcasecmp(path.c_str() + i + 1, name) == 0;
}

const char* publishJavaHome(const std::string& home) {
    if (setenv("JAVA_HOME", home.c_str(), 1) != 0)
        return nullptr;
    return getenv("JAVA_HOME");
}

// The Java home from the library's own place: .../jre/bin[/classic]/<this library>.
const char* javaHomeFromOwnModule() {
    OrxHModule h;
    uint32_t object, offset;
    char buf[4096];
    if (OrxQueryModFromEIP(&h, &object, sizeof buf, buf, &offset,
                           reinterpret_cast<uintptr_t>(&vmBinder_findJavaHome)) != ORX_NO_ERROR)
        return nullptr;
    std::string path = buf;
    if (!dropComponent(path))
        return nullptr;
    if (lastComponentIs(path, "classic") && !dropComponent(path))
        return nullptr;
    if (!lastComponentIs(path, "bin") || !dropComponent(path))
        return nullptr;
    if (lastComponentIs(path, "jre") && !dropComponent(path))
        return nullptr;
    path += "/jre/bin/" VM_JAVA_LIBRARY;
    if (!exists(path))
        return nullptr;
    dropComponent(path);
    dropComponent(path);
    return publishJavaHome(path);
}

bool resolve(int n, void** address) {
    std::lock_guard<std::mutex> guard(binderLock);
    if (!libraryPath) {
        const char* given = getenv("JVMDLL");
        libraryPath = given ? strdup(given) : vmBinder_findLibrary(VM_LIBRARY);
        if (!libraryPath)
            return false;
    }
    if (!libraryHandle) {
        char failed[1024] = "";
        OrxHModule h;
        OrxRc rc = OrxLoadModule(failed, sizeof failed, libraryPath, &h);
        if (rc != ORX_NO_ERROR) {
            fprintf(stderr, "Could not load dll %s, rc=%d, err %s\n", libraryPath, (int)rc, failed);
            return false;
        }
        rc = OrxQueryModuleHandle(libraryPath, &h);
        if (rc != ORX_NO_ERROR) {
            fprintf(stderr, "Could not find %s, rc=%d\n", libraryPath, (int)rc);
            return false;
        }
        libraryHandle = h;
    }
    if (OrxQueryProcAddr(libraryHandle, 0, kNames[n], address) != ORX_NO_ERROR || !*address) {
        fprintf(stderr, "%s: Could not find function %s\n", VM_LIBRARY, kNames[n]);
        return false;
    }
    return true;
}

}  // namespace

const char* vmBinder_name(int n) { return n >= 1 && n <= VM_ENTRY_COUNT ? kNames[n] : nullptr; }

void* vmBinder_resolveEntry(int n) {
    void* address = nullptr;
    if (n < 1 || n > VM_ENTRY_COUNT || !resolve(n, &address))
        return reinterpret_cast<void*>(vmBinder_notFound);
    return address;
}

void* vmBinder_firstCall(int n) {
    void* address = nullptr;
    if (n < 1 || n > VM_ENTRY_COUNT || !resolve(n, &address))
        return reinterpret_cast<void*>(vmBinder_notFound);
    __atomic_store_n(&vmBinder_targets[n], address, __ATOMIC_RELEASE);
    return address;
}

char* vmBinder_findLibrary(const char* fileName) {
    const char* home = getenv("JAVA_HOME");
    if (!home)
        home = vmBinder_findJavaHome();
    if (home) {
        for (const char* dir : {"/bin/", "/bin/classic/"}) {
            std::string path = std::string(home) + dir + fileName;
            if (exists(path))
                return strdup(path.c_str());
        }
    }
    fprintf(stderr, "Could not find file %s\n", fileName);
    return nullptr;
}

const char* vmBinder_findJavaHome() {
    const char* pathVar = getenv("PATH");
    std::string dirs = pathVar ? pathVar : "";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find_first_of(";:", start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        start = end + 1;
        while (dir.size() > 1 && isSeparator(dir.back()))
            dir.pop_back();
        if (dir.empty() || !exists(dir + "/" VM_JAVA_LIBRARY))
            continue;
        std::string home = dir;
        dropComponent(home);
        if (home.empty())
            home = dir;
        return publishJavaHome(home);
    }
    return javaHomeFromOwnModule();
}
