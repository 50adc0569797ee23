#include "orx.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string modDir() {
    const char* d = getenv("ORX_TEST_MODULES");
    return d ? d : ".";
}

struct ModuleTest : ::testing::Test {
    void SetUp() override { setenv("ORX_LIBPATH", ("/nonexistent;" + modDir()).c_str(), 1); }
    void TearDown() override { unsetenv("ORX_LIBPATH"); }
};

TEST_F(ModuleTest, LoadsByBareNameInAnyCaseAndWithDllSuffix) {
    const char* names[] = {"OrxTestMod", "ORXTESTMOD", "orxtestmod.dll", "OrxTestMod.DLL"};
    OrxHModule first = 0;
    for (const char* n : names) {
        char fail[64] = "x";
        OrxHModule h = 0;
        ASSERT_EQ(OrxLoadModule(fail, sizeof fail, n, &h), ORX_NO_ERROR) << n;
        EXPECT_STREQ(fail, "");
        EXPECT_GT(h, 1u);
        EXPECT_LE(h, 0xFFFFu);
        if (!first) first = h;
        EXPECT_EQ(h, first) << "same module, same handle";
    }
    // Four uses: the module stays until the fourth free.
    for (int i = 0; i < 4; i++) {
        void* p = nullptr;
        ASSERT_EQ(OrxQueryProcAddr(first, 0, "OrxTestKey", &p), ORX_NO_ERROR) << i;
        EXPECT_EQ(OrxFreeModule(first), ORX_NO_ERROR);
    }
    EXPECT_EQ(OrxFreeModule(first), ORX_ERROR_INVALID_HANDLE);
    void* p = nullptr;
    EXPECT_EQ(OrxQueryProcAddr(first, 0, "OrxTestKey", &p), ORX_ERROR_INVALID_HANDLE);
}

TEST_F(ModuleTest, LoadsByPathWithBackslashesAndDllName) {
    std::string path = modDir() + "/OrxTestMod.dll";
    for (auto& c : path) if (c == '/') c = '\\';
    char fail[64];
    OrxHModule h = 0;
    ASSERT_EQ(OrxLoadModule(fail, sizeof fail, path.c_str(), &h), ORX_NO_ERROR);
    char name[512];
    ASSERT_EQ(OrxQueryModuleName(h, sizeof name, name), ORX_NO_ERROR);
    EXPECT_EQ(std::string(name), modDir() + "/libOrxTestMod.so");
    char tiny[8];
    EXPECT_EQ(OrxQueryModuleName(h, sizeof tiny, tiny), ORX_ERROR_BUFFER_OVERFLOW);
    OrxHModule again = 0;
    EXPECT_EQ(OrxQueryModuleHandle("OrxTestMod", &again), ORX_NO_ERROR);
    EXPECT_EQ(again, h);
    EXPECT_EQ(OrxFreeModule(h), ORX_NO_ERROR);
    EXPECT_EQ(OrxQueryModuleHandle("OrxTestMod", &again), ORX_ERROR_FILE_NOT_FOUND)
        << "no load without a use";
}

TEST_F(ModuleTest, ProceduresByNameAndOrdinal) {
    char fail[64];
    OrxHModule h = 0;
    ASSERT_EQ(OrxLoadModule(fail, sizeof fail, "OrxTestMod", &h), ORX_NO_ERROR);
    void* p = nullptr;
    ASSERT_EQ(OrxQueryProcAddr(h, 146, nullptr, &p), ORX_NO_ERROR);
    EXPECT_EQ(((int (*)(int, int))p)(40, 2), 42);
    ASSERT_EQ(OrxQueryProcAddr(h, 136, nullptr, &p), ORX_NO_ERROR);
    EXPECT_EQ(((int (*)(int))p)(21), 42);
    ASSERT_EQ(OrxQueryProcAddr(h, 49, nullptr, &p), ORX_NO_ERROR);
    EXPECT_EQ(((int (*)())p)(), 4711);
    // A name wins over the ordinal.
    ASSERT_EQ(OrxQueryProcAddr(h, 146, "OrxTestKey", &p), ORX_NO_ERROR);
    EXPECT_EQ(((int (*)())p)(), 4711);

    struct { uint32_t ord; const char* name; OrxRc rc; } bad[] = {
        {0, nullptr, ORX_ERROR_INVALID_ORDINAL},
        {101, nullptr, ORX_ERROR_INVALID_ORDINAL},         // not in the table
        {77, nullptr, ORX_ERROR_INVALID_ORDINAL},          // in the table, not exported
        {0x10000, nullptr, ORX_ERROR_INVALID_ORDINAL},
        {0, "OrxTestNothing", ORX_ERROR_PROC_NOT_FOUND},
        {0, "malloc", ORX_ERROR_PROC_NOT_FOUND},           // the runtime's, not the module's
        {0, "OrxLoadModule", ORX_ERROR_PROC_NOT_FOUND},    // a library it links
        {0, "OrxOrdinalTable", ORX_NO_ERROR},
    };
    for (auto& b : bad) {
        p = (void*)1;
        EXPECT_EQ(OrxQueryProcAddr(h, b.ord, b.name, &p), b.rc) << b.ord << " " << (b.name ? b.name : "-");
        if (b.rc) {
            EXPECT_EQ(p, nullptr);
        }
    }
    EXPECT_EQ(OrxQueryProcAddr(h, 0, "OrxTestKey", nullptr), ORX_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(OrxQueryProcAddr(0, 0, "OrxTestKey", &p), ORX_ERROR_INVALID_HANDLE);
    EXPECT_EQ(OrxQueryProcAddr(999, 0, "OrxTestKey", &p), ORX_ERROR_INVALID_HANDLE);
    EXPECT_EQ(OrxFreeModule(h), ORX_NO_ERROR);
}

TEST_F(ModuleTest, ModuleWithoutOrdinalTableFindsNoOrdinal) {
    char fail[64];
    OrxHModule plain = 0, withTable = 0;
    ASSERT_EQ(OrxLoadModule(fail, sizeof fail, "OrxTestMod", &withTable), ORX_NO_ERROR);
    ASSERT_EQ(OrxLoadModule(fail, sizeof fail, "OrxPlainMod", &plain), ORX_NO_ERROR);
    EXPECT_NE(plain, withTable);
    void* p = nullptr;
    EXPECT_EQ(OrxQueryProcAddr(plain, 146, nullptr, &p), ORX_ERROR_INVALID_ORDINAL);
    ASSERT_EQ(OrxQueryProcAddr(plain, 0, "OrxPlainValue", &p), ORX_NO_ERROR);
    EXPECT_EQ(((int (*)())p)(), 17);
    EXPECT_EQ(OrxFreeModule(plain), ORX_NO_ERROR);
    EXPECT_EQ(OrxFreeModule(withTable), ORX_NO_ERROR);
}

TEST_F(ModuleTest, FailuresNameTheFailingModule) {
    struct { const char* name; OrxRc rc; const char* culprit; } cases[] = {
        {"NOSUCHMOD", ORX_ERROR_FILE_NOT_FOUND, "NOSUCHMOD"},
        {"C:\\Orthex\\DLL\\NOSUCH.DLL", ORX_ERROR_FILE_NOT_FOUND, "NOSUCH.DLL"},
        {"OrxNeedsGone", ORX_ERROR_FILE_NOT_FOUND, "libOrxGone.so"},
        {"", ORX_ERROR_INVALID_NAME, ""},
    };
    for (auto& c : cases) {
        char fail[64] = "x";
        OrxHModule h = 77;
        EXPECT_EQ(OrxLoadModule(fail, sizeof fail, c.name, &h), c.rc) << c.name;
        EXPECT_STREQ(fail, c.culprit) << c.name;
        EXPECT_EQ(h, 0u);
    }
    char small[4];
    OrxHModule h;
    EXPECT_EQ(OrxLoadModule(small, sizeof small, "NOSUCHMOD", &h), ORX_ERROR_FILE_NOT_FOUND);
    EXPECT_STREQ(small, "NOS");
    EXPECT_EQ(OrxLoadModule(nullptr, 0, "NOSUCHMOD", &h), ORX_ERROR_FILE_NOT_FOUND);
}

TEST_F(ModuleTest, KernelServicesModuleByName) {
    // Already loaded with the program: found by the dynamic linker under its own name.
    unsetenv("ORX_LIBPATH");
    char fail[64];
    OrxHModule h = 0;
    ASSERT_EQ(OrxLoadModule(fail, sizeof fail, "ORX", &h), ORX_NO_ERROR) << fail;
    void* p = nullptr;
    ASSERT_EQ(OrxQueryProcAddr(h, 0, "OrxSleep", &p), ORX_NO_ERROR);
    EXPECT_EQ(p, (void*)&OrxSleep);
    EXPECT_EQ(OrxFreeModule(h), ORX_NO_ERROR);
}

TEST_F(ModuleTest, BareNameNeedsTheSearchPath) {
    unsetenv("ORX_LIBPATH");
    char fail[64];
    OrxHModule h;
    EXPECT_EQ(OrxLoadModule(fail, sizeof fail, "OrxTestMod", &h), ORX_ERROR_FILE_NOT_FOUND);
    EXPECT_STREQ(fail, "OrxTestMod");
}

TEST_F(ModuleTest, ProgramAndCodeAddresses) {
    char name[512];
    ASSERT_EQ(OrxQueryModuleName(1, sizeof name, name), ORX_NO_ERROR);
    EXPECT_NE(std::string(name).find("orx_test"), std::string::npos) << name;
    EXPECT_EQ(OrxFreeModule(1), ORX_ERROR_INVALID_ACCESS);

    char fail[64];
    OrxHModule h = 0;
    ASSERT_EQ(OrxLoadModule(fail, sizeof fail, "OrxTestMod", &h), ORX_NO_ERROR);
    void* p = nullptr;
    ASSERT_EQ(OrxQueryProcAddr(h, 146, nullptr, &p), ORX_NO_ERROR);
    OrxHModule from = 0;
    uint32_t obj = 9, offset = 0;
    ASSERT_EQ(OrxQueryModFromEIP(&from, &obj, sizeof name, name, &offset, (uintptr_t)p + 1), ORX_NO_ERROR);
    EXPECT_EQ(from, h);
    EXPECT_EQ(obj, 0u);
    EXPECT_GT(offset, 0u);
    EXPECT_EQ(std::string(name), modDir() + "/libOrxTestMod.so");
    // The kernel services' own module gets a handle of its own.
    ASSERT_EQ(OrxQueryModFromEIP(&from, &obj, sizeof name, name, &offset, (uintptr_t)&OrxLoadModule), ORX_NO_ERROR);
    EXPECT_NE(from, h);
    EXPECT_NE(std::string(name).find("liborx.so"), std::string::npos) << name;
    EXPECT_EQ(OrxFreeModule(h), ORX_NO_ERROR);
}

}  // namespace
