// Drive queries, deletion from the adapter's table, migrations, merge groups, rebuild,
// initialisation, synchronisation and progress, over drives the adapter already holds.
#include "provider_fixture.h"

namespace corvath_test {
namespace {

// A RAID-1 drive 0 over channel 0 targets 0-1 (1000 blocks each) and a RAID-5 drive 1 over
// channel 1 targets 0-2 (100000 blocks each); devices channel 0 targets 2-3 are ready.
class Drives : public Provider {
protected:
    void prepare() override {
        Provider::prepare();
        ad().addDevice(1, 2, kDeviceBlocks);
        placeDrive(0, 1, 2, 1000);
        placeDrive(1, 5, 3, 100000, 3, 1, 0, 1);
    }
};

void expectCode(const StorageReturn& r, int code, int reason = 0) {
    EXPECT_EQ(r.iReturnCode, code);
    EXPECT_EQ(r.iSignedReturnValue, reason);
    EXPECT_EQ(r.iAPIReturnCode, 0);
}

TEST_F(Drives, QueriesOfTheCachedConfiguration) {
    uint16_t count = 0;
    StorageAddress one[1];
    std::memset(one, 0xEE, sizeof one);
    expectCode(PROC(GetVirtDevCount)(addr(), &count, one, sizeof one), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(one[0].iVirtDevID, 0xEEEE) << "a list shorter than 40 bytes a drive gets nothing";
    uint16_t arrays = 0;
    placeDrive(2, 0, 1, 1000, 3, 0, 2, 1, 0);   // a second drive of array 1
    reload();
    expectCode(PROC(GetArrayCount)(addr(), &arrays, 0, 0), 0);
    EXPECT_EQ(arrays, 2);

    ad().drive(1).bStripeSize = 3;
    reload();
    VirtDevInfo info;
    std::memset(&info, 0xEE, sizeof info);
    expectCode(PROC(GetVirtDevInfo)(addr(0, 1), &info), STOR_NOT_FOUND);
    EXPECT_EQ(info.state, 3);
    EXPECT_EQ(info.level, 5);
    EXPECT_EQ(info.size, 200000u * 2048);
    EXPECT_EQ(info.capacity.lSectorCount, 200000u);
    EXPECT_EQ(info.members, 0xEE) << "offsets 2-11 and 16-55 are not written";
    EXPECT_EQ(info.flags, 0xEEEEEEEEu);
    EXPECT_EQ(info.addr.iAdapterID, 0xEEEE);
    expectCode(PROC(GetVirtDevInfo)(addr(0, 8), &info), STOR_INVALID);
    expectCode(PROC(GetVirtDevInfo)(addr(5, 0), &info), STOR_NOT_FOUND);
    EXPECT_TRUE(raidsim::log().empty());
}

TEST_F(Drives, DeletionWithOptionTwoTakesTheRecordFromTheAdaptersTable) {
    expectCode(PROC(DeleteVirtDevOption)(addr(0, 1), 2), 0);
    EXPECT_EQ(raidsim::commands(), (std::vector<uint8_t>{0xC4, 0xC4, 0x18, 0x38}))
        << "no merge-group step";
    const auto& log = raidsim::log();
    EXPECT_EQ(commandOf(log[0]), cmd16({0xC4, 0, 2, 0, 4}));
    EXPECT_EQ(commandOf(log[1]), cmd16({0xC4, 0, 2, 0, 0x64, 0x06}));   // 4 + 8 x 204 bytes
    EXPECT_EQ(commandOf(log[2]), cmd16({0x18, 0, 1, 2}));
    EXPECT_EQ(log[2].data[2], 0);
    EXPECT_EQ(log[2].data[4], 3) << "drive 1's record";
    EXPECT_EQ(ad().drive(1).bState, 0);
    EXPECT_EQ(ad().config.bNoOfVirtDrives, 1);
    EXPECT_EQ(ad().dev(1, 0).bState, raidsim::DEV_READY);
}

TEST_F(Drives, ATableWithoutTheDrivesRecordEndsTheDeletion) {
    for (int records : {0, 1}) {
        SCOPED_TRACE(records);
        ad().tableRecords = records;
        raidsim::clearLog();
        expectCode(PROC(DeleteVirtDevOption)(addr(0, 1), 2), STOR_NOT_FOUND);
        EXPECT_EQ(raidsim::commands(), std::vector<uint8_t>{0xC4});
        EXPECT_EQ(ad().drive(1).bState, 3);
    }
}

TEST_F(Drives, TheTableReplyNeedsRoomForItsSizeWord) {
    uint32_t count = 0;
    uint8_t buffer[3];
    expectCode(PROC(GetVirtDevLdTable)(addr(), &count, buffer, 3, 2), STOR_INVALID);
    EXPECT_TRUE(raidsim::log().empty());
}

TEST_F(Drives, AnArrayThatReachesPastItsSmallestMemberHasNoRoomBehind) {
    // Array 0's last drive ends at block 1000 of members one of which shrank to 500 blocks:
    // no free space (not 2 x 500 - 2 x 1000 taken as a huge unsigned number).
    ad().dev(0, 1).iBlockCount = 500;
    reload();
    auto m = members({{0, 0}, {0, 1}});
    expectCode(PROC(CreateVirtDev)(addr(0, 2, 0), 1, 1, 0, 2, m.data(), 0), STOR_NOT_FOUND);
    EXPECT_TRUE(raidsim::log().empty());
}

TEST_F(Drives, Raid1ToRaid5SplitsTheMembersAndRestartsInPlace) {
    auto m = members({{0, 2}});
    expectCode(PROC(ModifyVirtDevRaidLevel)(addr(0, 0), 5, m.data(), 1), 0);
    EXPECT_EQ(raidsim::commands(), (std::vector<uint8_t>{0xBB, 0x38}));
    const raidsim::Request& bb = raidsim::log()[0];
    EXPECT_EQ(commandOf(bb), cmd16({0xBB, 0, 0, 0}));
    const uint8_t* r = bb.data.data();
    EXPECT_EQ(r[3] & 7, 5);
    EXPECT_EQ(r[4], 3);
    EXPECT_EQ(r[50], 5) << "RAID 1 to 5";
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(r[12 + 12 * k + 1], k);
        EXPECT_EQ(le32(r + 16 + 12 * k), 0u);
        EXPECT_EQ(le32(r + 20 + 12 * k), 500u);
    }
    EXPECT_EQ(ad().drive(0).bState, 5);
    EXPECT_EQ(ad().dev(0, 2).bState, raidsim::DEV_ONLINE);

    raidsim::clearLog();
    expectCode(PROC(RestartMigration)(addr()), 0);
    ASSERT_EQ(raidsim::log().size(), 1u);
    EXPECT_EQ(commandOf(raidsim::log()[0]), cmd16({0xBB, 0, 0, 1}));
    EXPECT_EQ(raidsim::log()[0].length(), 0u);
    EXPECT_TRUE(raidsim::log()[0].data.empty());
}

TEST_F(Drives, LevelChangesTheDriveCannotTake) {
    auto m = members({{0, 2}});
    expectCode(PROC(ModifyVirtDevRaidLevel)(addr(0, 0), 0x5E, m.data(), 1), STOR_INVALID);
    expectCode(PROC(ModifyVirtDevRaidLevel)(addr(0, 0), 3, m.data(), 1), STOR_INVALID);
    expectCode(PROC(ModifyVirtDevRaidLevel)(addr(0, 8), 5, m.data(), 1), STOR_INVALID);
    std::vector<StorageAddress> many(15, m[0]);
    expectCode(PROC(IncreaseVirtDevSizes)(addr(0, 0), 0, 0, 0, many.data(), 15), STOR_INVALID);
    expectCode(PROC(IncreaseArraySize)(addr(0, 9), 0, 0, 0, m.data(), 1), STOR_INVALID);
    EXPECT_TRUE(raidsim::log().empty());

    // Level 0x5E on a level-5 drive, then back: 0x18 with 0xFD, then 0xFE.
    expectCode(PROC(ModifyVirtDevRaidLevel)(addr(0, 1), 0x5E, nullptr, 0), 0);
    EXPECT_EQ(commandOf(raidsim::log()[0]), cmd16({0x18, 0, 1, 0xFD}));
    EXPECT_EQ(raidsim::log()[0].data[50], 6);
    ad().finishTasks();
    reload();
    expectCode(PROC(ModifyVirtDevRaidLevel)(addr(0, 1), 0x5E, nullptr, 0), STOR_INVALID);
    expectCode(PROC(ModifyVirtDevRaidLevel)(addr(0, 1), 5, nullptr, 0), 0);
    EXPECT_EQ(commandOf(raidsim::log()[0]), cmd16({0x18, 0, 1, 0xFE}));
    EXPECT_EQ(raidsim::log()[0].data[50], 7);
    EXPECT_EQ(ad().drive(1).bParams & 0x40, 0);

    ad().drive(0).bState = 5;
    reload();
    expectCode(PROC(IncreaseArraySize)(addr(0, 0), 0, 0, 0, m.data(), 1), STOR_WRONG_STATE,
               STOR_REASON_STATE);
    EXPECT_TRUE(raidsim::log().empty());
}

TEST_F(Drives, ArrayExpansionSpreadsTheDriveOverTheNewMembers) {
    auto m = members({{0, 2}});
    expectCode(PROC(IncreaseArraySize)(addr(0, 1, 1), 0, 0, 0, m.data(), 1), 0);
    const uint8_t* r = raidsim::log()[0].data.data();
    EXPECT_EQ(r[4], 4);
    EXPECT_EQ(r[50], 1);
    // 200000 blocks are 97 mebibytes; over 4 - 1 members, 33 each (rounded up).
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(le32(r + 20 + 12 * k), 33u * 2048);
    EXPECT_EQ(r[12 + 36], 0);
    EXPECT_EQ(r[12 + 37], 2);
    EXPECT_EQ(ad().drive(1).bNoOfChunkUnits, 4);
    EXPECT_EQ(ad().dev(0, 2).bState, raidsim::DEV_ONLINE);
}

TEST_F(Drives, RestartOfAnInterruptedMemberAddition) {
    // Array 2: drive 2 (blocks 1000-1999) has three members, drive 3 behind it (2000-2999)
    // two: adding channel 0 target 0 to drive 3 was interrupted.
    VirtDrvParms& front = placeDrive(2, 0, 3, 1000, 3, 0, 2, 2, 1000);
    front.chunk[2].bTarget = 0;
    ad().dev(0, 4) = DevState{};
    ldMigrationType(front) = MIG_MEMBERS_ADDED;
    placeDrive(3, 0, 2, 1000, 3, 0, 2, 2, 2000);
    reload();
    expectCode(PROC(RestartMigration)(addr(0, 3)), 0);
    const raidsim::Request& bb = raidsim::log()[0];
    EXPECT_EQ(commandOf(bb), cmd16({0xBB, 0, 3, 0}));
    EXPECT_EQ(bb.data[4], 3);
    EXPECT_EQ(bb.data[12 + 24], 0) << "the front drive's third member";
    EXPECT_EQ(bb.data[12 + 25], 0);
    EXPECT_EQ(le32(bb.data.data() + 12 + 28), 2000u);
    EXPECT_EQ(bb.data[50], 2);
    EXPECT_EQ(ad().drive(3).bState, 5);
}

TEST_F(Drives, MergeGroups) {
    expectCode(PROC(SetMergeGroupId)(addr(0, 0), 3, 0), 0);
    EXPECT_EQ(raidsim::commands(), (std::vector<uint8_t>{0x18, 0x38, 0xBC}));
    EXPECT_EQ(commandOf(raidsim::log()[0]), cmd16({0x18, 0, 0, 0xFF}, {{14, 1}, {15, 3}}));
    EXPECT_EQ(raidsim::log()[0].data, std::vector<uint8_t>(204, 0));
    EXPECT_EQ(ad().mergeGroup[0], 3);

    raidsim::clearLog();
    expectCode(PROC(SetMergeGroupId)(addr(0, 0), 3, 1), 0);
    EXPECT_EQ(raidsim::commands(), (std::vector<uint8_t>{0x18, 0x38, 0xBC, 0x06, 0x38, 0x38}))
        << "group and flag set: the write policy goes to write-through";
    EXPECT_EQ(raidsim::log()[0].byte(14), 0);

    raidsim::clearLog();
    expectCode(PROC(MergeVirtDev)(addr(), 2, 0, 0x42), 0);
    expectCode(PROC(UnMergeVirtDev)(addr(), 2, 1), 0);
    ASSERT_EQ(ad().merges.size(), 2u);
    EXPECT_EQ(std::vector<uint8_t>(ad().merges[0].begin(), ad().merges[0].end()),
              cmd16({0x58, 0, 0, 0x80}, {{14, 0}, {15, 2}}));
    EXPECT_EQ(std::vector<uint8_t>(ad().merges[1].begin(), ad().merges[1].end()),
              cmd16({0x58, 0, 0, 0x90}, {{14, 1}, {15, 2}}));
}

TEST_F(Drives, RebuildOntoAnotherDevice) {
    StorageAddress target = addr(0, 0, 0, 0, 2);
    expectCode(PROC(RebuildPhysDevToOtherDev)(addr(0, 0, 0, 0, 1), &target), STOR_WRONG_STATE,
               STOR_REASON_STATE);
    ad().dev(0, 1).bState = raidsim::DEV_DEFUNCT;
    reload();
    StorageAddress farTarget = addr(0, 0, 0, 0, 16);
    expectCode(PROC(RebuildPhysDevToOtherDev)(addr(0, 0, 0, 0, 1), &farTarget), STOR_INVALID);
    expectCode(PROC(RebuildPhysDevToOtherDev)(addr(0, 0, 0, 0, 1), nullptr), STOR_INVALID);
    StorageAddress online = addr(0, 0, 0, 1, 0);
    expectCode(PROC(RebuildPhysDevToOtherDev)(addr(0, 0, 0, 0, 1), &online), STOR_WRONG_STATE,
               STOR_REASON_STATE);
    EXPECT_TRUE(raidsim::log().empty());

    expectCode(PROC(RebuildPhysDevToOtherDev)(addr(0, 0, 0, 0, 1), &target), 0);
    EXPECT_EQ(commandOf(raidsim::log()[0]), cmd16({0x16, 0, 0, 1}, {{12, 0}, {13, 2}}));
    EXPECT_EQ(ad().dev(0, 2).bState, raidsim::DEV_REBUILDING);
    EXPECT_EQ(ad().drive(0).chunk[1].bTarget, 2);

    ad().todo[0] = 250;
    ad().task.state = 4;
    uint16_t percent = 0;
    uint8_t state = 0;
    expectCode(PROC(CheckRebuildProgress)(addr(0, 0), &percent, &state), 0);
    EXPECT_EQ(percent, 75);
    EXPECT_EQ(state, 4);
}

TEST_F(Drives, RebuildOfADriveWithoutRedundancy) {
    placeDrive(2, 0, 1, 1000, 3, 0, 3);
    ad().dev(0, 3).bState = raidsim::DEV_DEFUNCT;
    reload();
    StorageAddress target = addr(0, 0, 0, 0, 2);
    expectCode(PROC(RebuildPhysDevToOtherDev)(addr(0, 2, 0, 0, 3), &target), STOR_WRONG_STATE,
               STOR_REASON_LEVEL);
}

TEST_F(Drives, InitialisationZeroesTheFirstBlocks) {
    std::vector<uint8_t> pattern(1024, 0x5A), back(1024, 0);
    expectCode(PROC(WriteVirtDevice)(addr(0, 1), 8, 2, 0, 0, pattern.data(), 1024, 0, 0, 0, 0, 0, 0, 0), 0);
    expectCode(PROC(ReadVirtDevice)(addr(0, 1), 8, 2, 0, 0, back.data(), 1024, 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(back, pattern);
    EXPECT_EQ(commandOf(raidsim::log()[1]), cmd16({0x02, 0, 1, 0, 8, 0}, {{12, 2}}));

    raidsim::clearLog();
    expectCode(PROC(InitializeVirtDev)(addr(0, 1), 0), 0);
    ASSERT_EQ(raidsim::log().size(), 256u);
    for (int i = 0; i < 256; i++) {
        const raidsim::Request& r = raidsim::log()[i];
        ASSERT_EQ(commandOf(r), cmd16({0x03, 0, 1, 0, (uint8_t)(4 * i), (uint8_t)(4 * i >> 8)}, {{12, 4}}));
        ASSERT_EQ(r.length(), 2048u);
    }
    expectCode(PROC(ReadVirtDevice)(addr(0, 1), 8, 2, 0, 0, back.data(), 1024, 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(back, std::vector<uint8_t>(1024, 0));

    raidsim::clearLog();
    // The command holds a 16-bit block number, and the buffer must hold the blocks.
    expectCode(PROC(ReadVirtDevice)(addr(0, 1), 65536, 1, 0, 0, back.data(), 1024, 0, 0, 0, 0, 0, 0, 0), STOR_INVALID);
    expectCode(PROC(ReadVirtDevice)(addr(0, 1), 0, 3, 0, 0, back.data(), 1024, 0, 0, 0, 0, 0, 0, 0), STOR_INVALID);
    EXPECT_TRUE(raidsim::log().empty());
}

TEST_F(Drives, SynchronisationAndItsProgress) {
    expectCode(PROC(SynchronizeVirtDev)(addr(0, 1), 7), STOR_INVALID);
    placeDrive(2, 0, 1, 1000, 3, 0, 3);
    reload();
    expectCode(PROC(SynchronizeVirtDev)(addr(0, 2), 1), STOR_WRONG_STATE, STOR_REASON_LEVEL);
    EXPECT_TRUE(raidsim::log().empty());

    expectCode(PROC(SynchronizeVirtDev)(addr(0, 1), 1), 0);
    EXPECT_EQ(commandOf(raidsim::log()[0]), cmd16({0x0F, 0, 1, 1}));
    EXPECT_EQ(raidsim::log()[0].length(), 4096u);
    ad().todo[1] = 50000;
    uint16_t percent = 9;
    expectCode(PROC(CheckSynchronizeVirtDevProgress)(addr(0, 1), &percent), 0);
    EXPECT_EQ(percent, 0) << "phase 1 of the drive's synchronisation: just started";
    ad().task.phase = 2;
    expectCode(PROC(CheckSynchronizeVirtDevProgress)(addr(0, 1), &percent), 0);
    EXPECT_EQ(percent, 75);
    expectCode(PROC(SynchronizeVirtDev)(addr(0, 9), 0x80), 0);   // mode 0x80 checks no drive
}

TEST_F(Drives, SlotProgressMarksTheSlotsFromTheReportedOne) {
    uint8_t buffer[512];
    for (uint16_t first : {30, 32}) {
        SCOPED_TRACE(first);
        ad().slotProgress.fill(0x11);
        std::memcpy(ad().slotProgress.data(), &first, 2);
        expectCode(PROC(CheckVendraskProgress)(addr(), buffer, 0), 0);
        for (int slot = 1; slot < 32; slot++) {
            uint8_t expect = slot >= first ? 0xFF : 0x11;
            EXPECT_EQ(buffer[16 * slot + 2], expect);
            EXPECT_EQ(buffer[16 * slot + 3], expect);
            EXPECT_EQ(buffer[16 * slot + 4], 0x11);
        }
    }
    EXPECT_EQ(raidsim::log()[0].length(), 512u);
}

TEST_F(Drives, UnblockAndSpannedDrive) {
    expectCode(PROC(UnBlockVirtDev)(addr(0, 1)), 0);
    EXPECT_EQ(commandOf(raidsim::log()[0]), cmd16({0x17, 0, 1, 0xF6}));
    EXPECT_EQ(raidsim::commands().back(), 0x38);

    raidsim::clearLog();
    StorageAddress parts[2] = {addr(0, 0), addr(0, 1)};
    expectCode(PROC(CreateVirtDevHld)(addr(0, 2, 0), 10, 2, parts), 0);
    const raidsim::Request* span = nullptr;
    for (const auto& r : raidsim::log())
        if (r.command() == 0x18)
            span = &r;
    ASSERT_NE(span, nullptr);
    EXPECT_EQ(commandOf(*span), cmd16({0x18, 0, 2, 1}));
    EXPECT_EQ(span->data[4], 2);
    EXPECT_EQ(span->data[12 + 1], 0);
    EXPECT_EQ(span->data[24 + 1], 1);
    EXPECT_EQ(le32(span->data.data() + 20), 5u * 2048);
    EXPECT_EQ(ad().drive(2).bState, 3);
    EXPECT_TRUE(ad().drive(2).bRaidCacheParam & 0x08) << "a member of a spanned array";
}

}  // namespace
}  // namespace corvath_test
