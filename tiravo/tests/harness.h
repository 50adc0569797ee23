// The test side of the virtual machine: loads the layer by path, hands it a recording
// callback vector and fetches its tables.
#pragma once

#include "sys_api.h"
#include "orx.h"

#include <mutex>
#include <string>
#include <vector>

struct Harness {
    int32_t (*dllInitialize)(GetInterfaceFn*, void*) = nullptr;
    void* callbackVector = nullptr;
    GetInterfaceFn getInterface = nullptr;
    void** memory = nullptr;
    void** library = nullptr;
    void** system = nullptr;
    void** thread = nullptr;
    void** file = nullptr;
    void** socket = nullptr;
    void** vorn = nullptr;

    // Lines printed through the callback vector, assertion reports, trace points.
    std::vector<std::string> lines;
    std::vector<std::string> asserts;
    struct Point {
        uint32_t id;
        std::string kinds;
        std::vector<uint32_t> args;
    };
    std::vector<Point> points;
    // Contention notices: "enter", "entered", "exit" with the thread and monitor.
    struct Notice {
        std::string what;
        void* thread;
        void* monitor;
    };
    std::vector<Notice> notices;
    std::mutex lock;   // the recorders may be called from several threads

    void clear() {
        std::lock_guard<std::mutex> g(lock);
        notices.clear();
        lines.clear();
        asserts.clear();
        points.clear();
    }
    int32_t setTraceLevel(int32_t level);
    TiravoTraceDescriptor* traceDescriptor() { return (TiravoTraceDescriptor*)vorn[2]; }
    // Turns the fake trace engine on for point n with activity byte a.
    void activate(int index, uint8_t a);
};

// The one harness of the test program (the layer is loaded once per process).
Harness& harness();
std::string fmt(const char* format, ...);
// The folder of the test libraries (tiravo-test beside the layer).
std::string testLibDir();
