// The binder and the trace facility against a stand-in virtual machine library (FAKEJVM is its
// path). Each case runs in a process of its own: the binder's state lives for the process.
#include "fakejni.h"
#include "natives.h"
#include "rastrace.h"
#include "vmbinder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// An entry point the stand-in library does not export.
extern "C" int vmEntry_JVM_GC();
extern "C" void Java_pellam_qv_pr_PathDasher_cClassInitialize(JNIEnv*, jclass);
extern "C" void Java_pellam_qv_pr_PathDasher_cClassFinalize(JNIEnv*, jclass);

namespace {

std::string fakeJvm() {
    const char* p = getenv("FAKEJVM");
    return p ? p : "";
}

std::string scratchDir() {
    char tmpl[] = "/tmp/pathon_binderXXXXXX";
    return mkdtemp(tmpl);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int fakeLoads() {
    void* h = dlopen(fakeJvm().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h)
        return -1;
    int n = reinterpret_cast<int (*)()>(dlsym(h, "fakejvm_loads"))();
    dlclose(h);
    return n;
}

TEST(Binder, NamesInOrder) {
    EXPECT_STREQ(vmBinder_name(1), "jio_vfprintf");
    EXPECT_STREQ(vmBinder_name(30), "JVM_FindLibraryEntry");
    EXPECT_STREQ(vmBinder_name(83), "JVM_LoadLibrary");
    EXPECT_STREQ(vmBinder_name(133), "JVM_GetDGInterface");
    EXPECT_STREQ(vmBinder_name(134), "jvmdi_GetInterface_1");
    EXPECT_STREQ(vmBinder_name(150), "VardenJVM_SetExemptAtReset");
    EXPECT_EQ(vmBinder_name(0), nullptr);
    EXPECT_EQ(vmBinder_name(151), nullptr);
}

// JVMDLL names the library: the call reaches the function with its arguments and result,
// and the environment is left alone.
TEST(Binder, JvmdllForwardsCalls) {
    setenv("JVMDLL", fakeJvm().c_str(), 1);
    unsetenv("JAVA_HOME");
    void* h = vmEntry_JVM_LoadLibrary("jvm_g.dll");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(vmEntry_JVM_LoadLibrary("other"), nullptr);
    void* get = vmEntry_JVM_FindLibraryEntry(h, "JVM_GetDGInterface");
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(reinterpret_cast<void** (*)()>(get)(), vmEntry_JVM_GetDGInterface());
    EXPECT_EQ(fakeLoads(), 2);
    EXPECT_EQ(getenv("JAVA_HOME"), nullptr);
}

// A library that cannot be found or lacks the name: the fallback answers 0, with its
// messages, at every call.
TEST(Binder, MissingFunctionFallsBack) {
    setenv("JVMDLL", fakeJvm().c_str(), 1);
    for (int i = 0; i < 2; i++) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(vmEntry_JVM_GC(), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "JVM_g.dll: Could not find function JVM_GC\nFunction not found\n");
    }
    EXPECT_NE(vmEntry_JVM_LoadLibrary("jvm_g.dll"), nullptr);
}

TEST(Binder, NoLibraryAnywhere) {
    unsetenv("JVMDLL");
    unsetenv("JAVA_HOME");
    setenv("PATH", "/nonexistent", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(vmEntry_JVM_LoadLibrary("x"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not find file JVM_g.dll\nFunction not found\n");
}

// JAVA_HOME unset, a PATH directory J/bin holding java_g.dll: JAVA_HOME becomes J and the
// library is looked for in J/bin, then in J/bin/classic.
TEST(Binder, JavaHomeFromPath) {
    std::string home = scratchDir();
    ASSERT_EQ(mkdir((home + "/bin").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((home + "/bin/classic").c_str(), 0700), 0);
    // The host's module files of java_g.dll and JVM_g.dll.
    std::ofstream(home + "/bin/libjava_g.so") << "";
    ASSERT_EQ(symlink(fakeJvm().c_str(), (home + "/bin/classic/libJVM_g.so").c_str()), 0);
    unsetenv("JVMDLL");
    unsetenv("JAVA_HOME");
    setenv("PATH", ("/nonexistent:" + home + "/bin").c_str(), 1);
    char* found = vmBinder_findLibrary("JVM_g.dll");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(found), home + "/bin/classic/JVM_g.dll");
    free(found);
    ASSERT_NE(getenv("JAVA_HOME"), nullptr);
    EXPECT_EQ(std::string(getenv("JAVA_HOME")), home);
    EXPECT_NE(vmEntry_JVM_LoadLibrary("jvm_g.dll"), nullptr);
}

// The trace set-up: lines go to the named file (appended to), the JAVA_RASLOGFILE_PTR
// variable is neither read nor published, and the trace engine is bound and registered.
TEST(Trace, LinesAndEngine) {
    std::string log = scratchDir() + "/ras.log";
    std::ofstream(log) << "kept\n";
    setenv("JVMDLL", fakeJvm().c_str(), 1);
    setenv("JAVA_RASTRACE", "xx,Pathon", 1);
    setenv("JAVA_RASLOGFILE", log.c_str(), 1);
    setenv("JAVA_RASLOGFILE_PTR", "12345", 1);
    unsetenv("JAVA_RASGROUPS");
    setenv("JAVA_RASCLASSES", "all", 1);
    rasTrace_init("Pathon");
    EXPECT_STREQ(getenv("JAVA_RASLOGFILE_PTR"), "12345");
    rasTrace_line("Entry", "Pathon.setCaps", "qv\\vexa\\pr\\natives.c", 42, "cap %d", 3);
    rasTrace_line("Exception", "Pathon.setCaps", "src/natives.c", 43, "%s", "bad");
    rasTrace_line("Exit", "Pathon.setCaps", "natives.c", 44, "");
    std::string text = readFile(log);
    std::regex want(
        "kept\n"
        "RASTRACE_INIT \\(loaded at 0x[0-9a-f]+ in Pathon\\) at [A-Z][a-z]{2} .*\n"
        "[0-9]{11}  <TID=[0-9]+, natives.c \\(42\\), Pathon.setCaps> \\[Entry\\]   cap 3\n"
        "[0-9]{11}  <TID=[0-9]+, natives.c \\(43\\), Pathon.setCaps> \\[Exception\\]   bad\n"
        "[0-9]{11} <TID=[0-9]+, natives.c \\(44\\), Pathon.setCaps> \\[Exit\\]   \n");
    EXPECT_TRUE(std::regex_match(text, want)) << text;
    EXPECT_EQ(rasTrace_threadSlot()->depth, -1);

    void* h = dlopen(fakeJvm().c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(h, nullptr);
    auto traces = reinterpret_cast<int (*)(uint32_t*, uint32_t*, void**)>(dlsym(h, "fakejvm_traces"));
    uint32_t id, arg;
    void* registered;
    EXPECT_EQ(traces(&id, &arg, &registered), 0);
    EXPECT_EQ(registered, &rasTraceDescriptor);
    rasTrace_point(7, "\4", 99);   // not enabled
    rasTraceDescriptor.enable[7] = 3;
    static const char kinds[] = {4, 0};
    rasTrace_point(7, kinds, 99);
    EXPECT_EQ(traces(&id, &arg, &registered), 1);
    EXPECT_EQ(id, 0x08400000u | (7 << 8) | 3);
    EXPECT_EQ(arg, 99u);
    dlclose(h);
}

// Groups without "Pathon" silence the lines; classes "Exit" write only Exit lines, and the
// depth falls below zero without indenting them.
TEST(Trace, GroupsAndClasses) {
    std::string log = scratchDir() + "/ras.log";
    setenv("JVMDLL", "/nonexistent/JVM_g.dll", 1);
    setenv("JAVA_RASTRACE", "Pathon", 1);
    setenv("JAVA_RASLOGFILE", log.c_str(), 1);
    setenv("JAVA_RASCLASSES", "Exit", 1);
    unsetenv("JAVA_RASGROUPS");
    testing::internal::CaptureStderr();
    rasTrace_init("Pathon");
    testing::internal::GetCapturedStderr();
    for (int i = 0; i < 2; i++) {
        rasTrace_line("Entry", "p", "f.c", 1, "in");
        rasTrace_line("Exit", "p", "f.c", 2, "out");
    }
    std::string text = readFile(log);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
    EXPECT_EQ(text.find("[Entry]"), std::string::npos);
    EXPECT_EQ(rasTrace_threadSlot()->depth, -2);
    rasTrace.groups = "Other";
    rasTrace_line("Exit", "p", "f.c", 3, "silent");
    EXPECT_EQ(readFile(log), text);
}

// Each thread claims a slot; the threads beyond the hundredth share the last one, whose id
// becomes 65535.
TEST(Trace, ThreadSlots) {
    std::vector<rasTraceRecord*> slots;
    for (int i = 0; i < 101; i++) {
        std::thread t([&] { slots.push_back(rasTrace_threadSlot()); });
        t.join();
    }
    EXPECT_EQ(slots[0], &rasTrace.threads[0]);
    EXPECT_EQ(slots[99], &rasTrace.threads[99]);
    EXPECT_EQ(slots[100], &rasTrace.threads[99]);
    EXPECT_EQ(rasTrace.threads[99].threadId, 0xffffu);
    EXPECT_NE(rasTrace.threads[98].threadId, rasTrace.threads[97].threadId);
}

TEST(Trace, UnopenableLogGoesToStandardError) {
    setenv("JVMDLL", "/nonexistent/JVM_g.dll", 1);
    setenv("JAVA_RASTRACE", "Pathon", 1);
    setenv("JAVA_RASLOGFILE", "/nonexistent/dir/ras.log", 1);
    testing::internal::CaptureStderr();
    rasTrace_init("Pathon");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("RASTRACE_INIT - Error Opening /nonexistent/dir/ras.log\nRASTRACE_INIT (loaded at", 0), 0u) << err;
}

// The argument kinds of the natives' formats: numbers and pointers one word, floats (passed as
// doubles) two, texts a string.
TEST(Trace, KindsFromFormats) {
    char k[RASTRACE_ARGS + 1];
    ASSERT_TRUE(rasTrace_kinds("obj 0x%p xm %f ym %f", k, sizeof k));
    EXPECT_EQ(std::string(k), std::string("\4\10\10"));
    ASSERT_TRUE(rasTrace_kinds("%sct4 0x%x 100%% w %d", k, sizeof k));
    EXPECT_EQ(std::string(k), std::string("\377\4\4"));
    ASSERT_TRUE(rasTrace_kinds("return", k, sizeof k));
    EXPECT_EQ(k[0], 0);
    EXPECT_FALSE(rasTrace_kinds("%d %d %d", k, 3));   // no room for the third
}

// The class natives of the dasher write their Entry and Exit lines under the names of their
// steps (failure exits numbered from _2, the normal exit after them) and fire one trace point
// of the engine per line, inside the dasher's span, the Entry point with the class.
TEST(Trace, NativesFirePoints) {
    std::string log = scratchDir() + "/ras.log";
    setenv("JVMDLL", fakeJvm().c_str(), 1);
    setenv("JAVA_RASTRACE", "Pathon", 1);
    setenv("JAVA_RASLOGFILE", log.c_str(), 1);
    unsetenv("JAVA_RASGROUPS");
    setenv("JAVA_RASCLASSES", "all", 1);
    rasTrace_init("Pathon");
    memset(rasTraceDescriptor.enable, 5, sizeof rasTraceDescriptor.enable);
    FakeJni jni;
    jclass cls = reinterpret_cast<jclass>(const_cast<char*>("pellam/qv/pr/PathDasher"));
    Java_pellam_qv_pr_PathDasher_cClassInitialize(&jni.env, cls);
    Java_pellam_qv_pr_PathDasher_cClassFinalize(&jni.env, cls);
    EXPECT_FALSE(jni.pending);

    std::string text = readFile(log);
    std::regex lines(
        "RASTRACE_INIT .*\n"
        ".*Java_pellam_qv_pr_PathDasher_cClassInitialize_1_64> \\[Entry\\]   cls 0x(0x)?[0-9a-f]+\n"
        ".*Java_pellam_qv_pr_PathDasher_cClassInitialize_3> \\[Exit\\]   return\n"
        ".*Java_pellam_qv_pr_PathDasher_cClassFinalize_1_64> \\[Entry\\]   cls 0x(0x)?[0-9a-f]+\n"
        ".*Java_pellam_qv_pr_PathDasher_cClassFinalize_4> \\[Exit\\]   return\n");
    EXPECT_TRUE(std::regex_match(text, lines)) << text;

    void* h = dlopen(fakeJvm().c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(h, nullptr);
    auto traces = reinterpret_cast<int (*)(uint32_t*, uint32_t*, void**)>(dlsym(h, "fakejvm_traces"));
    auto at = reinterpret_cast<void (*)(int, uint32_t*, const char**, uint32_t*)>(dlsym(h, "fakejvm_trace_at"));
    uint32_t id, arg;
    void* registered;
    ASSERT_EQ(traces(&id, &arg, &registered), 4);
    std::vector<uint32_t> points;
    for (int i = 0; i < 4; i++) {
        const char* kinds;
        at(i, &id, &kinds, &arg);
        EXPECT_EQ(id & 0xFF0000FFu, 0x08000005u) << i;
        uint32_t point = (id >> 8) & 0x3FFF;
        EXPECT_LT(point, static_cast<uint32_t>(QV_POINTS_DASHER_END)) << i;
        points.push_back(point);
        if (i % 2 == 0) {   // Entry: the class, one word
            EXPECT_STREQ(kinds, "\4") << i;
            EXPECT_EQ(arg, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(cls))) << i;
        } else {            // Exit "return": no arguments
            EXPECT_EQ(kinds, nullptr) << i;
        }
    }
    std::sort(points.begin(), points.end());
    EXPECT_EQ(std::unique(points.begin(), points.end()), points.end()) << "a point fired by two sites";

    // With the enable bytes off no point fires; the lines are still written.
    memset(rasTraceDescriptor.enable, 0, sizeof rasTraceDescriptor.enable);
    Java_pellam_qv_pr_PathDasher_cClassInitialize(&jni.env, cls);
    EXPECT_EQ(traces(&id, &arg, &registered), 4);
    EXPECT_NE(readFile(log), text);
    dlclose(h);
}

}  // namespace
