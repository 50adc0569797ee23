// The trace facility. The log is chosen once, at load: the standard error stream, the
// standard output, or a file opened for appending (so components of the process that open
// the same file add to it instead of truncating each other's lines).
#include "rastrace.h"

#include "orx.h"
#include "vmbinder.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

rasTraceData rasTrace;
traceDescriptor rasTraceDescriptor = {"Pathon", nullptr, 0x08400000, 0, RASTRACE_POINTS, {}};

#ifdef VEXA_DEBUG
#define TRACE_ENGINE_LIBRARY "jvm_g.dll"
#else
#define TRACE_ENGINE_LIBRARY "jvm.dll"
#endif

namespace {

const char* const kDefaultClasses = "Entry,Exit,Exception,Event,Mem,Perf,Debug";
constexpr size_t kLineSize = 512;

// Opens the log named by JAVA_RASLOGFILE; sets *failed when a named file cannot be opened.
FILE* openLog(const char** fileName, bool* failed) {
    const char* name = getenv("JAVA_RASLOGFILE");
    *fileName = name;
    *failed = false;
    if (!name || strcmp(name, "2") == 0)
        return stderr;
    if (strcmp(name, "1") == 0)
        return stdout;
    FILE* f = fopen(name, "a");
    if (f)
        return f;
    *failed = true;
    return stderr;
}

void bindTraceEngine() {
    void* vm = vmEntry_JVM_LoadLibrary(TRACE_ENGINE_LIBRARY);
    if (!vm)
        return;
    auto get = reinterpret_cast<void** (*)()>(vmEntry_JVM_FindLibraryEntry(vm, "JVM_GetDGInterface"));
    if (!get)
        return;
    void** engine = get();
    if (!engine)
        return;
    rasTraceDescriptor.traceInterface = engine;
    reinterpret_cast<void (*)(void*, traceDescriptor*)>(engine[0])(nullptr, &rasTraceDescriptor);
}

const char* fileLeaf(const char* path) {
    if (const char* p = strrchr(path, '\\'))
        return p + 1;
    if (const char* p = strrchr(path, '/'))
        return p + 1;
    return path;
}

void vprint(rasTraceRecord* r, va_list args) {
    if (strcmp(r->classWord, "Entry") == 0)
        r->depth++;
    // Lines longer than the buffer are cut.
    char line[kLineSize];
    int n = snprintf(line, sizeof line, "%011d ", static_cast<int>(clock()));
    for (int i = 0; i < r->depth && n < (int)sizeof line - 1; i++)
        line[n++] = ' ', line[n] = 0;
    if (n < (int)sizeof line)
        n += snprintf(line + n, sizeof line - n, "<TID=%d, %s (%d), %s> [%s]   ", (int)r->threadId,
                      fileLeaf(r->sourceFile), r->line, r->pointName, r->classWord);
    if (n < (int)sizeof line)
        vsnprintf(line + n, sizeof line - n, r->format, args);
    fprintf(rasTrace.log, "%s\n", line);
    fflush(rasTrace.log);
    if (strcmp(r->classWord, "Exit") == 0 || strcmp(r->classWord, "Exception") == 0)
        r->depth--;
}

}  // namespace

void rasTrace_init(const char* name) {
    const char* wanted = getenv("JAVA_RASTRACE");
    if (wanted && strstr(wanted, name))
        rasTrace.enabled = 1;
    if (!rasTrace.log && rasTrace.enabled) {
        const char* groups = getenv("JAVA_RASGROUPS");
        rasTrace.groups = !groups || strcmp(groups, "all") == 0 ? nullptr : groups;
        const char* classes = getenv("JAVA_RASCLASSES");
        rasTrace.classes =
            !classes || !*classes || strcmp(classes, "all") == 0 ? kDefaultClasses : classes;
        const char* fileName;
        bool failed;
        rasTrace.log = openLog(&fileName, &failed);
        memset(rasTrace.threads, 0, sizeof rasTrace.threads);
        if (failed) {
            fprintf(rasTrace.log, "RASTRACE_INIT - Error Opening %s\n", fileName);
            fflush(rasTrace.log);
        }
        time_t now = time(nullptr);
        fprintf(rasTrace.log, "RASTRACE_INIT (loaded at 0x%08lx in %s) at %s",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&rasTrace_init)), name,
                asctime(localtime(&now)));
        fflush(rasTrace.log);
    }
    bindTraceEngine();
}

rasTraceRecord* rasTrace_threadSlot() {
    uint32_t id = orxThreadId();
    for (int i = 0; i < RASTRACE_THREADS; i++) {
        rasTraceRecord* r = &rasTrace.threads[i];
        if (r->threadId == id)
            return r;
        if (r->threadId == 0) {
            r->threadId = id;
            return r;
        }
    }
    rasTrace.threads[RASTRACE_THREADS - 1].threadId = 0xffff;
    return &rasTrace.threads[RASTRACE_THREADS - 1];
}

void rasTrace_print(rasTraceRecord* record, ...) {
    va_list args;
    va_start(args, record);
    vprint(record, args);
    va_end(args);
}

namespace {

void vline(const char* classWord, const char* pointName, const char* sourceFile, int line,
           const char* format, va_list args) {
    if (!rasTrace.enabled || !rasTrace.log)
        return;
    if (rasTrace.groups && !strstr(rasTrace.groups, "Pathon"))
        return;
    if (!strstr(rasTrace.classes, classWord))
        return;
    rasTraceRecord* r = rasTrace_threadSlot();
    r->format = format;
    r->pointName = pointName;
    r->sourceFile = sourceFile;
    r->line = line;
    r->classWord = classWord;
    vprint(r, args);
}

// The engine's trace call with the arguments described by kinds (at most 20 words, a double
// taking two), passed on as they came.
void vpoint(int point, const char* kinds, va_list args) {
    if (point < 0 || point >= RASTRACE_POINTS)
        return;
    uint8_t enable = rasTraceDescriptor.enable[point];
    if (!enable || !rasTraceDescriptor.traceInterface)
        return;
    uint32_t w[20] = {};
    int n = 0;
    for (const char* k = kinds; k && *k && n < 20; k++) {
        if (static_cast<uint8_t>(*k) == 8 && n < 19) {
            double v = va_arg(args, double);
            memcpy(&w[n], &v, sizeof v);
            n += 2;
        } else {
            w[n++] = va_arg(args, uint32_t);
        }
    }
    auto trace = reinterpret_cast<void (*)(void*, uint32_t, const char*, ...)>(
        rasTraceDescriptor.traceInterface[4]);
    trace(nullptr, 0x08400000u | (static_cast<uint32_t>(point) << 8) | enable, kinds, w[0], w[1],
          w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11], w[12], w[13], w[14], w[15],
          w[16], w[17], w[18], w[19]);
}

}  // namespace

void rasTrace_line(const char* classWord, const char* pointName, const char* sourceFile, int line,
                   const char* format, ...) {
    va_list args;
    va_start(args, format);
    vline(classWord, pointName, sourceFile, line, format, args);
    va_end(args);
}

bool rasTrace_kinds(const char* format, char* kinds, size_t size) {
    size_t n = 0;
    for (const char* f = format; *f; f++) {
        if (*f != '%')
            continue;
        f++;
        if (*f == '%')
            continue;
        while (*f && strchr("-+ #0123456789.lhzjtL", *f))
            f++;
        char kind;
        switch (*f) {
        case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': case 'c': case 'p': kind = 4; break;
        case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': kind = 8; break;
        case 's': kind = static_cast<char>(255); break;
        default: return false;
        }
        if (n + 1 >= size)
            return false;
        kinds[n++] = kind;
    }
    kinds[n] = 0;
    return true;
}

void rasTrace_site(int point, const char* classWord, const char* pointName, const char* sourceFile,
                   int line, const char* format, ...) {
    va_list args;
#if defined(VEXA_DEBUG)
    if (point >= 0 && point < RASTRACE_POINTS && rasTraceDescriptor.enable[point]) {
        char kinds[RASTRACE_ARGS + 1];
        if (rasTrace_kinds(format, kinds, sizeof kinds)) {
            va_start(args, format);
            vpoint(point, kinds[0] ? kinds : nullptr, args);
            va_end(args);
        }
    }
#else
    (void)point;
#endif
    va_start(args, format);
    vline(classWord, pointName, sourceFile, line, format, args);
    va_end(args);
}

void rasTrace_point(int point, const char* kinds, ...) {
    va_list args;
    va_start(args, kinds);
    vpoint(point, kinds, args);
    va_end(args);
}
