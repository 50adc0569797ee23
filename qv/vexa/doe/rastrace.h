// The trace facility: text trace lines asked for by the JAVA_RASTRACE family of variables,
// and the trace points of the virtual machine's trace engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

enum { RASTRACE_THREADS = 100, RASTRACE_POINTS = 193, RASTRACE_ARGS = 20 };

struct rasTraceRecord {
    uint32_t threadId;          // 0: free slot
    const char* format;
    const char* pointName;
    const char* sourceFile;
    int32_t line;
    int32_t depth;
    const char* classWord;      // "Entry", "Exit", "Exception", "Debug"
};

// The library's registration with the trace engine. The engine's interface is a table of
// functions: index 0 registers a descriptor (NULL, descriptor), index 4 traces
// (NULL, identifier, argument kinds or NULL, arguments...).
struct traceDescriptor {
    const char* componentName;  // "Pathon"
    void** traceInterface;      // NULL until bound
    uint32_t pointSetId;
    uint32_t reserved;
    uint32_t pointCount;        // 193
    uint8_t enable[RASTRACE_POINTS];
};

struct rasTraceData {
    int enabled;
    const char* groups;         // NULL: every group
    const char* classes;
    FILE* log;
    rasTraceRecord threads[RASTRACE_THREADS];
};

extern rasTraceData rasTrace;
extern traceDescriptor rasTraceDescriptor;

void rasTrace_init(const char* componentName);
// The calling thread's record.
rasTraceRecord* rasTrace_threadSlot();
// Writes one line with the record's format applied to the arguments.
void rasTrace_print(rasTraceRecord* record, ...);
// A trace call: writes the line when the facility, the group and the class word ask for it.
void rasTrace_line(const char* classWord, const char* pointName, const char* sourceFile, int line,
                   const char* format, ...);
// A trace point of the engine: kinds is one byte per argument (4 a 32-bit value, 8 a double,
// 255 a string) or NULL.
void rasTrace_point(int point, const char* kinds, ...);
// The argument kinds of a printf format, one byte per argument as rasTrace_point takes them;
// false when the format has a conversion outside %d %i %u %x %o %c %p, %f %e %g and %s, or
// more arguments than kinds holds.
bool rasTrace_kinds(const char* format, char* kinds, size_t size);
// A trace site of a native: its text line (as rasTrace_line) and, in the debug build, trace
// point `point` of the engine with the line's arguments, their kinds read from the format.
void rasTrace_site(int point, const char* classWord, const char* pointName, const char* sourceFile,
                   int line, const char* format, ...);
