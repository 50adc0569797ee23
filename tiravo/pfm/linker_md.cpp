// Libraries: library and function names, loading, unloading and lookup, the registry of
// old-style libraries and the return-value wrappers made for their native methods.
#include "tiravo_md.h"

#include <stdlib.h>
#include <string.h>

static const char kModule[] = "tiravo/pfm/linker_md";

// ---- registry ---------------------------------------------------------------------------

struct WrapperNode {
    WrapperNode* next;
    uint8_t* code;
};
static_assert(sizeof(WrapperNode) == 8);

struct LibraryRecord {
    LibraryRecord* next;
    int32_t kind;            // 1: old-style library
    OrxHModule module;
    WrapperNode* wrappers;
};

struct FoundEntry {
    OrxHModule module;
    void* entry;
    FoundEntry* next;
};

static LibraryRecord* registry;
static FoundEntry* foundEntries;
static mutex_t libraryLock;

// The values stored into *env before and after each wrapped call.
static volatile uint32_t retWrapperBefore;
static volatile uint32_t retWrapperAfter;

// ---- wrapper templates (IA-32) ----------------------------------------------------------
//
// Normal (63 bytes): the callee's 32-bit result is returned as it is.
//   0  push ebp / mov ebp,esp / push ebx / push esi / push edi
//   6  mov ecx, N                      ; N at byte 7
//  11  sub esp,ecx / lea esi,[ebp+8] / mov edi,esp / shr ecx,2 / cld / rep movsd
//  24  mov edx,[ebp+8] / mov eax,[before] / mov [edx],eax
//  34  nop (4)
//  38  call entry                      ; displacement at byte 39
//  43  mov ecx,[ebp+8] / mov edx,[after] / mov [ecx],edx
//  54  lea esp,[ebp-12] / pop edi / pop esi / pop ebx / pop ebp / ret / nop
//
// 64-bit result (74 bytes): the callee gets the address of an 8-byte result area as its
// first argument; the wrapper returns that result in edx:eax.
//   0  push ebp / mov ebp,esp / push ebx / push esi / push edi
//   6  mov ecx, N                      ; N at byte 7
//  11  sub esp,8 / mov ebx,esp
//  16  sub esp,ecx / lea esi,[ebp+8] / mov edi,esp / shr ecx,2 / cld / rep movsd
//  29  mov edx,[ebp+8] / mov eax,[before] / mov [edx],eax
//  39  push ebx
//  40  nop (4)
//  44  call entry                      ; displacement at byte 45
//  49  pop ecx
//  50  mov ecx,[ebp+8] / mov eax,[after] / mov [ecx],eax
//  60  mov eax,[ebx] / mov edx,[ebx+4]
//  65  lea esp,[ebp-12] / pop edi / pop esi / pop ebx / pop ebp / ret / nop

enum {
    kNormalSize = 63,
    kNormalCountField = 7,
    kNormalCallField = 39,
    kLongSize = 74,
    kLongCountField = 7,
    kLongCallField = 45,
};

static uint8_t normalTemplate[kNormalSize];
static uint8_t longTemplate[kLongSize];

static void put32(uint8_t* at, uint32_t v) { memcpy(at, &v, 4); }

static void buildTemplates() {
    uint32_t before = (uint32_t)(uintptr_t)&retWrapperBefore;
    uint32_t after = (uint32_t)(uintptr_t)&retWrapperAfter;
    uint8_t* p = normalTemplate;
    const uint8_t normal[kNormalSize] = {
        0x55, 0x89, 0xE5, 0x53, 0x56, 0x57,          // 0
        0xB9, 0, 0, 0, 0,                            // 6  mov ecx, N
        0x29, 0xCC,                                  // 11 sub esp, ecx
        0x8D, 0x75, 0x08,                            // 13 lea esi, [ebp+8]
        0x89, 0xE7,                                  // 16 mov edi, esp
        0xC1, 0xE9, 0x02,                            // 18 shr ecx, 2
        0xFC,                                        // 21 cld
        0xF3, 0xA5,                                  // 22 rep movsd
        0x8B, 0x55, 0x08,                            // 24 mov edx, [ebp+8]
        0xA1, 0, 0, 0, 0,                            // 27 mov eax, [before]
        0x89, 0x02,                                  // 32 mov [edx], eax
        0x0F, 0x1F, 0x40, 0x00,                      // 34 nop
        0xE8, 0, 0, 0, 0,                            // 38 call entry
        0x8B, 0x4D, 0x08,                            // 43 mov ecx, [ebp+8]
        0x8B, 0x15, 0, 0, 0, 0,                      // 46 mov edx, [after]
        0x89, 0x11,                                  // 52 mov [ecx], edx
        0x8D, 0x65, 0xF4,                            // 54 lea esp, [ebp-12]
        0x5F, 0x5E, 0x5B, 0x5D, 0xC3,                // 57 pop edi/esi/ebx/ebp, ret
        0x90,                                        // 62
    };
    memcpy(p, normal, sizeof normal);
    put32(p + 28, before);
    put32(p + 48, after);

    p = longTemplate;
    const uint8_t longer[kLongSize] = {
        0x55, 0x89, 0xE5, 0x53, 0x56, 0x57,          // 0
        0xB9, 0, 0, 0, 0,                            // 6  mov ecx, N
        0x83, 0xEC, 0x08,                            // 11 sub esp, 8
        0x89, 0xE3,                                  // 14 mov ebx, esp
        0x29, 0xCC,                                  // 16 sub esp, ecx
        0x8D, 0x75, 0x08,                            // 18 lea esi, [ebp+8]
        0x89, 0xE7,                                  // 21 mov edi, esp
        0xC1, 0xE9, 0x02,                            // 23 shr ecx, 2
        0xFC,                                        // 26 cld
        0xF3, 0xA5,                                  // 27 rep movsd
        0x8B, 0x55, 0x08,                            // 29 mov edx, [ebp+8]
        0xA1, 0, 0, 0, 0,                            // 32 mov eax, [before]
        0x89, 0x02,                                  // 37 mov [edx], eax
        0x53,                                        // 39 push ebx
        0x0F, 0x1F, 0x40, 0x00,                      // 40 nop
        0xE8, 0, 0, 0, 0,                            // 44 call entry
        0x59,                                        // 49 pop ecx
        0x8B, 0x4D, 0x08,                            // 50 mov ecx, [ebp+8]
        0xA1, 0, 0, 0, 0,                            // 53 mov eax, [after]
        0x89, 0x01,                                  // 58 mov [ecx], eax
        0x8B, 0x03,                                  // 60 mov eax, [ebx]
        0x8B, 0x53, 0x04,                            // 62 mov edx, [ebx+4]
        0x8D, 0x65, 0xF4,                            // 65 lea esp, [ebp-12]
        0x5F, 0x5E, 0x5B, 0x5D, 0xC3,                // 68 pop edi/esi/ebx/ebp, ret
        0x90,                                        // 73
    };
    memcpy(p, longer, sizeof longer);
    put32(p + 33, before);
    put32(p + 54, after);
}

// Wrapper code lives in executable memory: blocks of 80 bytes carved from committed
// 64 KB host allocations, recycled through a free list (under the library lock).
enum { kCodeBlock = 80, kArenaSize = 0x10000 };
static uint8_t* codeFree;
static uint8_t* arenaNext;
static uint8_t* arenaEnd;

static uint8_t* codeAlloc(OrxRc* rc) {
    if (codeFree) {
        uint8_t* b = codeFree;
        memcpy(&codeFree, b, sizeof codeFree);
        return b;
    }
    if (arenaNext == arenaEnd) {
        void* base = nullptr;
        *rc = OrxAllocMem(&base, kArenaSize, ORX_PAG_COMMIT | ORX_PAG_READ | ORX_PAG_WRITE | ORX_PAG_EXECUTE);
        if (*rc != ORX_NO_ERROR)
            return nullptr;
        arenaNext = (uint8_t*)base;
        arenaEnd = arenaNext + kArenaSize;
    }
    uint8_t* b = arenaNext;
    arenaNext += kCodeBlock;
    return b;
}

static void codeFreeBlock(uint8_t* b) {
    memset(b, 0xCC, kCodeBlock);
    memcpy(b, &codeFree, sizeof codeFree);
    codeFree = b;
}

// Argument bytes of a native method from its terse signature: the environment and the
// object or class, then 8 for each 64-bit parameter (kinds 2 and 3), else 4.
static uint32_t argumentBytes(const uint8_t* sig, uint8_t* resultKind) {
    uint32_t n = 8;
    const uint8_t* p = sig;
    for (; *p != 11 && *p != 0; p++)
        n += (*p == 2 || *p == 3) ? 8 : 4;
    *resultKind = *p == 11 ? p[1] : 0;
    return n;
}

// Makes a wrapper for entry and records it on the library record (caller holds the lock).
static void* makeWrapper(LibraryRecord* rec, void* entry, const uint8_t* sig) {
    uint8_t resultKind;
    uint32_t n = argumentBytes(sig, &resultKind);
    bool isLong = resultKind == 2;
    OrxRc rc = ORX_ERROR_NOT_ENOUGH_MEMORY;
    uint8_t* block = codeAlloc(&rc);
    WrapperNode* node = (WrapperNode*)malloc(sizeof(WrapperNode));
    if (!block || !node) {
        tiravoHostError(ORX_ERROR_NOT_ENOUGH_MEMORY);
        if (isLong)
            TRACE_FAIL("Tiravo> allocLongLongRetWrapper failed (pfn = 0x%08lX, Orthex RC = %d)\n",
                       (unsigned long)(uintptr_t)entry, 8);
        else
            TRACE_FAIL("Tiravo> allocNormalRetWrapper failed (pfn = 0x%08lX, Orthex RC = %d)\n",
                       (unsigned long)(uintptr_t)entry, 8);
        if (block)
            codeFreeBlock(block);
        free(node);
        return nullptr;
    }
    const uint8_t* tmpl = isLong ? longTemplate : normalTemplate;
    uint32_t size = isLong ? kLongSize : kNormalSize;
    uint32_t countField = isLong ? kLongCountField : kNormalCountField;
    uint32_t callField = isLong ? kLongCallField : kNormalCallField;
    memcpy(block, tmpl, size);
    put32(block + countField, n);
    put32(block + callField, (uint32_t)((uintptr_t)entry - ((uintptr_t)block + callField + 4)));
    node->code = block;
    node->next = rec->wrappers;
    rec->wrappers = node;
    return block;
}

static LibraryRecord* findRecord(OrxHModule module, int32_t kind) {
    for (LibraryRecord* r = registry; r; r = r->next)
        if (r->module == module && r->kind == kind)
            return r;
    return nullptr;
}

// Unlinks and frees the record of (module, kind) with its wrappers, and the module's
// found entries (caller holds the lock).
static int releaseRecords(OrxHModule module, int32_t kind) {
    LibraryRecord** link = &registry;
    while (*link && !((*link)->module == module && (*link)->kind == kind))
        link = &(*link)->next;
    TIRAVO_ASSERT(*link != nullptr);
    if (LibraryRecord* rec = *link) {
        *link = rec->next;
        for (WrapperNode* w = rec->wrappers; w;) {
            WrapperNode* next = w->next;
            codeFreeBlock(w->code);
            free(w);
            w = next;
        }
        free(rec);
    }
    for (FoundEntry** f = &foundEntries; *f;) {
        if ((*f)->module == module) {
            FoundEntry* dead = *f;
            *f = dead->next;
            free(dead);
        } else {
            f = &(*f)->next;
        }
    }
    return 1;
}

// ---- Library table ----------------------------------------------------------------------

static void sysBuildLibName(char* buf, uint32_t len, const char* dir, const char* name) {
    TRACE_IN("Tiravo> sysBuildLibName( 0x%x, %d, \"%s\", \"%s\")\n", PTR(buf), (int)len,
             dir ? dir : "(null)", name);
    TIRAVO_TP(45, K4, buf, len, dir, name);
    TIRAVO_ASSERT(len >= 1);
    TIRAVO_ASSERT(tiravoAccessible(buf, len, 1));
    TIRAVO_ASSERT(!dir || tiravoAccessible(dir, 1, 0));
    TIRAVO_ASSERT(tiravoAccessible(name, 1, 0));
    TIRAVO_ASSERT(name && *name);
    if (strcmp(name, "fontmanager") == 0)
        name = "font";
    else if (strcmp(name, "ioser12") == 0)
        name = "iosr12";
    bool noDir = !dir || !*dir;
    uint32_t d = noDir ? 0 : (uint32_t)strlen(dir);
    uint32_t needed = d + (uint32_t)strlen(name) + 2 + (noDir ? 1 : 6);
    if (len < needed) {
        if (len)
            buf[0] = 0;
        TRACE_FAIL("Tiravo> sysBuildLibName failed (buffer overflow with buflen = %d, path = \"%s\", library = \"%s\")\n",
                   (int)len, dir ? dir : "(null)", name);
        TIRAVO_TP(47, K1, needed);
        return;
    }
    if (noDir)
        snprintf(buf, len, "%s%s", name, "_g");
    else if (dir[d - 1] == ':' || dir[d - 1] == '\\')
        snprintf(buf, len, "%s%s%s.dll", dir, name, "_g");
    else
        snprintf(buf, len, "%s\\%s%s.dll", dir, name, "_g");
    TRACE_OUT("Tiravo> sysBuildLibName returned (buffer = \"%s\")\n", buf);
    TIRAVO_TP(46, KNONE);
}

static int32_t sysBuildFunName(char* name, int32_t len, int32_t words, int32_t encoding) {
    TRACE_IN("Tiravo> sysBuildFunName( \"%s\", %d, %d, %d )\n", name, (int)len, (int)words, (int)encoding);
    TIRAVO_TP(42, K4, name, len, words, encoding);
    TIRAVO_ASSERT(len > 0);
    TIRAVO_ASSERT(tiravoAccessible(name, 1, 0));
    TIRAVO_ASSERT(name && *name);
    TIRAVO_ASSERT((int32_t)strlen(name) < len);
    int32_t result = 1;
    size_t k = strlen(name);
    if (encoding == 1) {
        char suffix[16];
        snprintf(suffix, sizeof suffix, "@%d", words * 4);
        // The decorated name must also fit the buffer with its terminator.
        if ((int64_t)k < (int64_t)len - 7 && (int64_t)(k + 1 + strlen(suffix)) < (int64_t)len) {
            memmove(name + 1, name, k);
            name[0] = '_';
            strcpy(name + 1 + k, suffix);
        }
    } else if (encoding == 2 && k >= 256) {
        // The first "__" not followed by a decimal digit.
        size_t p = 0;
        bool found = false;
        for (size_t i = 0; i + 1 < k; i++) {
            if (name[i] == '_' && name[i + 1] == '_') {
                if (name[i + 2] >= '0' && name[i + 2] <= '9') {
                    i++;
                    continue;
                }
                p = i + 2;
                found = true;
                break;
            }
        }
        if (!found || p + 10 > 255) {
            TRACE_FAIL("Tiravo> sysBuildFunName failed (unable to truncate \"%s\")\n", name);
            TIRAVO_TP(44, KNONE);
            return 0;
        }
        uint32_t h = 0;
        for (size_t i = p; i < k; i++)
            h = h * 31 + (uint8_t)name[i];
        snprintf(name + p, 11, "_9%.8X", h);
        TIRAVO_ASSERT(strlen(name) <= 255);
    }
    TRACE_OUT("Tiravo> sysBuildFunName returned %d (name = \"%s\")\n", (int)result, name);
    TIRAVO_TP(43, K1, result);
    return result;
}

static void resetFloatControl() {
    uint16_t cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    cw = (uint16_t)((cw & 0xF0C0) | 0x23F);
    __asm__ volatile("fldcw %0" : : "m"(cw));
}

static OrxHModule sysLoadLibrary(const char* path, char* msg, int32_t len) {
    TRACE_IN("Tiravo> sysLoadLibrary( \"%s\", 0x%x, %d )\n", path, PTR(msg), (int)len);
    TIRAVO_TP(50, K3, path, msg, len);
    TIRAVO_ASSERT(tiravoAccessible(path, 1, 0));
    TIRAVO_ASSERT(path && *path);
    TIRAVO_ASSERT(len >= 1);
    TIRAVO_ASSERT(tiravoAccessible(msg, 1, 0));
    char failName[261];
    OrxHModule h = 0;
    OrxRc rc = OrxLoadModule(failName, sizeof failName, path, &h);
    resetFloatControl();
    const char* reason = failName;
    if (rc == ORX_NO_ERROR) {
        void* marker = nullptr;
        if (OrxQueryProcAddr(h, 0, "__VARDEN_CLASS_LIBRARY", &marker) != ORX_NO_ERROR) {
            mutexLock(&libraryLock);
            if (!findRecord(h, 1)) {
                auto* rec = (LibraryRecord*)malloc(sizeof(LibraryRecord));
                if (rec) {
                    *rec = {registry, 1, h, nullptr};
                    registry = rec;
                } else {
                    rc = ORX_ERROR_NOT_ENOUGH_MEMORY;
                    reason = "out of memory for 1.1 DLL";
                }
            }
            mutexUnlock(&libraryLock);
        }
    }
    if (rc == ORX_NO_ERROR) {
        TRACE_OUT("Tiravo> sysLoadLibrary returned 0x%x\n", (unsigned)h);
        TIRAVO_TP(51, K1, h);
        return h;
    }
    tiravoHostError(rc);
    char full[1024];
    snprintf(full, sizeof full, "Unable to load %s.DLL (Orthex RC = %d reason = '%s')", path, (int)rc, reason);
    if (msg && len > 0) {
        size_t n = strlen(full);
        if (n >= (size_t)len)
            n = (size_t)len - 1;
        memcpy(msg, full, n);
        msg[n] = 0;
    }
    TRACE_FAIL("Tiravo> sysLoadLibrary failed (errmsg = \"%s\")\n", full);
    TIRAVO_TP(52, KT, full);
    return 0;
}

static void sysUnloadLibrary(OrxHModule h) {
    TRACE_IN("Tiravo> sysUnloadLibrary( 0x%x )\n", (unsigned)h);
    TIRAVO_TP(53, K1, h);
    TIRAVO_ASSERT(h != 0);
    TIRAVO_ASSERT(h <= 0xFFFF);
    OrxFreeModule(h);
    mutexLock(&libraryLock);
    if (findRecord(h, 1))
        releaseRecords(h, 1);
    mutexUnlock(&libraryLock);
    TRACE_OUT("Tiravo> sysUnloadLibrary returned\n");
    TIRAVO_TP(54, KNONE);
}

static void* sysFindLibraryEntry(OrxHModule h, const char* name) {
    TRACE_IN("Tiravo> sysFindLibraryEntry( 0x%x, \"%s\")\n", (unsigned)h, name);
    TIRAVO_TP(48, K2, h, name);
    TIRAVO_ASSERT(h != 0);
    TIRAVO_ASSERT(h <= 0xFFFF);
    TIRAVO_ASSERT(tiravoAccessible(name, 1, 0));
    TIRAVO_ASSERT(name && *name);
    void* entry = nullptr;
    OrxRc rc = OrxQueryProcAddr(h, 0, name, &entry);
    if (rc != ORX_NO_ERROR) {
        tiravoHostError(rc);
        TRACE_FAIL("Tiravo> sysFindLibraryEntry failed (name = \"%s\", Orthex RC = %d)\n", name, (int)rc);
        return nullptr;
    }
    mutexLock(&libraryLock);
    if (findRecord(h, 1)) {
        if (auto* node = (FoundEntry*)malloc(sizeof(FoundEntry))) {
            *node = {h, entry, foundEntries};
            foundEntries = node;
        }
    }
    mutexUnlock(&libraryLock);
    TRACE_OUT("Tiravo> sysFindLibraryEntry returned 0x%x\n", PTR(entry));
    TIRAVO_TP(49, K1, entry);
    return entry;
}

// ---- VORN interface entries -------------------------------------------------------------

extern "C" uint32_t sysSetRetWrapperValues(uint32_t before, uint32_t after) {
    retWrapperBefore = before;
    retWrapperAfter = after;
    return before;
}

extern "C" void* sysFindLibraryEntrySig(void* entry, const char* sig) {
    OrxHModule module = 0;
    bool found = false;
    void* result = entry;
    if (entry) {
        mutexLock(&libraryLock);
        for (FoundEntry** f = &foundEntries; *f; f = &(*f)->next) {
            if ((*f)->entry == entry) {
                FoundEntry* node = *f;
                *f = node->next;
                module = node->module;
                free(node);
                found = true;
                break;
            }
        }
        mutexUnlock(&libraryLock);
    }
    if (sig && found && module) {
        mutexLock(&libraryLock);
        if (LibraryRecord* rec = findRecord(module, 1))
            result = makeWrapper(rec, entry, (const uint8_t*)sig);
        mutexUnlock(&libraryLock);
    }
    TRACE_OUT("Tiravo> sysFindLibraryEntrySig returned 0x%x\n", PTR(result));
    return result;
}

extern "C" void* sysWrapLibraryEntry(OrxHModule module, void** record) {
    void* result = record[2];
    mutexLock(&libraryLock);
    if (LibraryRecord* rec = findRecord(module, 0))
        result = makeWrapper(rec, record[2], (const uint8_t*)record[1]);
    mutexUnlock(&libraryLock);
    return result;
}

extern "C" int32_t sysReleaseLibraryWrappers(OrxHModule module) {
    int32_t result = 0;
    mutexLock(&libraryLock);
    if (findRecord(module, 0))
        result = releaseRecords(module, 0);
    mutexUnlock(&libraryLock);
    return result;
}

void librarySetup(void) {
    buildTemplates();
    mutexInit(&libraryLock);
}

void* const tiravoLibraryTable[TIRAVO_LIBRARY_ENTRIES] = {
    (void*)sysBuildLibName, (void*)sysBuildFunName, (void*)sysLoadLibrary,
    (void*)sysUnloadLibrary, (void*)sysFindLibraryEntry,
};
