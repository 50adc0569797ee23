// Start-up of the compiler over the link vector: version checks, initialisation failures,
// options from the environment and the properties, processor detection, the compile history,
// the hooks written last, and the library's exports.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "committed_code.h"
#include "jit_compile.h"
#include "jit_hist.h"
#include "jit_options.h"
#include "jit_runtime.h"
#include "link_fixture.h"

namespace {

ClassClass *object_class, *serializable, *class_a;

int64_t seven(const uint32_t *) { return 7; }

void load_basic_classes(void)
{
    object_class = fixture_class("java/lang/Object", nullptr, {{"hashCode", "()I", ACC_PUBLIC, seven}});
    serializable = fixture_class("java/io/Serializable", nullptr, {}, {}, ACC_PUBLIC | ACC_INTERFACE | ACC_ABSTRACT);
    class_a = fixture_class("t/A", object_class,
                            {{"m", "()I", ACC_PUBLIC | ACC_STATIC, seven},
                             {"<clinit>", "()V", ACC_STATIC, seven},
                             {"s", "()I", ACC_PUBLIC | ACC_STATIC | ACC_SYNCHRONIZED, seven}},
                            {serializable});
    // Subclass before its superclass: registration must still go super first.
    fixture().loaded = {class_a, serializable, object_class};
}

void start(void)
{
    fixture_init();
    load_basic_classes();
    java_lang_Compiler_start(&fixture().lv);
}

bool hooks_written(void)
{
    Fixture &f = fixture();
    return f.invokeCompiledMethod != nullptr || f.CompilerLinkClass != nullptr || f.fi.init != nullptr ||
           f.vv.mmi.jit_compile.Java != nullptr || f.jitLockVar != nullptr;
}

TEST(StartUp, VersionMismatchesAreRefusedWithTheirReason)
{
    struct Case {
        int32_t word;
        int32_t mmi;
        int32_t varden;
        bool_t lossless;
        const char *expect;
    };
    const int32_t ok = JIT_LINK_VERSION_WORD;
    const Case cases[] = {
        {(6 << 24) | (44 << 16) | 3, 1, VARDEN_JIT_VERSION_WORD, 1,
         "version 44-3-6. The reason is lumora_java_version=44 must be 45.\n"},
        {(6 << 24) | (45 << 16) | 2, 1, VARDEN_JIT_VERSION_WORD, 1,
         "version 45-2-6. The reason is lumora_java_minor_version=2 must be 3.\n"},
        {(5 << 24) | (45 << 16) | 3, 1, VARDEN_JIT_VERSION_WORD, 1,
         "version 45-3-5. The reason is lumora_compiler_version=5 is wrong.\n"},
        {ok, 0, VARDEN_JIT_VERSION_WORD, 1,
         "The MMI JIT cannot be attached to this non-MMI JVM.\n\"Just-in-Time Compiler version 4.0-(Tamberlo)-Kelsar "
         "Version 1.3.1\" cannot adapt to this Java Virtual Machine version 45-3-6. The reason is get link vector "
         "failed.\n"},
        {ok, 1, (2 << 24) | (2 << 12) | 1, 1, "45-3-6. The reason is get link vector failed.\n"},
        {ok, 1, VARDEN_JIT_VERSION_WORD, 0,
         "version 45-3-6 (UseLosslessQuickOpcodes is FALSE). The reason is GET_UseLossLess=0 must be 1.\n"},
    };
    for (const Case &c : cases) {
        fixture_init();
        fixture().version_word = c.word;
        fixture().mmi_version = c.mmi;
        fixture().varden_version = c.varden;
        fixture().lossless = c.lossless;
        testing::internal::CaptureStderr();
        java_lang_Compiler_start(&fixture().lv);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.expect), std::string::npos) << err;
        EXPECT_EQ(err.rfind("\"Just-in-Time Compiler version 4.0-(Tamberlo)-Kelsar Version 1.3.1\" cannot adapt", 0) == 0 ||
                      c.mmi == 0,
                  true)
            << err;
        EXPECT_FALSE(hooks_written());
    }
}

TEST(StartUp, RegistryFailureWarnsAndInstallsNothing)
{
    fixture_malloc_fails = true;
    testing::internal::CaptureStderr();
    start();
    std::string err = testing::internal::GetCapturedStderr();
    fixture_malloc_fails = false;
    EXPECT_NE(err.find("Warning: Failed to initialize Just-in-Time Compiler. Will use interpreter.\n"),
              std::string::npos)
        << err;
    EXPECT_FALSE(hooks_written());
    EXPECT_EQ(class_a->methods[0].invoker, fixture_plain_java);   // classes untouched
}

TEST(StartUp, MemoryManagerFailureWarnsAndInstallsNothing)
{
    setenv("LUMORA_BUFSIZE", "12Q", 1);
    testing::internal::CaptureStderr();
    start();
    std::string err = testing::internal::GetCapturedStderr();
    unsetenv("LUMORA_BUFSIZE");
    EXPECT_NE(err.find("Warning: Failed to initialize Just-in-Time Compiler. Will use interpreter.\n"),
              std::string::npos);
    EXPECT_FALSE(hooks_written());
}

TEST(StartUp, HooksAreWrittenAndLoadedClassesRegisteredSuperFirst)
{
    start();
    Fixture &f = fixture();
    EXPECT_EQ(f.invokeCompiledMethod, jit_invokeCompiledEntryMethod);
    EXPECT_EQ(f.CompilerLinkClass, lumora_InitializeForCompiler);
    EXPECT_EQ(f.InitializeForCompiler, nullptr);
    EXPECT_EQ(f.CompilerFreeClass, lumora_CompilerFreeClass);
    EXPECT_EQ(f.PCinCompiledCode, jit_PCinCompiledCode);
    EXPECT_EQ(f.CompiledCodePCtoLineNo, jit_CompiledCodePCtoLineNo);
    EXPECT_EQ(f.CompiledFrameUpdate, jit_CompiledFrameUpdate);
    EXPECT_EQ(f.CompilerLoadClass, jit_CompilerLoadClass);
    EXPECT_EQ(f.lossless, 1);
    EXPECT_EQ(f.fi.init, fi_init);
    EXPECT_EQ(f.fi.set_mode, fi_set_mode);
    EXPECT_EQ(f.fi.set, fi_set);
    EXPECT_EQ(f.vv.mmi.jit_compile.Java, jit_invokeCompiledEntryMethod);
    EXPECT_EQ(f.vv.mmi.jit_compile.Jni, jit_invokeCompiledEntryMethod);
    EXPECT_EQ(f.vv.mmi.jit_compile.Lock, jit_mmi_global_compile_lock);
    EXPECT_EQ(f.jitLockVar, jitLock);
    EXPECT_EQ(f.jitUnlockVar, jitUnlock);
    EXPECT_EQ(lumora_mmipIARLow, 0x1000u);
    EXPECT_EQ(lumora_mmipIARHigh, 0x2000u);
    EXPECT_EQ(lumora_code_lock, 7);
    EXPECT_EQ(lumora_interfaceJavaIoSerializable, serializable);
    EXPECT_EQ(classJavaLangObject, nullptr);   // the fixture publishes no class word
    // Methods of the loaded classes are set up: selecting invokers and gates.
    MethodBlock *m = fixture_method(class_a, "m");
    EXPECT_TRUE(fixture_is_select_invoker(m->invoker));
    EXPECT_EQ(m->xe.jit_data.CompiledCode, jit_gate_entry(m));
    EXPECT_EQ(jit_gate_target(m), reinterpret_cast<void *>(_lumora_gate_compile));
    // <clinit> keeps the interpreter's invoker.
    EXPECT_EQ(fixture_method(class_a, "<clinit>")->invoker, fixture_plain_java);
    // Write barriers from the collector's modes.
    EXPECT_TRUE(PUTFIELD_WB_REQUIRED);
    EXPECT_TRUE(AASTORE_WB_REQUIRED);
    EXPECT_FALSE(ANEWARRAY_WB_REQUIRED);
    EXPECT_TRUE(IS_CARD_MARKING_REQUIRED);
    // The garbage collector's lock pair takes and releases the compiler's locks.
    ExecEnv *ee = lumora_EE();
    f.jitLockVar(ee);
    f.jitUnlockVar(ee);
    // A second start is recognised and does nothing.
    f.CompilerLinkClass = lumora_InitializeForCompiler;
    f.invokeCompiledMethod = nullptr;
    java_lang_Compiler_start(&f.lv);
    EXPECT_EQ(f.invokeCompiledMethod, nullptr);
}

TEST(StartUpDeathTest, ClassHierarchyCycleStopsTheProcess)
{
    fixture_init();
    ClassClass *x = fixture_class("t/X", nullptr, {});
    ClassClass *y = fixture_class("t/Y", x, {});
    x->superclass = y;
    fixture().loaded = {x, y};
    EXPECT_EXIT(java_lang_Compiler_start(&fixture().lv), testing::ExitedWithCode(255), "");
}

TEST(StartUp, ServiceabilityBlockIsPublished)
{
    start();
    const jit_ras_t *r = static_cast<const jit_ras_t *>(fixture().vv.jitRas);
    ASSERT_EQ(r, &jitRas);
    EXPECT_EQ(memcmp(r->eyecatcher, "JITRAS\0\0", 8), 0);
    EXPECT_EQ((uint32_t)r->bitpattern1, 0xAA55AA55u);
    EXPECT_EQ(r->length, 48);
    EXPECT_EQ(r->version, 0x10000);
    EXPECT_EQ(r->avl_tree_root, get_avl_tree_root_addr());
    EXPECT_EQ(r->lumora_mmipIARLow, &lumora_mmipIARLow);
    EXPECT_EQ(r->lumora_mmipIARHigh, &lumora_mmipIARHigh);
}

TEST(StartUp, OptionsFromEnvironmentAndProperties)
{
    setenv("LUMORA_COMPILEOPT", "NQIMPACT", 1);
    fixture_init();
    fixture().properties = {{"com.varden.jit.compileopt.more", "NSCHEDULE"},
                            {"com.varden.jit.debugopt", "break_after"},
                            {"unrelated", "NCHA"}};
    load_basic_classes();
    java_lang_Compiler_start(&fixture().lv);
    unsetenv("LUMORA_COMPILEOPT");
    EXPECT_TRUE(queryOption("NQIMPACT"));
    EXPECT_TRUE(queryOption("NSCHEDULE"));
    EXPECT_FALSE(queryOption("NCHA"));
    EXPECT_FALSE(queryOption("NMMI2JIT"));   // the default applies only without options
    EXPECT_TRUE(optionsSet.debug);
    EXPECT_TRUE(queryOption("break_after"));
}

TEST(StartUp, TitleBannerOnTheErrorStream)
{
    setenv("LUMORA_COMPILEOPT", "TITLE", 1);
    unsetenv("VARDEN_MIXED_MODE_THRESHOLD");
    testing::internal::CaptureStderr();
    start();
    std::string err = testing::internal::GetCapturedStderr();
    unsetenv("LUMORA_COMPILEOPT");
    EXPECT_NE(err.find("4.0-(Tamberlo)-Kelsar Version 1.3.1"), std::string::npos) << err;
    std::string cpus = std::to_string(lumora_processor_num) + "-cpu" + (lumora_processor_num > 1 ? "s" : "");
    EXPECT_NE(err.find("for POSIX on "), std::string::npos) << err;
    EXPECT_NE(err.find(cpus + ", pg=" + std::to_string(lumora_page_size) + ", mmi=-1\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Global Options:"), std::string::npos) << err;
}

TEST(StartUp, EmptyCompileOptionsTakeTheDefault)
{
    setenv("LUMORA_COMPILEOPT", "", 1);
    start();
    unsetenv("LUMORA_COMPILEOPT");
    EXPECT_TRUE(queryOption("NMMI2JIT"));
    EXPECT_TRUE(queryOption("NDOPT_SCHEDULE"));
    EXPECT_TRUE(queryOption("NCOLORQUAD"));
}

// In mode 2 the memory manager hands out nothing, so the compiler cannot run: start-up ends
// with the warning after reading what that mode reads.
TEST(StartUp, ModeTwoReadsOnlyTheDebugProperty)
{
    setenv("LUMORA_COMPILEOPT", "NQIMPACT", 1);
    fixture_init();
    fixture().jvm.mode = 2;
    fixture().properties = {{"com.varden.jit.compileopt", "NSCHEDULE"}, {"com.varden.jit.debugopt", "break_after"}};
    load_basic_classes();
    testing::internal::CaptureStderr();
    java_lang_Compiler_start(&fixture().lv);
    std::string err = testing::internal::GetCapturedStderr();
    unsetenv("LUMORA_COMPILEOPT");
    EXPECT_NE(err.find("Warning: Failed to initialize Just-in-Time Compiler."), std::string::npos);
    EXPECT_FALSE(optionsSet.compile);
    EXPECT_TRUE(optionsSet.debug);
    EXPECT_TRUE(queryOption("break_after"));
    // The loaded classes are not registered.
    EXPECT_EQ(fixture_method(class_a, "m")->invoker, fixture_plain_java);
    EXPECT_FALSE(hooks_written());
}

TEST(StartUp, ProcessorTypeFromTheEnvironmentLowersTheFeatures)
{
    ASSERT_EQ(_CPUID_SUPPORT(), 1);
    uint32_t cpu = _GET_CPU_TYPE();
    setenv("LUMORA_PROCESSOR_TYPE", "5", 1);
    setenv("LUMORA_COMPILEOPT", "SSE_CODEGEN;SSE2_CODEGEN", 1);
    start();
    unsetenv("LUMORA_PROCESSOR_TYPE");
    unsetenv("LUMORA_COMPILEOPT");
    EXPECT_EQ(lumora_processor_type, 3);
    EXPECT_EQ(lumora_processor_mmx_support, (cpu & CPU_MMX) ? 1 : 0);
    EXPECT_EQ(lumora_processor_cmov_support, 0);
    EXPECT_EQ(lumora_processor_sse_support, 0);
    EXPECT_EQ(lumora_processor_sse2_support, 0);
    EXPECT_EQ(lumora_processor_num, (int)sysconf(_SC_NPROCESSORS_ONLN));
    EXPECT_EQ(lumora_page_size, (int)sysconf(_SC_PAGESIZE));
    EXPECT_EQ(lumora_os_type, 5);
    EXPECT_EQ(jit_atomic_tas_is_locked(), lumora_processor_num > 1);
}

TEST(StartUp, ProcessorTypeOfTheHost)
{
    setenv("LUMORA_COMPILEOPT", "SSE2_CODEGEN", 1);
    start();
    unsetenv("LUMORA_COMPILEOPT");
    uint32_t cpu = _GET_CPU_TYPE();
    int expect = 4;
    switch (cpu & 0x700) {
    case 0x400: expect = 2; break;
    case 0x500: expect = 3; break;
    case 0x700: expect = 5; break;
    }
    EXPECT_EQ(lumora_processor_type, expect);
    EXPECT_EQ(lumora_processor_sse_support, 0);   // SSE_CODEGEN not given
    EXPECT_EQ(lumora_processor_sse2_support, (cpu & CPU_SSE2) ? 1 : 0);
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(StartUp, HistoryFileHasItsHeaderAndAppendsWithPlus)
{
    std::string path = testing::TempDir() + "lumora_hist_" + std::to_string(getpid()) + ".txt";
    {
        std::ofstream out(path);
        out << "earlier\n";
    }
    setenv("LUMORA_COMPILING", ("+" + path).c_str(), 1);
    setenv("LUMORA_COMPILEOPT", "NQIMPACT", 1);
    start();
    unsetenv("LUMORA_COMPILING");
    unsetenv("LUMORA_COMPILEOPT");
    ASSERT_NE(hist_fp, nullptr);
    // COMPILING and LOADING were switched on: the registration of the loaded classes is traced.
    EXPECT_TRUE(queryOption("COMPILING"));
    std::string h = read_file(path);
    EXPECT_EQ(h.rfind("earlier\n\n**** LUMORA Compile History **** ", 0), 0u) << h;
    EXPECT_NE(h.find("Resolving "), std::string::npos) << h;
    EXPECT_NE(h.find("[t/A]* "), std::string::npos) << h;
    unlink(path.c_str());
}

TEST(StartUp, HistoryFileThatCannotBeOpenedLeavesTheHistoryOff)
{
    setenv("LUMORA_COMPILING", "/nonexistent-dir/x/hist", 1);
    start();
    unsetenv("LUMORA_COMPILING");
    EXPECT_EQ(hist_fp, nullptr);
}

TEST(Exports, VersionTextAndClassLibraryMark)
{
    char buf[64];
    memset(buf, 'x', sizeof buf);
    jit_CompilerVersion(buf, sizeof buf);
    EXPECT_STREQ(buf, "4.0-(Tamberlo)-Kelsar Version 1.3.1");
    memset(buf, 'x', sizeof buf);
    jit_CompilerVersion(buf, 3);
    EXPECT_EQ(std::string(buf, 4), "4.0x");   // no terminator when it does not fit
    EXPECT_EQ(__VARDEN_CLASS_LIBRARY(), 1);
}

TEST(Exports, SharedLibraryExportsTheEntryPoints)
{
    void *h = dlopen(LUMORA_SO, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    EXPECT_NE(dlsym(h, "java_lang_Compiler_start"), nullptr);
    EXPECT_NE(dlsym(h, "jit_CompilerVersion"), nullptr);
    auto mark = reinterpret_cast<int (*)(void)>(dlsym(h, "__VARDEN_CLASS_LIBRARY"));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark(), 1);
    dlclose(h);
}

}  // namespace
