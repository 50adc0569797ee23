// The loader as the virtual machine uses it: the porting layer loaded from the loader's folder,
// the extension table and its version check, the processor record, atomics, signal names,
// named shared memory opened by a second process and named mutexes.
#include "vorn.h"

#include "orx.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void quietPrint(FILE*, const char*, ...) {}
TiravoCallbacks callbacks = {quietPrint, nullptr, nullptr, nullptr, nullptr, nullptr};

struct Loader {
    int32_t (*loadTiravo)(GetInterfaceFn*, void*);
    int32_t (*init)(GetInterfaceFn, VornExtension*);
    void (*initDg)(void**, VornTraceDescriptor**, TiravoTraceDescriptor**);
    int32_t (*term)();
    GetInterfaceFn getInterface = nullptr;
};

Loader& loader() {
    static Loader* l = [] {
        auto* ll = new Loader;
        void* lib = dlopen(getenv("VORN_LIB"), RTLD_NOW);
        if (!lib) {
            fprintf(stderr, "%s\n", dlerror());
            abort();
        }
        ll->loadTiravo = (int32_t(*)(GetInterfaceFn*, void*))dlsym(lib, "xhLoadTiravo");
        ll->init = (int32_t(*)(GetInterfaceFn, VornExtension*))dlsym(lib, "xhInit");
        ll->initDg = (void (*)(void**, VornTraceDescriptor**, TiravoTraceDescriptor**))dlsym(lib, "xhInitDg");
        ll->term = (int32_t(*)())dlsym(lib, "xhTerm");
        return ll;
    }();
    return *l;
}

// A caller's table: its own header and slots 14 to 17 marked.
VornExtension callerTable(uint32_t version) {
    VornExtension t;
    memset(&t, 0xAB, sizeof t);
    memcpy(t.magic, "CALR", 4);
    t.size = 204;
    t.version = version;
    return t;
}

VornExtension& table() {
    static VornExtension t = [] {
        Loader& l = loader();
        EXPECT_EQ(l.loadTiravo(&l.getInterface, &callbacks), 0);
        VornExtension tt = callerTable(1);
        EXPECT_EQ(l.init(l.getInterface, &tt), 0);
        return tt;
    }();
    return t;
}

template <class F> F slot(int n) { return (F)table().slots[n]; }

TEST(Vorn, LoadsTheLayerBesideItAndRefusesNewerVersions) {
    Loader& l = loader();
    GetInterfaceFn get = nullptr;
    ASSERT_EQ(l.loadTiravo(&get, &callbacks), 0);
    void** vorn = nullptr;
    ASSERT_EQ(get((void**)&vorn, "VORN", 1), 0);
    EXPECT_EQ((uintptr_t)vorn[0], 1u);
    Dl_info info{};
    ASSERT_TRUE(dladdr((void*)get, &info));
    std::string layer = info.dli_fname, own = getenv("VORN_LIB");
    EXPECT_EQ(layer.substr(0, layer.rfind('/')), own.substr(0, own.rfind('/')));
    // The debug loader loads the debug layer, the release loader the release one.
    bool debug = own.find("_g.so") != std::string::npos;
    EXPECT_EQ(layer.substr(layer.rfind('/') + 1), debug ? "libTiravo_g.so" : "libTiravo.so");

    VornExtension t = callerTable(2), before = t;
    EXPECT_EQ(l.init(get, &t), -1);
    EXPECT_EQ(memcmp(&t, &before, sizeof t), 0) << "nothing written";

    t = callerTable(1);
    EXPECT_EQ(l.init(get, &t), 0);
    EXPECT_EQ(memcmp(t.magic, "CALR", 4), 0);
    EXPECT_EQ(t.size, 204u);
    for (int s = 14; s <= 17; s++)
        EXPECT_EQ((uintptr_t)t.slots[s], 0xABABABABu) << s;
    EXPECT_EQ(t.slots[18], t.slots[0]);
    EXPECT_EQ(t.slots[19], t.slots[5]);
    EXPECT_EQ(t.slots[20], t.slots[2]);
    EXPECT_EQ(t.slots[6], vorn[3]) << "the layer's sysThreadGetFlag itself";
    EXPECT_EQ(t.slots[7], vorn[4]);
    EXPECT_EQ(((int32_t(*)())t.slots[21])(), -1);
    EXPECT_EQ(((int32_t(*)())t.slots[30])(), 0);
    EXPECT_EQ(((uint32_t(*)())t.slots[31])(), (uint32_t)getpid());
    EXPECT_EQ(((int32_t(*)())t.slots[45])(), 1);
    EXPECT_EQ(((int32_t(*)(int32_t, int32_t))t.slots[8])(3, 4), 0);
}

int32_t noLayer(void** table, const char*, int32_t) {
    *table = nullptr;
    return -2;
}

TEST(Vorn, WithoutTheLayersInterfaceTheSlotsAnswerTheirDefaults) {
    VornExtension t = callerTable(1);
    ASSERT_EQ(loader().init(noLayer, &t), 0);
    EXPECT_EQ(((int32_t(*)(void*))t.slots[6])(nullptr), -1);
    EXPECT_EQ(((int32_t(*)(void*, int32_t))t.slots[7])(nullptr, 1), -1);
    EXPECT_EQ(((uint32_t(*)(uint32_t, uint32_t))t.slots[10])(7, 9), 7u);
    EXPECT_EQ(((void* (*)(void*, const char*))t.slots[11])(nullptr, "x"), nullptr);
    EXPECT_EQ(((int32_t(*)(uint32_t))t.slots[13])(1), 0);
}

TEST(Vorn, SignalNames) {
    auto number = slot<int32_t (*)(const char*)>(33);
    const struct {
        const char* name;
        int32_t n;
    } cases[] = {{"ABRT", 5}, {"FPE", 3},   {"SEGV", 2},    {"INT", 6}, {"TERM", 4},
                 {"ILL", 1},  {"BREAK", 10}, {"SIGINT", -1}, {"int", -1}, {"", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(number(c.name), c.n) << c.name;
}

TEST(Vorn, ProcessorRecord) {
    auto* p = slot<VornProcessorInfo* (*)()>(3)();
    const uint32_t* w = (const uint32_t*)p;
    EXPECT_EQ(memcmp(p->magic, "PINF", 4), 0);
    const uint32_t fixed[] = {60, 1, 0, 1, 0, 32};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(w[1 + i], fixed[i]) << "word " << 1 + i;
    EXPECT_EQ(w[7], (uint32_t)sysconf(_SC_NPROCESSORS_ONLN));
    EXPECT_EQ(memcmp(&w[8], "PIN ", 4), 0);
    EXPECT_EQ(w[9], 24u);
    EXPECT_EQ(w[10], 1u);
    EXPECT_EQ(w[11], 0u);
    // The processor's own identification, read here independently.
    uint32_t a = 1, b, c, d;
    __asm__ volatile("cpuid" : "+a"(a), "=b"(b), "=c"(c), "=d"(d));
    uint32_t family = (a >> 8) & 0xF, model = (a >> 4) & 0xF;
    uint32_t type = family == 5 ? 1 : family == 6 ? (model < 7 ? 2 : 3) : family == 15 ? 10 : 0;
    EXPECT_EQ(w[12], type);
    EXPECT_EQ(w[13], (d & 0x10) ? 2u : 0u);
    EXPECT_EQ(w[14], (uint32_t)sysconf(_SC_PAGESIZE));

    auto stamp = slot<uint64_t (*)()>(4);
    uint64_t s1 = stamp(), s2 = stamp();
    EXPECT_GT(s2, s1);
}

TEST(Vorn, Atomics) {
    volatile uint32_t word = 5;
    auto cas = slot<uint32_t (*)(volatile uint32_t*, uint32_t, uint32_t)>(0);
    auto casLocked = slot<uint32_t (*)(volatile uint32_t*, uint32_t, uint32_t)>(1);
    auto orBits = slot<void (*)(volatile uint32_t*, uint32_t)>(2);
    auto andBits = slot<void (*)(volatile uint32_t*, uint32_t)>(5);
    EXPECT_EQ(cas(&word, 4, 9), 0u);
    EXPECT_EQ(word, 5u);
    EXPECT_EQ(cas(&word, 5, 9), 1u);
    EXPECT_EQ(word, 9u);
    EXPECT_EQ(casLocked(&word, 9, 0x10), 1u);
    orBits(&word, 0x3);
    EXPECT_EQ(word, 0x13u);
    andBits(&word, 0x12);
    EXPECT_EQ(word, 0x12u);
}

TEST(Vorn, SharedMemoryOpenedByASecondProcess) {
    auto create = slot<void* (*)(uint32_t, uint32_t, uint32_t*, uint32_t)>(34);
    auto freeMem = slot<int32_t (*)(void*, uint32_t)>(35);
    auto open = slot<void* (*)(uint32_t)>(36);
    auto hook = slot<int32_t (*)(void*, uint32_t)>(37);
    uint32_t id = 0;
    auto* base = (volatile char*)create(8192, 7, &id, 0);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(id, (uint32_t)getpid());
    EXPECT_EQ(hook((void*)base, 7), 0);
    EXPECT_EQ(hook(nullptr, 7), -1);
    strcpy((char*)base, "from the creator");
    base[8191] = 0;
    pid_t kid = fork();
    if (kid == 0) {
        auto* seen = (volatile char*)open(id);
        bool ok = seen && strcmp((const char*)seen, "from the creator") == 0;
        if (seen)
            seen[8191] = 'k';
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(kid, &status, 0), kid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(base[8191], 'k') << "the second process wrote into the block";
    EXPECT_EQ(open(id + 100000), nullptr);
    EXPECT_EQ(freeMem((void*)base, 7), 0);
    EXPECT_EQ(freeMem(nullptr, 7), -1);
}

TEST(Vorn, NamedMutexes) {
    auto create = slot<uint32_t (*)(const char*)>(38);
    auto close2 = slot<int32_t (*)(uint32_t, uint32_t)>(39);
    auto open = slot<uint32_t (*)(const char*)>(40);
    auto close = slot<int32_t (*)(uint32_t)>(41);
    auto request = slot<int32_t (*)(uint32_t, int32_t)>(42);
    auto release = slot<int32_t (*)(uint32_t)>(43);
    auto query = slot<int32_t (*)(uint32_t)>(44);
    std::string name = "\\SEM32\\VORNTEST" + std::to_string(getpid());
    uint32_t h = create(name.c_str());
    ASSERT_NE(h, 0u);
    EXPECT_EQ(create(name.c_str()), 0u) << "a duplicate name";
    EXPECT_EQ(create("plain"), 0u) << "an invalid name";
    uint32_t h2 = open(name.c_str());
    ASSERT_NE(h2, 0u);
    EXPECT_EQ(query(h), 0);
    EXPECT_EQ(request(h, 1), 1);
    EXPECT_EQ(query(h2), 1);
    pid_t kid = fork();
    if (kid == 0) {
        uint32_t k = open(name.c_str());
        _exit(k && request(k, 0) == 0 ? 0 : 1);   // held by the parent: no wait, no success
    }
    int status = 0;
    waitpid(kid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(release(h), 1);
    EXPECT_EQ(release(h), 0) << "no longer the owner";
    EXPECT_EQ(query(h), 0);
    EXPECT_EQ(close2(0, h2), 1);
    EXPECT_EQ(close(h), 1);
    EXPECT_EQ(query(0xDEAD), 1) << "a failed query answers 1";
    EXPECT_EQ(open(name.c_str()), 0u) << "gone with its last handle";
}

std::vector<uint32_t> traced;
void tracePoint(void*, uint32_t id, const char*, ...) { traced.push_back(id); }
void noTrace() {}

TEST(Vorn, TraceDescriptorsOfBothLibraries) {
    table();
    static void* engine[8] = {(void*)noTrace, (void*)noTrace, (void*)noTrace, (void*)noTrace,
                              (void*)tracePoint, (void*)noTrace, (void*)noTrace, (void*)noTrace};
    VornTraceDescriptor* own = nullptr;
    TiravoTraceDescriptor* layer = nullptr;
    loader().initDg(engine, &own, &layer);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(layer, nullptr);
    EXPECT_STREQ(own->moduleName, "VORN");
    EXPECT_EQ(own->pointCount, 75u);
    EXPECT_STREQ(layer->moduleName, "Tiravo");
    EXPECT_EQ(layer->traceInterface, (void**)engine);
    own->active[34 - 22] = 3;   // points 34 and 35 use bytes 12 and 13
    own->active[35 - 22] = 1;
    slot<int32_t (*)(int32_t, int32_t)>(8)(1, 2);
    ASSERT_EQ(traced.size(), 2u);
    EXPECT_EQ(traced[0], 0x2400000u + 34 * 256 + 3);
    EXPECT_EQ(traced[1], 0x2400000u + 35 * 256 + 1);
    EXPECT_EQ(loader().term(), 0);
}

}  // namespace
