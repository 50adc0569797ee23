#include "harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

struct Library {
    void** t = harness().library;
    void** v = harness().vorn;
    void buildLibName(char* b, uint32_t n, const char* d, const char* name) {
        ((void (*)(char*, uint32_t, const char*, const char*))t[0])(b, n, d, name);
    }
    int32_t buildFunName(char* b, int32_t n, int32_t w, int32_t e) {
        return ((int32_t(*)(char*, int32_t, int32_t, int32_t))t[1])(b, n, w, e);
    }
    uint32_t load(const char* p, char* msg, int32_t n) { return ((uint32_t(*)(const char*, char*, int32_t))t[2])(p, msg, n); }
    void unload(uint32_t h) { ((void (*)(uint32_t))t[3])(h); }
    void* find(uint32_t h, const char* name) { return ((void* (*)(uint32_t, const char*))t[4])(h, name); }
    uint32_t setValues(uint32_t b, uint32_t a) { return ((uint32_t(*)(uint32_t, uint32_t))v[6])(b, a); }
    void* findSig(void* e, const char* sig) { return ((void* (*)(void*, const char*))v[7])(e, sig); }
    void* wrap(uint32_t h, void** rec) { return ((void* (*)(uint32_t, void**))v[8])(h, rec); }
    int32_t release(uint32_t h) { return ((int32_t(*)(uint32_t))v[9])(h); }
};

std::string testLib(const char* name) {
    return testLibDir() + "/lib" + name + ".so";
}

TEST(TiravoLibrary, BuildLibName) {
    Harness& h = harness();
    Library l;
    struct { const char* dir; const char* name; const char* want; } cases[] = {
        {"C:", "net", "C:net_g.dll"},
        {"C:\\jre", "net", "C:\\jre\\net_g.dll"},
        {"C:\\jre\\", "net", "C:\\jre\\net_g.dll"},
        {nullptr, "net", "net_g"},
        {"", "net", "net_g"},
        {nullptr, "fontmanager", "font_g"},
        {"D:\\bin", "ioser12", "D:\\bin\\iosr12_g.dll"},
        {nullptr, "fontmanagerx", "fontmanagerx_g"},
    };
    for (auto& c : cases) {
        char buf[64] = "junk";
        l.buildLibName(buf, sizeof buf, c.dir, c.name);
        EXPECT_STREQ(buf, c.want) << (c.dir ? c.dir : "(null)") << " " << c.name;
    }
    // Needed length: d + n + 2 + 6 with a directory, n + 2 + 1 without.
    h.setTraceLevel(2);
    h.clear();
    char buf[16] = "junk";
    l.buildLibName(buf, 15, "C:\\jre", "net");   // needs 6 + 3 + 8 = 17
    EXPECT_STREQ(buf, "");
    l.buildLibName(buf, 16, "C:\\jre", "net");
    EXPECT_STREQ(buf, "");
    char fit[17];
    l.buildLibName(fit, 17, "C:\\jre", "net");
    EXPECT_STREQ(fit, "C:\\jre\\net_g.dll");
    char shortBuf[6];
    l.buildLibName(shortBuf, 5, nullptr, "net");   // needs 6
    EXPECT_STREQ(shortBuf, "");
    EXPECT_EQ(h.lines, (std::vector<std::string>{
        fmt("Tiravo> sysBuildLibName( 0x%x, 15, \"C:\\jre\", \"net\")\n", (unsigned)(uintptr_t)buf),
        "Tiravo> sysBuildLibName failed (buffer overflow with buflen = 15, path = \"C:\\jre\", library = \"net\")\n",
        fmt("Tiravo> sysBuildLibName( 0x%x, 16, \"C:\\jre\", \"net\")\n", (unsigned)(uintptr_t)buf),
        "Tiravo> sysBuildLibName failed (buffer overflow with buflen = 16, path = \"C:\\jre\", library = \"net\")\n",
        fmt("Tiravo> sysBuildLibName( 0x%x, 17, \"C:\\jre\", \"net\")\n", (unsigned)(uintptr_t)fit),
        "Tiravo> sysBuildLibName returned (buffer = \"C:\\jre\\net_g.dll\")\n",
        fmt("Tiravo> sysBuildLibName( 0x%x, 5, \"(null)\", \"net\")\n", (unsigned)(uintptr_t)shortBuf),
        "Tiravo> sysBuildLibName failed (buffer overflow with buflen = 5, path = \"(null)\", library = \"net\")\n",
    }));
    h.setTraceLevel(0);
}

TEST(TiravoLibrary, BuildFunName) {
    Harness& h = harness();
    Library l;
    char buf[600];
    strcpy(buf, "foo");
    EXPECT_EQ(l.buildFunName(buf, 16, 2, 1), 1);
    EXPECT_STREQ(buf, "_foo@8");
    strcpy(buf, "foo");
    EXPECT_EQ(l.buildFunName(buf, 10, 2, 1), 1);
    EXPECT_STREQ(buf, "foo");
    strcpy(buf, "foo");
    EXPECT_EQ(l.buildFunName(buf, 16, 2, 0), 1);
    EXPECT_STREQ(buf, "foo");
    EXPECT_EQ(l.buildFunName(buf, 16, 2, 7), 1);
    EXPECT_STREQ(buf, "foo");
    h.setTraceLevel(2);
    h.clear();
    strcpy(buf, "bar");
    EXPECT_EQ(l.buildFunName(buf, 16, 3, 1), 1);
    EXPECT_EQ(h.lines, (std::vector<std::string>{"Tiravo> sysBuildFunName( \"bar\", 16, 3, 1 )\n",
                                                  "Tiravo> sysBuildFunName returned 1 (name = \"_bar@12\")\n"}));
    h.setTraceLevel(0);
    // A suffix that would not fit the buffer leaves the name alone.
    strcpy(buf, "foo");
    EXPECT_EQ(l.buildFunName(buf, 11, 250000000, 1), 1);
    EXPECT_STREQ(buf, "foo");

    // Encoding 2: names of 256 characters or more are hashed after the first "__" that is
    // not followed by a digit.
    std::string name = "Java_pkg_Cls_m__1x" + std::string(20, 'a') + "__I" + std::string(280, 'b');
    strcpy(buf, name.c_str());
    size_t p = name.find("__I") + 2;
    uint32_t hash = 0;
    for (size_t i = p; i < name.size(); i++)
        hash = hash * 31 + (uint8_t)name[i];
    EXPECT_EQ(l.buildFunName(buf, sizeof buf, 0, 2), 1);
    EXPECT_EQ(std::string(buf), name.substr(0, p) + fmt("_9%.8X", hash));
    EXPECT_EQ(strlen(buf), p + 10);

    std::string shortName(255, 'c');
    strcpy(buf, shortName.c_str());
    EXPECT_EQ(l.buildFunName(buf, sizeof buf, 0, 2), 1);
    EXPECT_EQ(std::string(buf), shortName) << "shorter than 256: unchanged";

    h.setTraceLevel(1);
    h.clear();
    std::string noBreak(300, 'd');
    strcpy(buf, noBreak.c_str());
    EXPECT_EQ(l.buildFunName(buf, sizeof buf, 0, 2), 0);
    std::string late = std::string(250, 'e') + "__Z" + std::string(50, 'f');
    strcpy(buf, late.c_str());
    EXPECT_EQ(l.buildFunName(buf, sizeof buf, 0, 2), 0) << "252 + 10 > 255";
    EXPECT_EQ(h.lines, (std::vector<std::string>{
        "Tiravo> sysBuildFunName failed (unable to truncate \"" + noBreak + "\")\n",
        "Tiravo> sysBuildFunName failed (unable to truncate \"" + late + "\")\n"}));
    h.setTraceLevel(0);
}

TEST(TiravoLibrary, LoadFailureMessage) {
    Harness& h = harness();
    Library l;
    h.setTraceLevel(2);
    h.clear();
    char msg[200];
    std::string path = testLibDir() + "/NOSUCH";
    EXPECT_EQ(l.load(path.c_str(), msg, sizeof msg), 0u);
    std::string full = "Unable to load " + path + ".DLL (Orthex RC = 2 reason = 'NOSUCH')";
    EXPECT_EQ(std::string(msg), full);
    EXPECT_EQ(*ostrelErrno(), 60);
    EXPECT_EQ(*ostrelDosErrno(), 2);
    EXPECT_EQ(h.lines, (std::vector<std::string>{
        fmt("Tiravo> sysLoadLibrary( \"%s\", 0x%x, 200 )\n", path.c_str(), (unsigned)(uintptr_t)msg),
        "Tiravo> sysLoadLibrary failed (errmsg = \"" + full + "\")\n"}));
    char small[10];
    EXPECT_EQ(l.load(path.c_str(), small, sizeof small), 0u);
    EXPECT_STREQ(small, "Unable to");

    // The floating-point control word is reset after every load attempt: exceptions
    // masked, 53-bit precision, round to nearest; the other bits stay.
    uint16_t cw = 0x1F00 | 0x0C00 | 0x0040, after = 0;   // round toward zero, 64-bit, no masks
    __asm__ volatile("fldcw %0" : : "m"(cw));
    l.load(path.c_str(), small, sizeof small);
    __asm__ volatile("fnstcw %0" : "=m"(after));
    uint16_t standard = 0x037F;
    __asm__ volatile("fldcw %0" : : "m"(standard));
    EXPECT_EQ(after, (uint16_t)((cw & 0xF0C0) | 0x23F));
    h.setTraceLevel(0);
}

TEST(TiravoLibrary, OldStyleLibraryGetsWorkingWrappers) {
    Harness& h = harness();
    Library l;
    char msg[300];
    std::string path = testLib("OldStyleA");
    h.setTraceLevel(2);
    h.clear();
    uint32_t mod = l.load(path.c_str(), msg, sizeof msg);
    ASSERT_NE(mod, 0u) << msg;
    EXPECT_LE(mod, 0xFFFFu);
    void* sum = l.find(mod, "Java_OldStyle_sum");
    ASSERT_NE(sum, nullptr);
    void* mix = l.find(mod, "Java_OldStyle_mix");
    ASSERT_NE(mix, nullptr);
    EXPECT_EQ(l.find(mod, "Java_OldStyle_none"), nullptr);
    EXPECT_EQ(*ostrelDosErrno(), ORX_ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(h.lines[0], fmt("Tiravo> sysLoadLibrary( \"%s\", 0x%x, 300 )\n", path.c_str(), (unsigned)(uintptr_t)msg));
    EXPECT_EQ(h.lines[1], fmt("Tiravo> sysLoadLibrary returned 0x%x\n", mod));
    EXPECT_EQ(h.lines[2], fmt("Tiravo> sysFindLibraryEntry( 0x%x, \"Java_OldStyle_sum\")\n", mod));
    EXPECT_EQ(h.lines[3], fmt("Tiravo> sysFindLibraryEntry returned 0x%x\n", (unsigned)(uintptr_t)sum));
    EXPECT_EQ(h.lines.back(), fmt("Tiravo> sysFindLibraryEntry failed (name = \"Java_OldStyle_none\", Orthex RC = %d)\n",
                                  (int)ORX_ERROR_PROC_NOT_FOUND));

    // long sum(long, int): the 64-bit template.
    const char sumSig[] = {2, 5, 11, 2, 0};
    h.clear();
    void* wsum = l.findSig(sum, sumSig);
    ASSERT_NE(wsum, nullptr);
    EXPECT_NE(wsum, sum);
    EXPECT_EQ(h.lines, (std::vector<std::string>{fmt("Tiravo> sysFindLibraryEntrySig returned 0x%x\n",
                                                      (unsigned)(uintptr_t)wsum)}));
    EXPECT_EQ(l.findSig(sum, sumSig), sum) << "the found entry is used up";
    // int mix(int, double, long): the normal template, N = 8 + 4 + 8 + 8.
    const char mixSig[] = {5, 3, 2, 11, 5, 0};
    void* wmix = l.findSig(mix, mixSig);
    ASSERT_NE(wmix, mix);

    // The patched fields: N at byte 7, the call displacement at 45 / 39.
    uint8_t* ws = (uint8_t*)wsum;
    uint8_t* wm = (uint8_t*)wmix;
    uint32_t n, disp;
    memcpy(&n, ws + 7, 4);
    EXPECT_EQ(n, 20u);
    EXPECT_EQ(ws[44], 0xE8);
    memcpy(&disp, ws + 45, 4);
    EXPECT_EQ((uintptr_t)ws + 49 + disp, (uintptr_t)sum);
    memcpy(&n, wm + 7, 4);
    EXPECT_EQ(n, 28u);
    EXPECT_EQ(wm[38], 0xE8);
    memcpy(&disp, wm + 39, 4);
    EXPECT_EQ((uintptr_t)wm + 43 + disp, (uintptr_t)mix);

    // Calls through the wrappers switch *env around the call.
    uint32_t* seen = nullptr;
    OrxHModule hm = 0;
    char fail[64];
    ASSERT_EQ(OrxLoadModule(fail, sizeof fail, path.c_str(), &hm), ORX_NO_ERROR);
    ASSERT_EQ(OrxQueryProcAddr(hm, 0, "oldStyleSeenEnv", (void**)&seen), ORX_NO_ERROR);
    EXPECT_EQ(l.setValues(0x1111, 0x2222), 0x1111u);
    uint32_t env = 0xAAAA;
    int dummy;
    int64_t r = ((int64_t(*)(uint32_t*, void*, int64_t, int32_t))wsum)(&env, &dummy, 0x123456789LL, -9);
    EXPECT_EQ(r, 0x123456789LL - 9);
    EXPECT_EQ(*seen, 0x1111u) << "before-call value during the call";
    EXPECT_EQ(env, 0x2222u) << "after-call value after it";
    l.setValues(0x3333, 0x4444);
    int32_t m = ((int32_t(*)(uint32_t*, void*, int32_t, double, int64_t))wmix)(&env, &dummy, 7, 4.5, 0x500000000LL);
    EXPECT_EQ(m, 7000 + 40 + 5);
    EXPECT_EQ(*seen, 0x3333u);
    EXPECT_EQ(env, 0x4444u);
    // Many calls: callee-saved registers and the stack survive.
    int64_t total = 0;
    for (int i = 0; i < 1000; i++)
        total += ((int64_t(*)(uint32_t*, void*, int64_t, int32_t))wsum)(&env, &dummy, (int64_t)i << 32, i);
    EXPECT_EQ(total, (int64_t)499500 << 32 | 499500);
    OrxFreeModule(hm);

    // Kind-0 operations: no such records are made.
    void* rec[3] = {nullptr, (void*)sumSig, sum};
    EXPECT_EQ(l.wrap(mod, rec), sum);
    EXPECT_EQ(l.release(mod), 0);
    // No signature or an entry never found: the entry itself.
    void* again = l.find(mod, "Java_OldStyle_sum");
    EXPECT_EQ(l.findSig(again, nullptr), again);
    EXPECT_EQ(l.findSig(again, sumSig), again) << "the first lookup used up the found entry";
    EXPECT_EQ(l.findSig(nullptr, sumSig), nullptr);
    h.clear();
    l.unload(mod);
    EXPECT_EQ(h.lines, (std::vector<std::string>{fmt("Tiravo> sysUnloadLibrary( 0x%x )\n", mod),
                                                  "Tiravo> sysUnloadLibrary returned\n"}));
    h.setTraceLevel(0);
}

TEST(TiravoLibrary, MarkedLibraryIsNotWrappedAndUnloadKeepsOthers) {
    Library l;
    char msg[300];
    uint32_t marked = l.load(testLib("NewStyle").c_str(), msg, sizeof msg);
    ASSERT_NE(marked, 0u) << msg;
    void* value = l.find(marked, "Java_NewStyle_value");
    ASSERT_NE(value, nullptr);
    const char sig[] = {11, 5, 0};
    EXPECT_EQ(l.findSig(value, sig), value);

    uint32_t mods[3];
    void* entries[3];
    const char* names[] = {"OldStyleA", "OldStyleB", "OldStyleC"};
    for (int i = 0; i < 3; i++) {
        mods[i] = l.load(testLib(names[i]).c_str(), msg, sizeof msg);
        ASSERT_NE(mods[i], 0u) << msg;
        entries[i] = l.find(mods[i], "Java_OldStyle_mix");
    }
    EXPECT_NE(mods[0], mods[1]);
    const char mixSig[] = {5, 3, 2, 11, 5, 0};
    void* w0 = l.findSig(entries[0], mixSig);
    EXPECT_NE(w0, entries[0]);
    l.unload(mods[1]);
    // B's found entry went with its record; A and C still get wrappers.
    void* entryA = l.find(mods[0], "Java_OldStyle_mix");
    void* entryC = l.find(mods[2], "Java_OldStyle_mix");
    EXPECT_NE(l.findSig(entryA, mixSig), entryA);
    EXPECT_NE(l.findSig(entryC, mixSig), entryC);
    EXPECT_EQ(l.findSig(entries[1], mixSig), entries[1]);
    l.unload(mods[0]);
    l.unload(mods[2]);
    l.unload(marked);
}

}  // namespace
