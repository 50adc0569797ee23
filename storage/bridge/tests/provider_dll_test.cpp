// The provider wrapper and its module over small provider libraries that sit beside the
// program (the wrapper's own directory when it is linked in).
#include "provider_dll.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace stavrin;

namespace {

void expectMissing(const StorageReturn& r) {
    EXPECT_EQ(r.iReturnCode, -3);
    EXPECT_EQ(r.iAPIReturnCode | r.iIOCTLReturnCode | r.iRetryNumber | (int32_t)r.iunSignedReturnValue |
                  r.iSignedReturnValue,
              0);
}

TEST(ProviderDll, MissingLibraryAnswersMinusThreeEverywhere) {
    ProviderDll p("StubNotThere");
    EXPECT_EQ(p.loaded, 0u);
    EXPECT_EQ((uint32_t)p.loadStatus, kNotLoaded);
    uint32_t status = 0;
    EXPECT_EQ(p.ConstructorOK(&status), 0);
    EXPECT_EQ(status, 0x77770000u);
    uint8_t record[256] = {};
    expectMissing(p.AdapterInfo(StorageAddress{}, (uint32_t)(uintptr_t)record));
    expectMissing(p.IsSubSystemPresent(&status));
    Version v{};
    EXPECT_EQ(p.GetDLLVersion(&v), -3);
    uint32_t tones[1] = {440};
    EXPECT_EQ(p.PlayAlarm(tones, tones, 1), 0);
}

TEST(ProviderDll, LibraryWithOneProcedure) {
    ProviderDll p("StubTypeOnly");
    ASSERT_EQ(p.loaded, 1u);
    EXPECT_EQ(p.loadStatus, 0);
    DllType t{};
    EXPECT_EQ(p.GetDLLType(&t), 42);
    EXPECT_EQ(std::string((char*)t.baDllName, 8), "STUB    ");
    Version v{};
    EXPECT_EQ(p.GetDLLVersion(&v), -3);
    uint32_t status = 0;
    EXPECT_EQ(p.ConstructorOK(&status), 0);
    EXPECT_EQ(status, 0x77770001u);
    // The base classes' interface versions answer without a procedure.
    EXPECT_EQ(p.StorageProvider::GetStorageIntfVersion(&v), 0);
    EXPECT_EQ(v.iMinorVersion, 6);
}

TEST(ProviderDll, EachSlotCallsTheProcedureOfItsName) {
    ProviderDll p("StubSlots");
    ASSERT_EQ(p.loaded, 1u);
    StorageAddress a{};
    a.iAdapterID = 3;
    char buffer[64] = {};
    StorageReturn r = p.GetAdapterFruData(a, buffer);
    EXPECT_STREQ(buffer, "GetAdapterFruData");
    EXPECT_EQ(r.iAPIReturnCode, 27);
    EXPECT_EQ(r.iunSignedReturnValue, 3u) << "the address reaches the procedure by value";
    r = p.GetDriveFruData(a, buffer);
    EXPECT_STREQ(buffer, "GetDriveFruData");
    EXPECT_EQ(r.iAPIReturnCode, 32);
    EXPECT_EQ(p.GetClusterDllVersion(a, buffer), 56);
    EXPECT_STREQ(buffer, "GetClusterDllVersion");
    uint32_t status = 0;
    EXPECT_EQ(p.ConstructorOK(&status), 7);
    EXPECT_EQ(status, 0x1234u);
}

TEST(DllModule, UseCount) {
    DllModule m("StubTypeOnly");
    ASSERT_NE(m.handle, 0u);
    EXPECT_EQ(m.uses, 1);
    EXPECT_EQ(m.load(), 1);
    EXPECT_EQ(m.uses, 2);
    EXPECT_EQ(m.unload(), 1);
    EXPECT_NE(m.handle, 0u) << "one use left";
    EXPECT_NE(m.procedure("GetDLLType"), nullptr);
    EXPECT_EQ(m.unload(), 1);
    EXPECT_EQ(m.handle, 0u);
    EXPECT_EQ(m.procedure("GetDLLType"), nullptr);
    EXPECT_EQ(m.unload(), 1) << "nothing loaded";
}

// Only a bare library name beside the bridge is loaded: paths, "..", separators, suffixes
// and empty or overlong names are refused, whether or not the file they name exists.
TEST(DllModule, LoadsOnlyBareNamesFromItsOwnDirectory) {
    char file[1024];
    providerFile("StubTypeOnly", file, sizeof file);
    std::string own = file;
    ASSERT_NE(own.find("/libStubTypeOnly.so"), std::string::npos) << own;
    std::string dir = own.substr(0, own.rfind('/'));
    const std::string refused[] = {
        own, dir + "/StubTypeOnly", "../tests/StubTypeOnly", "./StubTypeOnly",
        "sub/StubTypeOnly", "..\\StubTypeOnly", "StubTypeOnly.so", "libStubTypeOnly.so",
        "Stub TypeOnly", "", "..", std::string(65, 'A'),
    };
    for (const std::string& name : refused) {
        EXPECT_STREQ(providerFile(name.c_str(), file, sizeof file), "") << name;
        DllModule m(name.c_str());
        EXPECT_EQ(m.handle, 0u) << name;
        ProviderDll p(name.c_str());
        EXPECT_EQ((uint32_t)p.loadStatus, kNotLoaded) << name;
    }
    // A buffer too small for the path gives nothing rather than a cut path.
    EXPECT_STREQ(providerFile("StubTypeOnly", file, 8), "");
}

}  // namespace
