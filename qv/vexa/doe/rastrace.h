// The trace facility: text trace lines asked for by the JAVA_RASTRACE family of variables,
// and the trace points of the virtual machine's trace engine.
#pragma once

#include <cstdint>
#include <cstdio>

enum { RASTRACE_THREADS = 100, RASTRACE_POINTS = 193 };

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
