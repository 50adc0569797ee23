#include "harness.h"

#include <dlfcn.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <gtest/gtest.h>

std::string fmt(const char* format, ...) {
    char buf[2048];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    return buf;
}

static void recordPrint(FILE* stream, const char* format, ...) {
    char buf[2048];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    std::lock_guard<std::mutex> g(harness().lock);
    harness().lines.push_back(stream == stderr ? std::string(buf) : "(not stderr) " + std::string(buf));
}

static void recordAssert(const char* format, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    std::lock_guard<std::mutex> g(harness().lock);
    harness().asserts.push_back(buf);
}

// The virtual machine initialises the monitors it is handed.
static void recordMonitor(void* monitor, const char* name) {
    Harness& h = harness();
    ((int32_t(*)(void*))h.thread[28])(monitor);
    std::lock_guard<std::mutex> g(h.lock);
    h.lines.push_back(std::string("monitor ") + name);
}
static void recordNotice(const char* what, void* thread, void* monitor) {
    std::lock_guard<std::mutex> g(harness().lock);
    harness().notices.push_back({what, thread, monitor});
}
static void recordEnter(void* t, void* m) { recordNotice("enter", t, m); }
static void recordEntered(void* t, void* m) { recordNotice("entered", t, m); }
static void recordExit(void* t, void* m) { recordNotice("exit", t, m); }

// The fake trace engine: its fifth function records the points (number arguments only).
static void tracePoint(void* env, uint32_t id, const char* kinds, ...) {
    Harness::Point p{id, kinds ? kinds : "", {}};
    va_list ap;
    va_start(ap, kinds);
    for (const char* k = kinds; k && *k; k++)
        p.args.push_back(va_arg(ap, uint32_t));
    va_end(ap);
    harness().points.push_back(p);
}
static void noTrace() {}
static void* traceInterface[8] = {(void*)noTrace, (void*)noTrace, (void*)noTrace, (void*)noTrace,
                                  (void*)tracePoint, (void*)noTrace, (void*)noTrace, (void*)noTrace};

static TiravoCallbacks callbacks = {recordPrint, recordAssert, recordMonitor,
                                    recordEnter, recordEntered, recordExit};

int32_t Harness::setTraceLevel(int32_t level) {
    return ((int32_t(*)(int32_t))system[8])(level);
}

void Harness::activate(int index, uint8_t a) {
    TiravoTraceDescriptor* d = traceDescriptor();
    d->traceInterface = traceInterface;
    d->active[index] = a;
}

Harness& harness() {
    static Harness* h = [] {
        auto* hh = new Harness;
        const char* path = getenv("TIRAVO_LIB");
        if (!path) {
            fprintf(stderr, "TIRAVO_LIB not set\n");
            abort();
        }
        void* lib = dlopen(path, RTLD_NOW);
        if (!lib) {
            fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
            abort();
        }
        auto init = (int32_t(*)(GetInterfaceFn*, void*))dlsym(lib, "DLL_Initialize");
        hh->dllInitialize = init;
        hh->callbackVector = &callbacks;
        if (!init || init(&hh->getInterface, &callbacks) != 0) {
            fprintf(stderr, "DLL_Initialize failed\n");
            abort();
        }
        struct { const char* name; void*** table; } tables[] = {
            {"Memory", &hh->memory}, {"Library", &hh->library}, {"System", &hh->system},
            {"Thread", &hh->thread}, {"File", &hh->file},       {"Socket", &hh->socket},
            {"VORN", &hh->vorn},
        };
        for (auto& t : tables) {
            if (hh->getInterface((void**)t.table, t.name, 1) != 0 || !*t.table) {
                fprintf(stderr, "no table %s\n", t.name);
                abort();
            }
        }
        return hh;
    }();
    return *h;
}

std::string testLibDir() {
    std::string lib = getenv("TIRAVO_LIB");
    return lib.substr(0, lib.rfind('/')) + "/tiravo-test";
}
