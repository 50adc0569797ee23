// Adapter settings, information reads and adapter services through the exported
// procedures: the command bytes and data the adapter receives, and the configuration and
// pages it holds afterwards.
#include "provider_fixture.h"

#include <functional>
#include <string>

namespace corvath_test {
namespace {

void expectCode(const StorageReturn& r, int code) {
    EXPECT_EQ(r.iReturnCode, code);
    EXPECT_EQ(r.iIOCTLReturnCode, 0);
}

// The configuration image of the last configuration write, with its kind.
const raidsim::Request* lastWrite() {
    auto w = requestsOf(0x06);
    return w.empty() ? nullptr : w.back();
}

class Adapter : public Provider {
protected:
    const uint8_t* config() { return reinterpret_cast<const uint8_t*>(&ad().config); }
};

// Each setting: the procedure, then where the adapter's configuration shows it.
struct SettingCase {
    const char* what;
    std::function<StorageReturn()> call;
    size_t offset;
    uint8_t mask, value;
};

TEST_F(Adapter, SettingsAreWrittenBackWholeWithKindThree) {
    const SettingCase cases[] = {
        // Rebuild rates of the priorities 0-75, 76-149, 150-255.
        {"rebuild 75", [this] { return PROC(SetRebuildPriority)(addr(), 75); }, 34, 0xFF, 1},
        {"rebuild 76", [this] { return PROC(SetRebuildPriority)(addr(), 76); }, 34, 0xFF, 8},
        {"rebuild 149", [this] { return PROC(SetRebuildPriority)(addr(), 149); }, 34, 0xFF, 8},
        {"rebuild 150", [this] { return PROC(SetRebuildPriority)(addr(), 150); }, 34, 0xFF, 15},
        {"rebuild 0", [this] { return PROC(SetRebuildPriority)(addr(), 0); }, 34, 0xFF, 1},
        {"attendance", [this] { return PROC(SetAttendanceMode)(addr(), 3); }, 31, 0x80, 0x80},
        {"hot-swap rebuild", [this] { return PROC(HotSwapRebuild)(addr(), 1); }, 31, 0x04, 0x04},
        {"spin-up", [this] { return PROC(MaxSimultaneousDevSpinUp)(addr(), 0x13, 0x25); }, 30, 0xFF, 0x35},
        {"BIOS mapping", [this] { return PROC(SetBiosMappingMode)(addr(), 1); }, 31, 0x20, 0x20},
        // Channel 2's byte: own ID 7 kept, speed code of 0xFFFF is 6.
        {"speed 0xFFFF", [this] { return PROC(SetDevXferSpeed)(addr(0, 0, 0, 2), 0xFFFF); }, 6, 0xFF, 6 << 5 | 7},
        {"speed 160", [this] { return PROC(SetDevXferSpeed)(addr(0, 0, 0, 3), 160); }, 7, 0xFF, 5 << 5 | 7},
        {"speed 0", [this] { return PROC(SetDevXferSpeed)(addr(0, 0, 0, 0), 0); }, 4, 0xFF, 7 << 5 | 7},
        {"stripe 8", [this] { return PROC(SetStripeSliceSize)(addr(), 8); }, 60 + 5, 0xFF, 4},
        {"stripe 64", [this] { return PROC(SetStripeSliceSize)(addr(), 64); }, 60 + 7 * 204 + 5, 0xFF, 7},
        {"battery cache off", [this] { return PROC(BatteryBackupCache)(addr(0, 3), 0); }, 60 + 3 * 204 + 6, 0x10, 0x10},
        {"read-ahead off", [this] { return PROC(SetReadAheadMode)(addr(0, 2), 0); }, 60 + 2 * 204 + 6, 0x20, 0x20},
    };
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(c.what);
        raidsim::clearLog();
        expectCode(c.call(), 0);
        const raidsim::Request* w = lastWrite();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(commandOf(*w), cmd16({0x06, 0, 0, 3}));
        EXPECT_EQ(w->length(), 3996u);
        EXPECT_EQ(w->data[c.offset] & c.mask, c.value);
        EXPECT_EQ(config()[c.offset] & c.mask, c.value) << "the adapter took it";
        // The cache is read back after the write.
        EXPECT_EQ(raidsim::commands().back(), 0x38);
    }
    // The stripe size reaches every drive record, also slots without a drive.
    expectCode(PROC(SetStripeSliceSize)(addr(), 32), 0);
    for (int d = 0; d < 8; d++)
        EXPECT_EQ(ad().config.oVirtDrv[d].bStripeSize, 6);
    // Read-ahead for every drive, and on again for one.
    StorageAddress all = addr();
    all.lMap = 0x80000000u;
    expectCode(PROC(SetReadAheadMode)(all, 0), 0);
    for (int d = 0; d < 8; d++)
        EXPECT_TRUE(ad().config.oVirtDrv[d].bParams & 0x20);
    expectCode(PROC(SetReadAheadMode)(addr(0, 5), 1), 0);
    EXPECT_FALSE(ad().config.oVirtDrv[5].bParams & 0x20);
    EXPECT_TRUE(ad().config.oVirtDrv[4].bParams & 0x20);
}

TEST_F(Adapter, RefusedSettingsSendNothingAndChangeNothing) {
    std::vector<uint8_t> before(config(), config() + 3996);
    const std::pair<const char*, std::function<StorageReturn()>> cases[] = {
        {"speed 15", [&] { return PROC(SetDevXferSpeed)(addr(), 15); }},
        {"speed channel 4", [&] { return PROC(SetDevXferSpeed)(addr(0, 0, 0, 4), 10); }},
        {"stripe 48", [&] { return PROC(SetStripeSliceSize)(addr(), 48); }},
        {"stripe adapter 20", [&] { return PROC(SetStripeSliceSize)(addr(20), 8); }},
        {"BIOS mode 2", [&] { return PROC(SetBiosMappingMode)(addr(), 2); }},
        {"spin-up adapter 20", [&] { return PROC(MaxSimultaneousDevSpinUp)(addr(20), 1, 1); }},
        {"rebuild adapter 20", [&] { return PROC(SetRebuildPriority)(addr(20), 1); }},
        {"battery drive 8", [&] { return PROC(BatteryBackupCache)(addr(0, 8), 1); }},
        {"write policy 2", [&] { return PROC(SetWritePolicy)(addr(), 2); }},
        {"initiator channel 4", [&] { return PROC(SetAdapChanInitID)(addr(0, 0, 0, 4), 3); }},
        {"initiator 32", [&] { return PROC(SetAdapChanInitID)(addr(), 32); }},
        // Eleven characters fit the host identifier with its zero; twelve do not.
        {"host id of 12", [&] { return PROC(SetHostConfigId)(addr(), "ABCDEFGHIJKL"); }},
        {"host id of 40", [&] { return PROC(SetHostConfigId)(addr(), std::string(40, 'x').c_str()); }},
    };
    for (const auto& [what, call] : cases) {
        SCOPED_TRACE(what);
        expectCode(call(), STOR_INVALID);
    }
    EXPECT_TRUE(raidsim::log().empty());
    EXPECT_EQ(std::memcmp(before.data(), config(), 3996), 0);
    // An adapter number without a configuration.
    expectCode(PROC(SetAttendanceMode)(addr(5), 1), STOR_NOT_FOUND);
    expectCode(PROC(BatteryBackupCache)(addr(20), 1), STOR_NOT_FOUND);
}

TEST_F(Adapter, HostIdentifierAndInitiatorId) {
    expectCode(PROC(SetHostConfigId)(addr(), "ABCDEFGHIJK"), 0);
    EXPECT_EQ(std::memcmp(ad().config.bHostId, "ABCDEFGHIJK\0", 12), 0);
    expectCode(PROC(SetHostConfigId)(addr(), "HOST"), 0);
    EXPECT_EQ(std::memcmp(ad().config.bHostId, "HOST\0\0\0\0\0\0\0\0", 12), 0) << "cleared first";

    // Own ID 3 on channel 1: only target 3 of channel 1 is the adapter's, the speed stays.
    expectCode(PROC(SetAdapChanInitID)(addr(0, 0, 0, 1), 3), 0);
    EXPECT_EQ(ad().config.bInitId[1], 2 << 5 | 3);
    for (int c = 0; c < 4; c++)
        for (int t = 0; t < 16; t++)
            EXPECT_EQ(ad().dev(c, t).bInitiator, (c == 1 && t == 3) || (c != 1 && t == 7) ? 1 : 0)
                << c << "/" << t;
}

TEST_F(Adapter, DevicesOfTheCachedConfiguration) {
    DeviceSize size{};
    expectCode(PROC(DeviceCapacity)(addr(0, 0, 0, 1, 1), &size), 0);
    EXPECT_EQ(size.lSectorCount, kDeviceBlocks);
    EXPECT_EQ(size.lSectorSize, 512u);
    EXPECT_EQ(size.lMultiplier, 1u);
    expectCode(PROC(DeviceCapacity)(addr(0, 0, 0, 1, 16), &size), STOR_INVALID);

    uint8_t state = 0;
    expectCode(PROC(GetPhysDevState)(addr(0, 0, 0, 0, 2), &state), 0);
    EXPECT_EQ(state, raidsim::DEV_READY);
    expectCode(PROC(GetPhysDevState)(addr(0, 0, 0, 4, 2), &state), STOR_INVALID);
    expectCode(PROC(GetPhysDevState)(addr(3, 0, 0, 0, 2), &state), STOR_NOT_FOUND);

    // Channel 0: targets 0-3.
    uint16_t count = 99;
    StorageAddress list[4];
    std::memset(list, 0xEE, sizeof list);
    StorageAddress at = addr(0, 1, 2, 0, 9);
    expectCode(PROC(ChannelDeviceCount)(at, &count, list, sizeof list), 0);
    ASSERT_EQ(count, 4);
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(list[k].iPhysDevID, k);
        EXPECT_EQ(list[k].iVirtDevID, 1);
        EXPECT_EQ(list[k].iArrayID, 2);
    }
    std::memset(list, 0xEE, sizeof list);
    expectCode(PROC(ChannelDeviceCount)(at, &count, list, 3 * 40), 0);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(list[0].iPhysDevID, 0xEEEE) << "a short list is not written";
    expectCode(PROC(ChannelDeviceCount)(addr(0, 0, 0, 4), &count, nullptr, 0), STOR_INVALID);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(raidsim::log().empty());
}

class TwoAdapters : public Provider {
protected:
    void prepare() override {
        Provider::prepare();
        raidsim::addAdapter();
    }
};

TEST_F(TwoAdapters, AdapterCountPresenceAndStatus) {
    uint16_t count = 0;
    uint8_t list[80];
    std::memset(list, 0xEE, sizeof list);
    expectCode(PROC(SupportedAdapterCount)(addr(), &count, reinterpret_cast<StorageAddress*>(list), 79), 0);
    EXPECT_EQ(count, 2);
    for (uint8_t b : list)
        ASSERT_EQ(b, 0xEE) << "a 79-byte list takes no entry";
    expectCode(PROC(SupportedAdapterCount)(addr(), &count, reinterpret_cast<StorageAddress*>(list), 80), 0);
    auto* e = reinterpret_cast<StorageAddress*>(list);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(e[i].iAdapterID, i);
        EXPECT_EQ(e[i].iSystemID, 0);
        EXPECT_EQ(e[i].iPhysDevID, 0);
        EXPECT_EQ(e[i].lMap, 0u);
        EXPECT_EQ(e[i].iEnclosureID, 0xEEEE) << "left as it was";
        EXPECT_EQ(std::memcmp(e[i].cDllName, "Corvath ", 8), 0);
    }

    uint32_t present = 7;
    expectCode(PROC(IsRaidPresent)(&present), 0);
    EXPECT_EQ(present, 1u);
    expectCode(PROC(IsRaidPresent)(&present), 0);
    EXPECT_EQ(present, 1u);

    storage::AdapterStatus st;
    std::memset(&st, 0xEE, sizeof st);
    expectCode(PROC(AdapterStatus)(addr(1), &st), 0);
    EXPECT_EQ(st.iAdapStatus, 0u) << "the configuration was read";
    EXPECT_EQ(st.iAdapState, 1u);
    expectCode(PROC(AdapterStatus)(addr(2), &st), 0);
    EXPECT_EQ(st.iAdapStatus, 1u) << "no adapter answers to number 2";
    std::memset(&st, 0xEE, sizeof st);
    expectCode(PROC(AdapterStatus)(addr(20), &st), STOR_INVALID);
    EXPECT_EQ(st.iAdapStatus, 0xEEEEEEEEu);
}

std::vector<std::pair<uint32_t, uint32_t>> beeps;

TEST_F(Adapter, AlarmSoundsEachToneInTurn) {
    beeps.clear();
    orxSetBeepHook([](uint32_t hz, uint32_t ms) { beeps.emplace_back(hz, ms); });
    uint32_t hz[3] = {440, 880, 1000}, ms[3] = {100, 50, 20};
    PROC(PlayAlarm)(hz, ms, 3);
    PROC(PlayAlarm)(hz, ms, 0);
    PROC(PlayAlarm)(hz, ms, -4);
    orxSetBeepHook(nullptr);
    EXPECT_EQ(beeps, (std::vector<std::pair<uint32_t, uint32_t>>{{440, 100}, {880, 50}, {1000, 20}}));
}

TEST_F(Adapter, InformationReadsSendTheirCommandAndCopyTheReply) {
    for (size_t i = 0; i < ad().driveFru.size(); i++)
        ad().driveFru[i] = (uint8_t)(i * 7);
    for (size_t i = 0; i < ad().adapterFru.size(); i++)
        ad().adapterFru[i] = (uint8_t)(i * 3 + 1);
    for (size_t i = 0; i < ad().battery.size(); i++)
        ad().battery[i] = (uint8_t)(200 - i);
    for (size_t i = 0; i < ad().features.size(); i++)
        ad().features[i] = (uint8_t)(i ^ 0x5A);
    struct Read {
        const char* what;
        std::function<StorageReturn(void*)> call;
        std::vector<uint8_t> command;
        const uint8_t* reply;
        uint32_t bytes;
    };
    raidsim::Adapter& a = ad();
    const Read reads[] = {
        {"drive FRU", [this](void* b) { return PROC(GetDriveFruData)(addr(), b); },
         cmd16({0xC5}), a.driveFru.data(), 768},
        {"battery", [this](void* b) { return PROC(GetExtendedBatteryData)(addr(), b); },
         cmd16({0x05, 0, 0, 0x65}), a.battery.data(), 200},
        {"adapter FRU", [this](void* b) { return PROC(GetAdapterFruData)(addr(), b); },
         cmd16({0xD8, 0x77, 0, 0, 0, 4}, {{12, 0xF0}}), a.adapterFru.data(), 1024},
        {"features", [this](void* b) { return PROC(GetSupportedFeatures)(addr(), b); },
         cmd16({0x40}), a.features.data(), 512},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.what);
        raidsim::clearLog();
        std::vector<uint8_t> buffer(r.bytes + 8, 0xEE);
        expectCode(r.call(buffer.data()), 0);
        ASSERT_EQ(raidsim::log().size(), 1u);
        EXPECT_EQ(commandOf(raidsim::log()[0]), r.command);
        EXPECT_EQ(raidsim::log()[0].length(), r.bytes);
        EXPECT_EQ(std::memcmp(buffer.data(), r.reply, r.bytes), 0);
        EXPECT_EQ(buffer[r.bytes], 0xEE) << "nothing past the record";
        // An adapter error leaves the features record zeroed and the battery record zeroed.
        raidsim::inject(raidsim::Fault{-1, 1, 0, 0, 0x0201});
        std::memset(buffer.data(), 0xEE, buffer.size());
        expectCode(r.call(buffer.data()), STOR_ADAPTER_ERROR);
        if (r.command[0] == 0x40 || r.command[3] == 0x65) {
            EXPECT_EQ(buffer[r.bytes - 1], 0);
        }
    }
    uint8_t b[1024];
    expectCode(PROC(GetAdapterFruData)(addr(20), b), STOR_INVALID);
    expectCode(PROC(GetDriveFruData)(addr(4), b), STOR_NOT_FOUND);
}

TEST_F(Adapter, StatisticsNeedTheirWholeLengthAndOutlastABusyAdapter) {
    for (size_t i = 0; i < ad().statistics.size(); i++)
        ad().statistics[i] = (uint8_t)(i * 11);
    std::vector<uint8_t> buffer(2308);
    uint32_t returned = 77;
    expectCode(PROC(GetRaidStatistics)(addr(), buffer.data(), 2307, &returned), STOR_INVALID);
    EXPECT_EQ(returned, 77u);
    EXPECT_TRUE(raidsim::log().empty());

    raidsim::inject(raidsim::Fault{0xBE, 3, 0, raidsim::DRV_BUSY});
    StorageReturn r = PROC(GetRaidStatistics)(addr(), buffer.data(), 2308, &returned);
    expectCode(r, 0);
    EXPECT_EQ(r.iRetryNumber, 3);
    EXPECT_EQ(returned, 2308u);
    EXPECT_EQ(commandOf(raidsim::log().back()), cmd16({0xBE, 0, 0, 1}));
    EXPECT_EQ(std::memcmp(buffer.data(), ad().statistics.data(), 2308), 0);

    raidsim::inject(raidsim::Fault{0xBE, 1, 0, 0, 0x0201});
    expectCode(PROC(GetRaidStatistics)(addr(), buffer.data(), 4000, &returned), STOR_ADAPTER_ERROR);
    EXPECT_EQ(returned, 0u);
}

TEST_F(Adapter, IdentifyBytesByMode) {
    struct Case {
        uint8_t mode, b2, b3, b14, b15;
    };
    // Channel 2, target 9, drive 5.
    const Case cases[] = {{0, 2, 9, 1, 0}, {1, 2, 9, 0, 0}, {2, 5, 0, 1, 1},
                          {3, 5, 0, 0, 1}, {4, 0, 0, 4, 0}, {5, 0, 0, 0, 0}, {200, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE((int)c.mode);
        raidsim::clearLog();
        expectCode(PROC(IdentifyPhysicalDrive)(addr(0, 5, 0, 2, 9), c.mode), 0);
        ASSERT_EQ(raidsim::log().size(), 1u);
        EXPECT_EQ(commandOf(raidsim::log()[0]),
                  cmd16({0xD6, 0, c.b2, c.b3}, {{14, c.b14}, {15, c.b15}}));
        EXPECT_EQ(raidsim::log()[0].length(), 0u);
    }
    expectCode(PROC(IdentifyPhysicalDrive)(addr(0, 0, 0, 0, 16), 0), STOR_INVALID);
}

TEST_F(Adapter, CodeVersionsAndDriverVersionFromTheInformationPage) {
    auto& page = ad().pages[5];
    uint32_t result = 0xAAAA;
    page[16] = 1;
    page[17] = 0x42;
    expectCode(PROC(CheckCodeVersions)(addr(), &result), 0);
    EXPECT_EQ(result, 0x42u);
    EXPECT_EQ(commandOf(raidsim::log().back()), cmd16({0xBC, 0, 5, 0}));
    page[16] = 0;
    expectCode(PROC(CheckCodeVersions)(addr(), &result), 0);
    EXPECT_EQ(result, 2u);
    page[0] = 0x98;
    result = 0xAAAA;
    expectCode(PROC(CheckCodeVersions)(addr(), &result), 0);
    EXPECT_EQ(result, 0xAAAAu) << "no signature, no result";
    page[0] = 0x99;

    Version v;
    std::memset(&v, 0xEE, sizeof v);
    EXPECT_EQ(PROC(GetDeviceDriverVersion)(addr(), &v), STOR_NOT_FOUND) << "no driver version";
    page[19] = 1;
    std::memcpy(page.data() + 20, "DRV 2.10", 8);
    EXPECT_EQ(PROC(GetDeviceDriverVersion)(addr(), &v), 0);
    EXPECT_EQ(std::memcmp(v.baTextVersion, "DRV 2.10\0\0\0\0\0\0\0\0", 16), 0);
    EXPECT_EQ(v.bTextValid, 8);
    EXPECT_EQ(v.b3MValid, 0xEE);
    EXPECT_EQ(v.iMajorVersion, (int32_t)0xEEEEEEEE);
    EXPECT_EQ(PROC(GetDeviceDriverVersion)(addr(20), &v), STOR_INVALID);
    EXPECT_EQ(PROC(GetDeviceDriverVersion)(addr(3), &v), STOR_NOT_FOUND);
}

// ---------------------------------------------------------------------------------------
// The cluster page.

TEST_F(Adapter, ClusterPartnerAndSharedDevice) {
    auto& page = ad().pages[4];
    // An empty page: the shared device creates it with the signature.
    expectCode(PROC(SetSharedDeviceId)(addr(0, 0, 0, 2, 9), 0x5C), 0);
    EXPECT_EQ(le32(page.data()), 0x76543210u);
    EXPECT_EQ(page[52], 3);
    EXPECT_EQ(page[56], 9);
    EXPECT_EQ(page[60], 0x5C);

    // A long name: its first 12 characters in every slot; the shared device stays.
    raidsim::clearLog();
    expectCode(PROC(SetClusterPartnerId)(addr(), "PARTNER-NODE-SEVEN"), 0);
    for (int slot : {4, 16, 28, 40})
        EXPECT_EQ(std::memcmp(page.data() + slot, "PARTNER-NODE", 12), 0) << slot;
    EXPECT_EQ(page[52], 3);
    EXPECT_EQ(page[56], 9);
    EXPECT_EQ(page[60], 0x5C);
    // A partner sets the cluster and rearrangement bits, written back.
    EXPECT_EQ(ad().config.oUserOpts.flags & 0x90, 0x90);
    EXPECT_EQ(raidsim::commands(),
              (std::vector<uint8_t>{0xBC, 0xBC, 0xBC, 0x06, 0x38}));
    EXPECT_EQ(commandOf(raidsim::log()[1]), cmd16({0xBC, 0, 4, 1}));

    char name[16];
    std::memset(name, 0xEE, sizeof name);
    expectCode(PROC(GetClusterPartnerId)(addr(), name), 0);
    EXPECT_EQ(std::string(name), "PARTNER-NODE");
    EXPECT_EQ((uint8_t)name[13], 0xEE) << "13 bytes";
    StorageAddress shared = addr();
    uint8_t value = 0;
    expectCode(PROC(GetSharedDeviceId)(&shared, &value), 0);
    EXPECT_EQ(shared.iChannelID, 2);
    EXPECT_EQ(shared.iPhysDevID, 9);
    EXPECT_EQ(value, 0x5C);

    // A name of spaces is no partner: the cluster bit goes, the configuration is written.
    raidsim::clearLog();
    expectCode(PROC(SetClusterPartnerId)(addr(), "   "), 0);
    EXPECT_EQ(ad().config.oUserOpts.flags & 0x10, 0);
    EXPECT_EQ(requestsOf(0x06).size(), 1u);
    expectCode(PROC(GetClusterPartnerId)(addr(), name), 0);
    EXPECT_EQ(std::string(name), "   ");

    // Clearing the partner leaves twelve zero bytes in each slot.
    expectCode(PROC(ClearClusterPartnerId)(addr()), 0);
    for (int i = 4; i < 52; i++)
        EXPECT_EQ(page[i], 0) << i;

    // A page without the signature: nothing is reported.
    page[0] = 0;
    shared = addr();
    value = 0x11;
    expectCode(PROC(GetSharedDeviceId)(&shared, &value), 0);
    EXPECT_EQ(shared.iChannelID, 0);
    EXPECT_EQ(value, 0x11);
    std::memset(name, 0xEE, sizeof name);
    expectCode(PROC(GetClusterPartnerId)(addr(), name), 0);
    EXPECT_EQ(name[0], 0) << "zeroed once the adapter is found";
    // A failed page read is the result.
    raidsim::inject(raidsim::Fault{0xBC, 1, 0, 0, 0x0201});
    expectCode(PROC(SetSharedDeviceId)(addr(), 1), STOR_ADAPTER_ERROR);
    expectCode(PROC(SetSharedDeviceId)(addr(20), 1), STOR_INVALID);
}

// ---------------------------------------------------------------------------------------
// The event log.

TEST_F(Adapter, EventLogReadsTurnTheHeaderAndErasesByType) {
    ad().eventLogs[2] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ad().eventLogs[3] = {0xA1, 0xA2, 0xA3};
    std::vector<uint8_t> buffer(260, 0xEE);
    uint32_t returned = 0;
    expectCode(PROC(GetAdapterEventLog)(addr(0, 1), buffer.data(), 260, 2, &returned), 0);
    EXPECT_EQ(commandOf(raidsim::log().back()), cmd16({0x17, 0, 1, 2, 0x00, 0x01}))
        << "the length field leaves room for the header";
    EXPECT_EQ(raidsim::log().back().length(), 260u);
    EXPECT_EQ(returned, 260u);
    EXPECT_EQ(le32(buffer.data()), 10u) << "header in host order";
    EXPECT_EQ(buffer[4], 1);
    EXPECT_EQ(buffer[13], 10);

    expectCode(PROC(GetAdapterEventLog)(addr(), buffer.data(), 100, 3, &returned), 0);
    EXPECT_EQ(commandOf(raidsim::log().back()), cmd16({0x17, 0, 0, 3, 100, 0}));
    EXPECT_EQ(buffer[0], 0xA1) << "no header";

    for (uint8_t bad : {0, 6, 10, 0xF1}) {
        returned = 5;
        expectCode(PROC(GetAdapterEventLog)(addr(), buffer.data(), 260, bad, &returned), STOR_INVALID);
    }
    expectCode(PROC(GetAdapterEventLog)(addr(), buffer.data(), 3, 9, &returned), STOR_INVALID);
    raidsim::inject(raidsim::Fault{0x17, 1, 0, 0, 0x0201});
    returned = 5;
    expectCode(PROC(GetAdapterEventLog)(addr(), buffer.data(), 260, 3, &returned), STOR_ADAPTER_ERROR);
    EXPECT_EQ(returned, 0u);

    raidsim::clearLog();
    expectCode(PROC(EraseAdapterEventLog)(addr(0, 4, 0, 1, 5), 0xF2), 0);
    EXPECT_EQ(commandOf(raidsim::log()[0]), cmd16({0x17, 0, 4, 0xF2}));
    EXPECT_EQ(raidsim::log()[0].length(), 4096u);
    EXPECT_EQ(raidsim::log()[0].data[0], 1);
    EXPECT_EQ(raidsim::log()[0].data[1], 5);
    EXPECT_EQ(raidsim::commands().back(), 0x38) << "the configuration is read again";
    EXPECT_FALSE(ad().eventLogs.count(2));
    EXPECT_TRUE(ad().eventLogs.count(3));
    for (uint8_t bad : {0x02, 0xF6, 0xF7, 0xF0})
        expectCode(PROC(EraseAdapterEventLog)(addr(), bad), STOR_INVALID);
    expectCode(PROC(EraseAdapterEventLog)(addr(), 0xFF), 0);
    EXPECT_TRUE(ad().eventLogs.empty());
}

TEST_F(Adapter, FailurePredictionFromTheDeviceLog) {
    ad().scsi[1][1].pfa = true;
    uint32_t flag = 7;
    expectCode(PROC(PFADevice)(addr(0, 0, 0, 1, 1), &flag, 0), 0);
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(commandOf(raidsim::log().back()), cmd16({0x17, 0, 0, 1, 0x04, 0x01}));
    expectCode(PROC(PFADevice)(addr(0, 0, 0, 1, 0), &flag, 0), 0);
    EXPECT_EQ(flag, 0u);
    expectCode(PROC(PFADevice)(addr(0, 0, 0, 1, 16), &flag, 0), STOR_INVALID);
    // Without the log nothing is predicted.
    raidsim::inject(raidsim::Fault{0x17, 1, 0, raidsim::DRV_FAILED});
    flag = 7;
    expectCode(PROC(PFADevice)(addr(0, 0, 0, 1, 1), &flag, 0), STOR_REQUEST_FAILED);
    EXPECT_EQ(flag, 0u);
}

// ---------------------------------------------------------------------------------------
// Adapter commands and configuration.

TEST_F(Adapter, ConfigurationFromTheAdapterOrAsADeviceKeepsIt) {
    std::vector<uint8_t> buffer(4000, 0xEE), stored(3996, 0x3C);
    ad().scsi[0][2].storedConfig = stored;
    uint32_t returned = 0;
    expectCode(PROC(GetAdapterRaidConfig)(addr(), buffer.data(), 3996, &returned, 0), 0);
    EXPECT_EQ(returned, 3996u);
    EXPECT_EQ(std::memcmp(buffer.data(), config(), 3996), 0);
    EXPECT_EQ(commandOf(raidsim::log().back()), cmd16({0x38}));

    expectCode(PROC(GetAdapterRaidConfig)(addr(0, 0, 0, 0, 2), buffer.data(), 4000, &returned, 1), 0);
    EXPECT_EQ(commandOf(raidsim::log().back()), cmd16({0x37, 0, 0, 2}));
    EXPECT_EQ(raidsim::log().back().length(), 4000u);
    EXPECT_EQ(buffer[3995], 0x3C);
    expectCode(PROC(GetAdapterRaidConfig)(addr(0, 0, 0, 0, 3), buffer.data(), 4000, &returned, 1),
               STOR_ADAPTER_ERROR);
    EXPECT_EQ(returned, 0u);
    returned = 9;
    expectCode(PROC(GetAdapterRaidConfig)(addr(), buffer.data(), 3995, &returned, 0), STOR_INVALID);
    expectCode(PROC(GetAdapterRaidConfig)(addr(20), buffer.data(), 3996, &returned, 0), STOR_INVALID);
    EXPECT_EQ(returned, 9u);

    // A whole image written by the caller.
    std::vector<uint8_t> image(config(), config() + 3996);
    image[34] = 0x0F;
    expectCode(PROC(SetAdapterRaidConfig)(addr(), image.data(), 3996), 0);
    EXPECT_EQ(commandOf(requestsOf(0x06).back()[0]), cmd16({0x06, 0, 0, 0}));
    EXPECT_EQ(ad().config.oUserOpts.bRebuildRate, 0x0F);
    expectCode(PROC(SetAdapterRaidConfig)(addr(), image.data(), 3995), STOR_INVALID);
}

TEST_F(Adapter, AdapterCommandTakesTheBufferItsDirectionNames) {
    uint8_t in[512] = {}, out[512] = {}, sense[512] = {};
    uint32_t received = 11, sent = 12, senseLength = 13;
    const uint8_t features[16] = {0x40};
    ad().features[0] = 0x99;
    struct Case {
        uint32_t direction, autoSense;
        uint8_t* expected;
    };
    const Case cases[] = {{1, 0, in}, {1, 1, sense}, {0, 0, out}, {0, 1, out}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction << "/" << c.autoSense);
        std::memset(in, 0, sizeof in);
        std::memset(out, 0, sizeof out);
        std::memset(sense, 0, sizeof sense);
        StorageReturn r = PROC(ExecAdapterCmnd)(addr(), features, 16, &received, &sent, &senseLength,
                                                in, 512, out, 512, sense, 512, 60, 1, c.direction,
                                                c.autoSense);
        expectCode(r, 0);
        EXPECT_EQ(c.expected[0], 0x99);
        EXPECT_EQ(in[0] + out[0] + sense[0], 0x99) << "only one buffer";
    }
    EXPECT_EQ(received, 11u);
    EXPECT_EQ(sent, 12u);
    EXPECT_EQ(senseLength, 13u);
    // A short command block: the missing bytes go out as zeros.
    const uint8_t battery[4] = {0x05, 0, 0, 0x65};
    expectCode(PROC(ExecAdapterCmnd)(addr(), battery, 4, nullptr, nullptr, nullptr, in, 200,
                                     nullptr, 0, nullptr, 0, 60, 1, 1, 0), 0);
    EXPECT_EQ(commandOf(raidsim::log().back()), cmd16({0x05, 0, 0, 0x65}));
    size_t before = raidsim::log().size();
    expectCode(PROC(ExecAdapterCmnd)(addr(), battery, 0, nullptr, nullptr, nullptr, in, 200,
                                     nullptr, 0, nullptr, 0, 60, 1, 1, 0), STOR_INVALID);
    expectCode(PROC(ExecAdapterCmnd)(addr(20), battery, 4, nullptr, nullptr, nullptr, in, 200,
                                     nullptr, 0, nullptr, 0, 60, 1, 1, 0), STOR_INVALID);
    EXPECT_EQ(raidsim::log().size(), before);

    ad().postValue = 0x01020304;
    uint32_t value = 0;
    expectCode(PROC(GetAdapterPostConfig)(addr(), &value), 0);
    EXPECT_EQ(value, 0x01020304u);
    EXPECT_EQ(raidsim::log().back().length(), 4u);
}

class Configured : public Provider {
protected:
    // Array 0: drive 1; array 1: drives 0 and 2; drive 3 spans drives 4 and 5 (array 2).
    void prepare() override {
        Provider::prepare();
        raidsim::Adapter& a = ad();
        for (int t = 0; t < 6; t++)
            a.addDevice(2, t, kDeviceBlocks);
        place(0, 1, 0, 0, 0);
        place(1, 0, 0, 2, 0);
        place(2, 1, 0, 0, 1000);
        place(4, 2, 2, 0, 0);
        place(5, 2, 2, 3, 0);
        VirtDrvParms& s = a.drive(3);
        s = VirtDrvParms{};
        s.sUserField = 2 << 5;
        s.bState = 3;
        s.bRaidCacheParam = 0x08;
        s.bNoOfChunkUnits = 2;
        s.bStripeSize = 6;
        s.chunk[0] = ChunkEntry{0, 4, 0, 0, 1000};
        s.chunk[1] = ChunkEntry{0, 5, 0, 0, 1000};
        a.drive(4).bRaidCacheParam |= 0x08;
        a.drive(5).bRaidCacheParam |= 0x08;
        a.config.bNoOfVirtDrives = 6;
    }
    void place(int d, uint16_t array, int channel, int first, uint32_t start) {
        placeDrive(d, 1, 2, 1000, 3, channel, first, array, start);
        ad().config.bNoOfVirtDrives--;
    }
    std::vector<uint8_t> deletedDrives() {
        std::vector<uint8_t> d;
        for (const auto& r : raidsim::log())
            if (r.command() == 0x18 && r.byte(3) != 0xFF && r.data.size() >= 204 && r.data[2] == 0)
                d.push_back(r.byte(2));
        return d;
    }
};

TEST_F(Configured, ArrayDeletionInDriveOrderSkipsSpannedMembers) {
    expectCode(PROC(DeleteArray)(addr(), 1), 0);
    EXPECT_EQ(deletedDrives(), (std::vector<uint8_t>{0, 2}));
    EXPECT_EQ(ad().drive(0).bState, 0);
    EXPECT_EQ(ad().drive(2).bState, 0);
    EXPECT_EQ(ad().drive(1).bState, 3);
    raidsim::clearLog();
    expectCode(PROC(DeleteArray)(addr(), 2), 0);
    EXPECT_TRUE(deletedDrives().empty()) << "members of a spanned drive stay";
    expectCode(PROC(DeleteArray)(addr(), 8), STOR_INVALID);
    raidsim::inject(raidsim::Fault{0x18, -1, 0, 0, 0x0203});
    expectCode(PROC(DeleteArray)(addr(), 0), STOR_NOT_FOUND);
}

TEST_F(Configured, SpannedDriveTakesItsMembersWithIt) {
    expectCode(PROC(DeleteVirtDev)(addr(0, 6)), STOR_INVALID);   // no drive
    expectCode(PROC(DeleteVirtDev)(addr(0, 8)), STOR_INVALID);
    raidsim::clearLog();
    expectCode(PROC(DeleteVirtDev)(addr(0, 3)), 0);
    // The members from the adapter's table (option 2), in entry order, then the drive.
    std::vector<std::vector<uint8_t>> deletions;
    for (const auto& r : raidsim::log())
        if (r.command() == 0x18)
            deletions.push_back(commandOf(r));
    ASSERT_GE(deletions.size(), 3u);
    EXPECT_EQ(deletions[0], cmd16({0x18, 0, 4, 2}));
    EXPECT_EQ(deletions[1], cmd16({0x18, 0, 5, 2}));
    EXPECT_EQ(deletions.back(), cmd16({0x18, 0, 3, 1}));
    EXPECT_EQ(ad().drive(4).bState, 0);
    EXPECT_EQ(ad().drive(5).bState, 0);
    EXPECT_EQ(raidsim::commands().back(), 0x38);
}

TEST_F(Configured, ResetClearsTheDrivesThenTheClusterAndSpeeds) {
    ad().config.oUserOpts.flags |= 0x10;
    ad().features[5] = 0x40;   // default speeds
    ad().pages[4] = {0x10, 0x32, 0x54, 0x76, 'P'};
    reload();
    expectCode(PROC(ResetAdapterRaidConfig)(addr(), 1), 0);
    std::vector<uint8_t> cmds = raidsim::commands();
    ASSERT_GE(cmds.size(), 4u);
    EXPECT_EQ(commandOf(raidsim::log()[0]), cmd16({0x06, 0, 0, 2}));
    EXPECT_EQ(raidsim::log()[0].data[31] & 0x10, 0) << "cluster bit cleared first";
    const auto resets = requestsOf(0x48);
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0]->length(), 32u);
    EXPECT_EQ(ad().configResets, 1);
    for (int d = 0; d < 8; d++)
        EXPECT_EQ(ad().drive(d).bState, 0);
    for (int c = 0; c < 4; c++)
        EXPECT_EQ(ad().config.bInitId[c] >> 5, 6) << "default speeds";
    for (int i = 4; i < 52; i++)
        EXPECT_EQ(ad().pages[4][i], 0) << "partner cleared";
    EXPECT_EQ(ad().pages[4][52], 1) << "shared device channel 0 + 1";

    // Without the flag: only the reset and the read.
    raidsim::clearLog();
    expectCode(PROC(ResetAdapterRaidConfig)(addr(), 0), 0);
    EXPECT_EQ(raidsim::commands(), (std::vector<uint8_t>{0x48, 0x38}));
    raidsim::inject(raidsim::Fault{0x48, 1, 0, 0, 0x0201});
    expectCode(PROC(ResetAdapterRaidConfig)(addr(), 0), STOR_ADAPTER_ERROR);
    expectCode(PROC(ResetAdapterRaidConfig)(addr(20), 0), STOR_INVALID);
}

TEST_F(Configured, ConfigurationTakenFromADevice) {
    // Device 2/1 keeps a configuration with drive 7 only.
    std::vector<uint8_t> stored(3996, 0);
    AdapterConfig saved = ad().config;
    for (VirtDrvParms& r : saved.oVirtDrv)
        r = VirtDrvParms{};
    saved.oVirtDrv[7] = ad().drive(1);
    saved.bNoOfVirtDrives = 1;
    std::memcpy(stored.data(), &saved, 3996);
    ad().scsi[2][1].storedConfig = stored;

    expectCode(PROC(SetAdapterRaidConfigFromDevice)(addr(0, 0, 0, 2, 1), 1), 0);
    EXPECT_EQ(commandOf(requestsOf(0x58).back()[0]), cmd16({0x58, 0, 2, 0x50}));
    EXPECT_EQ(requestsOf(0x58).back()->length(), 3996u);
    EXPECT_EQ(ad().drive(7).bState, 3);
    EXPECT_EQ(ad().drive(1).bState, 0);
    EXPECT_EQ(raidsim::commands().back(), 0x38);

    // A device in state 0 is refused once the reset ran.
    ad().addNewDevice(3, 3, kDeviceBlocks);
    reload();
    expectCode(PROC(SetAdapterRaidConfigFromDevice)(addr(0, 0, 0, 3, 3), 1), STOR_INVALID);
    EXPECT_TRUE(requestsOf(0x58).empty());
    EXPECT_EQ(requestsOf(0x48).size(), 1u);
    expectCode(PROC(SetAdapterRaidConfigFromDevice)(addr(0, 0, 0, 4, 3), 1), STOR_INVALID);
}

TEST_F(Adapter, DmaTestWritesAndReadsFourPatterns) {
    expectCode(PROC(AdapterDMATest)(addr(), 0), 0);
    const auto& log = raidsim::log();
    ASSERT_EQ(log.size(), 8u);
    const uint8_t patterns[4] = {0xFF, 0xAA, 0x55, 0x00};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(commandOf(log[2 * i]), cmd16({0xBC, 0, 6, 1}));
        EXPECT_EQ(commandOf(log[2 * i + 1]), cmd16({0xBC, 0, 6, 0}));
        EXPECT_EQ(log[2 * i].data, std::vector<uint8_t>(128, patterns[i]));
        EXPECT_EQ(log[2 * i + 1].data, std::vector<uint8_t>(128, (uint8_t)~patterns[i]))
            << "the read buffer starts as the complement";
    }
    // A data line stuck at 1 shows in the first pattern without that bit.
    ad().dmaStuckBits = 0x01;
    raidsim::clearLog();
    expectCode(PROC(AdapterDMATest)(addr(), 0), STOR_NOT_FOUND);
    EXPECT_EQ(raidsim::log().size(), 4u) << "0xFF passes, 0xAA fails";
    ad().dmaStuckBits = 0;
    raidsim::inject(raidsim::Fault{0xBC, 1, 0, 0, 0x0201});
    expectCode(PROC(AdapterDMATest)(addr(), 0), STOR_NOT_FOUND);
    expectCode(PROC(AdapterDMATest)(addr(20), 0), STOR_INVALID);
}

}  // namespace
}  // namespace corvath_test
