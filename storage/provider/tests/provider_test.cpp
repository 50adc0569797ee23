// The provider library end to end: loaded by name, its procedures resolved and called as
// the storage bridge calls them, the simulated adapter logging every request and keeping
// the configuration the commands change.
#include "provider_fixture.h"

#include <set>

namespace corvath_test {
namespace {

void expectCode(const StorageReturn& r, int code) {
    EXPECT_EQ(r.iReturnCode, code);
    EXPECT_EQ(r.iAPIReturnCode, 0);
    EXPECT_EQ(r.iIOCTLReturnCode, 0);
    EXPECT_EQ(r.iRetryNumber, 0);
    EXPECT_EQ(r.iunSignedReturnValue, 0u);
}

const raidsim::Request* lastOf(uint8_t command) {
    const raidsim::Request* found = nullptr;
    for (const auto& r : raidsim::log())
        if (r.command() == command)
            found = &r;
    return found;
}

std::vector<uint8_t> commandBytes(const raidsim::Request& r) {
    return std::vector<uint8_t>(r.block + 20, r.block + 36);
}

TEST_F(Provider, ExportsEveryProcedureOfTheTableButTheInternalOnes) {
    std::set<std::string> internal = {"FailActiveToPassive", "DeleteVirtDevCore"};
    int exported = 0;
#define STORAGE_PROC(slot, name, ret, params, args, kind, exp) \
    if (dlsym(lib, #name)) exported++; else EXPECT_TRUE(internal.count(#name)) << #name;
#define RAID_PROC STORAGE_PROC
#include "storage/procedures.def"
    EXPECT_EQ(exported, 147);
    EXPECT_EQ(dlsym(lib, "FailActiveToPassive"), nullptr);
    EXPECT_EQ(dlsym(lib, "DeleteVirtDevCore"), nullptr);
}

TEST_F(Provider, ConstantAnswers) {
    uint32_t status = 0xAAAA;
    EXPECT_EQ(PROC(ConstructorOK)(&status), 1);
    EXPECT_EQ(status, 0u);

    DllType t;
    std::memset(&t, 0xEE, sizeof t);
    EXPECT_EQ(PROC(GetDLLType)(&t), 0);
    const uint8_t expect[32] = {2, 0xEE, 0xEE, 0xEE, 'V', 'A', 'R', 'D', 'E', 'N', ' ', ' ',
                                'C', 'o', 'r', 'v', 'a', 't', 'h', ' ', 1, 0, 0, 0, 1, 0, 0, 0,
                                0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&t, expect, 32), 0) << "bytes 1-3 keep the caller's values";

    Version v;
    std::memset(&v, 0xEE, sizeof v);
    EXPECT_EQ(PROC(GetDLLVersion)(&v), 0);
    EXPECT_EQ(v.iMajorVersion, 4);
    EXPECT_EQ(v.iMinorVersion, 0);
    EXPECT_EQ(v.iMaintVersion, 0);
    EXPECT_EQ(v.b3MValid, 3);
    EXPECT_EQ(v.bTextValid, 0);
    EXPECT_EQ(v.baTextVersion[0], 0xEE);
    EXPECT_EQ(v.sResv, (int16_t)0xEEEE);
    std::memset(&v, 0xEE, sizeof v);
    EXPECT_EQ(PROC(GetStorageIntfVersion)(&v), 0);
    EXPECT_EQ(v.iMinorVersion, 6);
    EXPECT_EQ(v.b3MValid, 0xEE) << "nothing else is written";
    EXPECT_EQ(PROC(GetRaidIntfVersion)(&v), 0);
    EXPECT_EQ(v.iMajorVersion, 0);
    EXPECT_EQ(v.iMinorVersion, 6);
    EXPECT_EQ(v.b3MValid, 3);

    StorageAddress s;
    std::memset(&s, 0xEE, sizeof s);
    EXPECT_EQ(PROC(GetAddressScheme)(&s), 0);
    EXPECT_EQ(s.iEnclosureID, 0xEEEE);
    EXPECT_EQ(s.iAdapterID, 0);
    EXPECT_EQ(s.iResv4, 0);
    EXPECT_EQ(s.lMap, 0x770u);
    EXPECT_EQ(std::memcmp(s.cDllName, "Corvath ", 8), 0);

    // The limits record is 28 bytes: nothing behind it is written.
    uint8_t limits[40];
    std::memset(limits, 0xEE, sizeof limits);
    EXPECT_EQ(PROC(GetMaxValues)(reinterpret_cast<MaxValues*>(limits)), 0);
    const uint16_t words[14] = {0, 0xEEEE, 0, 0, 20, 8, 8, 4, 15, 8, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(limits, words, 28), 0);
    for (int i = 28; i < 40; i++)
        EXPECT_EQ(limits[i], 0xEE);

    uint32_t present = 7;
    expectCode(PROC(IsStoragePresent)(&present), STOR_NOT_SUPPORTED);
    EXPECT_EQ(present, 0u);
    expectCode(PROC(SendEventToOSEventLog)(nullptr), 0);
    EXPECT_EQ(PROC(GetClusterDllVersion)(addr(), nullptr), -1);
    EXPECT_TRUE(raidsim::log().empty());
}

TEST_F(Provider, NotSupportedSlotsAnswerMinusOneWhateverTheArguments) {
    StorageAddress bad = addr(99, 99, 99, 99, 99);
    expectCode(PROC(ExecuteAdapterDiagnostics)(bad, 1, 2), STOR_NOT_SUPPORTED);
    expectCode(PROC(FormatDevice)(bad), STOR_NOT_SUPPORTED);
    expectCode(PROC(ReadDevice)(bad, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13), STOR_NOT_SUPPORTED);
    expectCode(PROC(DuplicateVirtDev)(bad), STOR_NOT_SUPPORTED);
    expectCode(PROC(CreateArray)(bad, 0, 0), STOR_NOT_SUPPORTED);
    expectCode(PROC(FindHotPCISlots)(0), STOR_NOT_SUPPORTED);
    expectCode(PROC(MigrateVirtDev)(bad, 0), STOR_NOT_SUPPORTED);
    expectCode(PROC(RebuildPhysDev)(bad), STOR_NOT_SUPPORTED);
    expectCode(PROC(GetVirtDevStatistics)(bad, 0), STOR_NOT_SUPPORTED);
    EXPECT_TRUE(raidsim::log().empty());
}

TEST_F(Provider, WithoutTheObjectProceduresAnswerMinusThree) {
    auto hook = reinterpret_cast<uint32_t (*)(uint32_t, uint32_t)>(sym("CorvathInitTerm"));
    EXPECT_EQ(hook(0, 7), 0u) << "an unknown flag";
    ASSERT_EQ(hook(0, 1), 1u);
    uint32_t status = 5;
    EXPECT_EQ(PROC(ConstructorOK)(&status), 0);
    EXPECT_EQ(status, 5u);
    Version v{};
    EXPECT_EQ(PROC(GetDLLVersion)(&v), STOR_NO_PROVIDER);
    StorageReturn r = PROC(CreateVirtDev)(addr(), 5, 300, 0, 4, nullptr, 0);
    expectCode(r, STOR_NO_PROVIDER);
    PROC(PlayAlarm)(nullptr, nullptr, 3);   // returns without touching its arrays
    EXPECT_TRUE(raidsim::log().empty());
    ASSERT_EQ(hook(0, 0), 1u);
    EXPECT_EQ(PROC(ConstructorOK)(&status), 1);
}

class NoDriver : public Provider {
    void prepare() override { orxRegisterDevice(raidsim::kDeviceName, nullptr, nullptr); }
};

TEST_F(NoDriver, TheProviderExistsButIsNotReady) {
    uint32_t status = 0;
    EXPECT_EQ(PROC(ConstructorOK)(&status), 0);
    EXPECT_EQ(status, 0x10000u);
    uint16_t count = 9;
    expectCode(PROC(GetVirtDevCount)(addr(), &count, nullptr, 0), STOR_NOT_FOUND);
    expectCode(PROC(GetSupportedFeatures)(addr(), nullptr), STOR_INVALID);
    uint8_t features[512];
    expectCode(PROC(GetSupportedFeatures)(addr(), features), STOR_NOT_FOUND);
}

// The worked case: a RAID-5 drive over four devices, read back, migrated and deleted.
TEST_F(Provider, Raid5DriveCreatedReadBackMigratedAndDeleted) {
    auto m = members({{0, 0}, {0, 1}, {0, 2}, {0, 3}});
    StorageReturn r = PROC(CreateVirtDev)(addr(0, 0, 0), 5, 300, 0, 4, m.data(), 0);
    expectCode(r, 0);

    // Adapter information (0x05, then 0x05 and page 5 for RaidAdapterInfo), the record,
    // the refresh, and for the adapter's only drive the channel-speed step (features).
    EXPECT_EQ(raidsim::commands(), (std::vector<uint8_t>{0x05, 0x05, 0xBC, 0x18, 0x38, 0x40}));
    const raidsim::Request* create = lastOf(0x18);
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(commandBytes(*create), (std::vector<uint8_t>{0x18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(create->length(), 204u);
    ASSERT_EQ(create->data.size(), 204u);
    const uint8_t* rec = create->data.data();
    EXPECT_EQ(rec[0] | rec[1] << 8, (0 << 5) | 12 | (31 << 8)) << "array, month, day";
    EXPECT_EQ(rec[2], 3);
    EXPECT_EQ(rec[3], 0x85) << "level 5, write-back from the adapter's information";
    EXPECT_EQ(rec[4], 4);
    EXPECT_EQ(rec[5], 6) << "stripe code of the template record";
    EXPECT_EQ(rec[7], 99);
    EXPECT_EQ(rec[8] | rec[9] | rec[10] | rec[11], 0);
    for (int k = 0; k < 16; k++) {
        const uint8_t* e = rec + 12 + 12 * k;
        uint32_t start, length;
        std::memcpy(&start, e + 4, 4);
        std::memcpy(&length, e + 8, 4);
        SCOPED_TRACE(k);
        EXPECT_EQ(e[0], 0);
        EXPECT_EQ(e[1], k < 4 ? k : 0);
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(length, k < 4 ? 204800u : 0u) << "(300 + 300 / 3) / 4 mebibytes each";
    }

    // The adapter keeps the drive and sized it; its members are online.
    EXPECT_EQ(ad().config.bNoOfVirtDrives, 1);
    EXPECT_EQ(ad().drive(0).bState, 3);
    EXPECT_EQ(ad().drive(0).lVirtDriveSize, 3u * 204800);
    for (int t = 0; t < 4; t++)
        EXPECT_EQ(ad().dev(0, t).bState, raidsim::DEV_ONLINE);
    EXPECT_EQ(ad().dev(1, 0).bState, raidsim::DEV_READY);

    // Read back through the queries.
    uint16_t count = 0;
    StorageAddress list[2];
    std::memset(list, 0xEE, sizeof list);
    expectCode(PROC(GetVirtDevCount)(addr(), &count, list, sizeof list), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(list[0].iVirtDevID, 0);
    EXPECT_EQ(list[1].iVirtDevID, 0xEEEE);
    StorageAddress first = addr(0, 7, 0);
    expectCode(PROC(GetFirstVirtDev)(&first), 0);
    EXPECT_EQ(first.iVirtDevID, 0);
    StorageAddress other = addr(0, 7, 1);
    expectCode(PROC(GetLastVirtDev)(&other), STOR_INVALID);
    uint16_t arrays = 9;
    expectCode(PROC(GetArrayCount)(addr(), &arrays, 0, 0), 0);
    EXPECT_EQ(arrays, 1);
    VirtDevInfo info;
    std::memset(&info, 0xEE, sizeof info);
    expectCode(PROC(GetVirtDevInfo)(addr(0, 0), &info), 0);
    EXPECT_EQ(info.state, 3);
    EXPECT_EQ(info.level, 5);
    EXPECT_EQ(info.members, 4);
    EXPECT_EQ(info.stripeSize, 32u);
    EXPECT_EQ(info.flags, 1u) << "write-back";
    EXPECT_EQ(info.size, 614400u * 2048);
    EXPECT_EQ(info.capacity.lSectorCount, 614400u);
    EXPECT_EQ(info.capacity.lSectorSize, 512u);
    EXPECT_EQ(info.addr.iAdapterID, 0);
    DeviceSize size{};
    expectCode(PROC(GetVirtDevSize)(addr(0, 0), &size), 0);
    EXPECT_EQ(size.lSectorCount, 614400u);

    // Migrate: a fifth member added.
    raidsim::clearLog();
    auto more = members({{1, 0}});
    expectCode(PROC(IncreaseVirtDevSizes)(addr(0, 0), 0, 0, 0, more.data(), 1), 0);
    EXPECT_EQ(raidsim::commands(), (std::vector<uint8_t>{0xBB, 0x38}));
    const raidsim::Request* bb = lastOf(0xBB);
    EXPECT_EQ(commandBytes(*bb), (std::vector<uint8_t>{0xBB, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(bb->data[4], 5);
    EXPECT_EQ(bb->data[50], 2) << "members added";
    EXPECT_EQ(bb->data[12 + 48], 1) << "new member's channel";
    EXPECT_EQ(ad().drive(0).bState, 5) << "migration under way";
    EXPECT_EQ(ad().dev(1, 0).bState, raidsim::DEV_ONLINE);
    uint8_t progress[116];
    expectCode(PROC(CheckProgress)(addr(), progress, 0), 0);
    EXPECT_EQ(progress[0], 0xBB);
    ad().finishTasks();

    // Delete: merge group cleared, cluster page read, record with state 0, refreshed.
    raidsim::clearLog();
    expectCode(PROC(DeleteVirtDevOption)(addr(0, 0), 0), 0);
    EXPECT_EQ(raidsim::commands(), (std::vector<uint8_t>{0x18, 0x38, 0xBC, 0x18, 0x38}));
    EXPECT_EQ(raidsim::log()[0].byte(3), 0xFF);
    EXPECT_EQ(raidsim::log()[0].byte(14), 0) << "flag 1 sends 0";
    EXPECT_EQ(raidsim::log()[3].byte(3), 0);
    EXPECT_EQ(raidsim::log()[3].data[2], 0);
    EXPECT_EQ(ad().config.bNoOfVirtDrives, 0);
    EXPECT_EQ(ad().drive(0).bState, 0);
    for (int t = 0; t < 4; t++)
        EXPECT_EQ(ad().dev(0, t).bState, raidsim::DEV_READY);
    expectCode(PROC(GetVirtDevCount)(addr(), &count, nullptr, 0), 0);
    EXPECT_EQ(count, 0) << "the cache follows the deletion";
}

TEST_F(Provider, FirmwareTimeStampCarriesTheHostClock) {
    expectCode(PROC(TimeStampFirmware)(addr()), 0);
    ASSERT_EQ(raidsim::log().size(), 1u);
    const raidsim::Request& r = raidsim::log()[0];
    EXPECT_EQ(commandBytes(r), (std::vector<uint8_t>{0xD7, 0, 0, 0, 58, 59, 23, 31, 0, 0, 0, 0, 12, 19, 99, 0}));
    EXPECT_EQ(r.length(), 0u);
    EXPECT_TRUE(ad().stamped);
    expectCode(PROC(TimeStampFirmware)(addr(3)), STOR_NOT_FOUND);
}

TEST_F(Provider, BusyAdapterThroughAProcedure) {
    raidsim::inject(raidsim::Fault{0xC4, -1, 0, raidsim::DRV_BUSY});
    uint32_t count = 0;
    StorageReturn r = PROC(GetVirtDevLdTable)(addr(), &count, nullptr, 0, 2);
    EXPECT_EQ(r.iReturnCode, STOR_BUSY);
    EXPECT_EQ(r.iRetryNumber, 119);
    EXPECT_EQ(raidsim::log().size(), 120u);
    EXPECT_EQ(raidsim::sleeps(), std::vector<uint32_t>(120, 500));
}

TEST_F(Provider, CreationArgumentsAreCheckedBeforeAnythingIsSent) {
    auto m = members({{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}});
    std::vector<StorageAddress> many(17, addr());
    auto offChannel = members({{4, 0}, {0, 1}, {0, 2}});
    const struct {
        uint16_t level, n;
        StorageAddress* members;
        int code;
    } cases[] = {
        {0, 0, m.data(), STOR_INVALID},  {1, 1, m.data(), STOR_INVALID},
        {5, 2, m.data(), STOR_INVALID},  {0x34, 3, m.data(), STOR_INVALID},
        {0x5E, 3, m.data(), STOR_INVALID}, {3, 4, m.data(), STOR_INVALID},
        {0, 17, many.data(), STOR_INVALID},          // beyond the record's 16 entries
        {5, 3, offChannel.data(), STOR_INVALID},     // a channel the configuration lacks
        {5, 3, nullptr, STOR_INVALID},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << "/" << c.n);
        expectCode(PROC(CreateVirtDev)(addr(), c.level, 300, 0, c.n, c.members, 0), c.code);
    }
    expectCode(PROC(CreateVirtDev)(addr(0, 8), 5, 300, 0, 4, m.data(), 0), STOR_INVALID);
    expectCode(PROC(CreateVirtDev)(addr(0, 0, 8), 5, 300, 0, 4, m.data(), 0), STOR_INVALID);
    // 4000 mebibytes over four devices of 1,000,000 blocks do not fit.
    expectCode(PROC(CreateVirtDev)(addr(), 5, 3000, 0, 4, m.data(), 0), STOR_NOT_FOUND);
    expectCode(PROC(CreateVirtDevHld)(addr(), 300, 0, m.data()), STOR_INVALID);
    expectCode(PROC(CreateVirtDevHld)(addr(0, 1, 8), 300, 1, m.data()), STOR_INVALID);
    EXPECT_TRUE(raidsim::log().empty());
    EXPECT_EQ(ad().config.bNoOfVirtDrives, 0);
}

TEST_F(Provider, LevelThirtyFourAndASecondDriveBehindTheFirst) {
    auto m = members({{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}});
    expectCode(PROC(CreateVirtDev)(addr(0, 0), 0x34, 300, 0, 5, m.data(), 0), 0);
    const uint8_t* rec = lastOf(0x18)->data.data();
    uint32_t length;
    std::memcpy(&length, rec + 20, 4);
    EXPECT_EQ(length, 204800u) << "(300 + 2 x 100) / 5 mebibytes";
    EXPECT_EQ(rec[6] & 0xC0, 0x80) << "the 0x34 mark";
    EXPECT_EQ(ad().drive(0).lVirtDriveSize, 3u * 204800);

    raidsim::clearLog();
    expectCode(PROC(CreateVirtDev)(addr(0, 1), 0x34, 100, 0, 5, m.data(), 0), 0);
    EXPECT_EQ(raidsim::commands(), (std::vector<uint8_t>{0x05, 0x05, 0xBC, 0x18, 0x38}))
        << "not the only drive: no channel-speed step";
    uint32_t start;
    std::memcpy(&start, lastOf(0x18)->data.data() + 16, 4);
    EXPECT_EQ(start, 204800u) << "behind the array's last drive";
    EXPECT_EQ(ad().drive(1).bState, 3);
    StorageAddress last = addr(0, 7, 0);
    expectCode(PROC(GetLastVirtDev)(&last), 0);
    EXPECT_EQ(last.iVirtDevID, 1);
}

TEST_F(Provider, TheAdapterRefusesADriveOnABusyDevice) {
    auto m = members({{0, 0}, {0, 1}, {0, 2}});
    ad().dev(0, 2).bState = raidsim::DEV_DEFUNCT;
    unload();
    load();
    raidsim::clearLog();
    StorageReturn r = PROC(CreateVirtDev)(addr(), 5, 100, 0, 3, m.data(), 0);
    EXPECT_EQ(r.iReturnCode, STOR_ADAPTER_ERROR);
    EXPECT_EQ(r.iAPIReturnCode, raidsim::CMP_BAD_STATE);
    EXPECT_EQ(raidsim::commands().back(), 0x18) << "no refresh after a refused command";
    EXPECT_EQ(ad().config.bNoOfVirtDrives, 0);
}

}  // namespace
}  // namespace corvath_test
