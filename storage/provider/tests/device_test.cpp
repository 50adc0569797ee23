// The device layer against the simulated driver: retries under the driver mutex, the
// status tests, discovery and the configuration cache.
#include "device.h"

#include "raidsim.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace {

using namespace corvath;

class DeviceLayer : public ::testing::Test {
protected:
    void SetUp() override {
        raidsim::install();
        raidsim::useVirtualClock(OrxDateTime{12, 0, 0, 0, 1, 6, 2026, 0, 1, 0});
        raidsim::Adapter& ad = raidsim::addAdapter();
        ad.addDevice(0, 0, 1000000);
        raidsim::addAdapter().passThrough = false;
        deviceConstruct();
        raidsim::clearLog();
    }
    void TearDown() override {
        deviceDestroy();
        raidsim::useHostClock();
        raidsim::reset();
    }
    static StorageReturn features(uint16_t ordinal, uint16_t retries = 0) {
        static uint8_t buffer[512];
        uint8_t cmd[16] = {0x40};
        return QueryDevice(kFunctionAdapter, ordinal, cmd, buffer, sizeof buffer, retries);
    }
};

void expectResult(const StorageReturn& r, int code, int api, int ioctl, int retry) {
    EXPECT_EQ(r.iReturnCode, code);
    EXPECT_EQ(r.iAPIReturnCode, api);
    EXPECT_EQ(r.iIOCTLReturnCode, ioctl);
    EXPECT_EQ(r.iRetryNumber, retry);
    EXPECT_EQ(r.iunSignedReturnValue, 0u);
    EXPECT_EQ(r.iSignedReturnValue, 0);
}

TEST_F(DeviceLayer, DiscoveryNumbersTheAdaptersAndProbesPassThrough) {
    DeviceContext& c = device();
    EXPECT_EQ(c.ready, 1);
    EXPECT_EQ(c.state, 0);
    EXPECT_EQ(c.initialising, 0);
    EXPECT_EQ(c.adapterCount, 2);
    EXPECT_EQ(c.ordinalOf[0], 0);
    EXPECT_EQ(c.ordinalOf[1], 1);
    EXPECT_EQ(c.ordinalOf[2], kNone);
    EXPECT_EQ(c.passThrough[0], 1);
    EXPECT_EQ(c.passThrough[1], 0) << "class 5, basic 0x55 refuses pass-through";
    EXPECT_EQ(c.status[0].word[0], 0);
    EXPECT_EQ(c.status[2].word[0], 1) << "driver status bit 0: no adapter";
    EXPECT_EQ(c.status[2].word[4], 0x10000);
    storage::AdapterConfig* cfg;
    EXPECT_EQ(configOf(2, &cfg).iReturnCode, storage::STOR_NOT_FOUND);
    EXPECT_EQ(configOf(20, &cfg).iReturnCode, storage::STOR_INVALID);
    ASSERT_EQ(configOf(0, &cfg).iReturnCode, 0);
    EXPECT_EQ(cfg->oDevState[0][0].iBlockCount, 1000000u) << "the adapter's configuration is cached";
}

TEST_F(DeviceLayer, DiscoverySendsTheConfigurationReadToEveryNumberAndProbesEachAdapterFound) {
    deviceDestroy();
    raidsim::clearLog();
    deviceConstruct();
    const auto& log = raidsim::log();
    // 0x38 to 0, probe of 0, 0x38 to 1, probe of 1, 0x38 to 2 .. 19.
    ASSERT_EQ(log.size(), 22u);
    std::vector<std::pair<uint8_t, uint16_t>> seen;
    for (const auto& r : log)
        seen.push_back({r.command(), r.ordinal()});
    EXPECT_EQ(seen[0], std::make_pair(uint8_t(0x38), uint16_t(0)));
    EXPECT_EQ(seen[1], std::make_pair(uint8_t(0x04), uint16_t(0)));
    EXPECT_EQ(seen[2], std::make_pair(uint8_t(0x38), uint16_t(1)));
    EXPECT_EQ(seen[3], std::make_pair(uint8_t(0x04), uint16_t(1)));
    for (int k = 2; k < 20; k++)
        EXPECT_EQ(seen[k + 2], std::make_pair(uint8_t(0x38), uint16_t(k)));
    const raidsim::Request& probe = log[1];
    ASSERT_EQ(probe.length(), 156u);
    ASSERT_EQ(probe.data.size(), 156u);
    uint8_t expect[156] = {};
    expect[1] = 0xE0;
    expect[8] = 0x86;
    expect[12] = 0x12;
    EXPECT_EQ(std::memcmp(probe.data.data(), expect, 156), 0);
    const uint8_t head[20] = {0x9C, 0x0F, 0, 0, 0x00, 0x0F, 0, 0, 10, 0, 0, 0, 45, 0, 0, 0, 0, 0, 0, 0};
    const raidsim::Request& first = log[0];
    EXPECT_EQ(std::memcmp(first.block + 4, head + 4, 16), 0) << "0x0F00, status 0, function 10, 45";
    EXPECT_EQ(first.length(), 3996u);
    for (const auto& r : log)
        EXPECT_TRUE(r.mutexHeld) << "every request is sent holding the driver mutex";
}

TEST_F(DeviceLayer, BusyAdapterIsRetriedWithSleepsOutsideTheMutex) {
    // The limit is the caller's count, never below 120.
    const struct { uint16_t asked; int attempts; } cases[] = {
        {0, 120}, {1, 120}, {2, 120}, {100, 120}, {200, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        raidsim::clearLog();
        raidsim::useVirtualClock(OrxDateTime{});
        raidsim::inject(raidsim::Fault{0x40, -1, 0, raidsim::DRV_BUSY});
        StorageReturn r = features(0, c.asked);
        raidsim::clearFaults();
        EXPECT_EQ(r.iReturnCode, storage::STOR_BUSY);
        EXPECT_EQ(r.iRetryNumber, c.attempts - 1);
        EXPECT_EQ(r.iAPIReturnCode, 0x000D0F00);
        EXPECT_EQ(raidsim::log().size(), (size_t)c.attempts);
        for (const auto& q : raidsim::log())
            ASSERT_TRUE(q.mutexHeld);
        EXPECT_EQ(raidsim::sleeps(), std::vector<uint32_t>(c.attempts, 500));
    }
}

TEST_F(DeviceLayer, BusyThenFreeSucceedsWithTheRetryCount) {
    raidsim::inject(raidsim::Fault{0x40, 3, 0, raidsim::DRV_BUSY});
    expectResult(features(0), 0, 0, 0, 3);
    EXPECT_EQ(raidsim::sleeps(), std::vector<uint32_t>(3, 500));
    EXPECT_EQ(raidsim::log().size(), 4u);
}

TEST_F(DeviceLayer, DriverAndAdapterStatusesMapToCodes) {
    const struct {
        raidsim::Fault fault;
        int code, api, ioctl;
    } cases[] = {
        {{0x40, 1, 0, raidsim::DRV_FAILED}, storage::STOR_REQUEST_FAILED, 0, 0},
        {{0x40, 1, 87}, storage::STOR_REQUEST_FAILED, 0, 87},
        {{0x40, 1, 0, 0, 0x0FF2}, storage::STOR_ADAPTER_ERROR, 0x0FF2, 0},
        {{0x40, 1, 0, 0, 0x0203}, storage::STOR_ADAPTER_ERROR, 0x0203, 0},
        {{0x40, 1, 0, 0, 0x01AB}, 0, 0x01AB, 0},   // class 1 is a success
        {{0x40, 1, 0, 0, 0xF000}, 0, 0xF000, 0},   // bits 12-15 are not looked at
        {{0x40, 1, 0, 0x0100, 0}, storage::STOR_ADAPTER_ERROR, 0x01000000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.api);
        raidsim::inject(c.fault);
        expectResult(features(0), c.code, c.api, c.ioctl, 0);
    }
}

TEST_F(DeviceLayer, AcceptedPassThroughCompletionSucceedsOnlyForCommandFour) {
    // TEST UNIT READY to channel 0, target 0.
    uint8_t block[156] = {0x00, 0x80};
    block[8] = 0x86;
    uint8_t passThrough[16] = {0x04};
    StorageReturn r = QueryDevice(kFunctionAdapter, 0, passThrough, block, sizeof block, 0);
    expectResult(r, 0, 0x0FF2, 0, 0);
    raidsim::inject(raidsim::Fault{0x40, 1, 0, 0, 0x0FF2});
    EXPECT_EQ(features(0).iReturnCode, storage::STOR_ADAPTER_ERROR);
}

TEST_F(DeviceLayer, RequestsWithoutCommandOrHandleAreRefused) {
    EXPECT_EQ(QueryDevice(kFunctionAdapter, 0, nullptr, nullptr, 0, 0).iReturnCode, storage::STOR_INVALID);
    EXPECT_EQ(features(2).iReturnCode, storage::STOR_NO_PROVIDER) << "ordinal not below the count";
    EXPECT_TRUE(raidsim::log().empty());
}

TEST_F(DeviceLayer, ConfigurationWritesAreCheckedAndRefreshTheCache) {
    storage::AdapterConfig* cfg;
    ASSERT_EQ(configOf(0, &cfg).iReturnCode, 0);
    storage::StorageAddress a{};
    storage::AdapterConfig image = *cfg;
    EXPECT_EQ(WriteAdapterConfig(a, &image, 3995, 0).iReturnCode, storage::STOR_INVALID);
    EXPECT_EQ(WriteAdapterConfig(a, &image, 3995, 3).iReturnCode, storage::STOR_INVALID);
    EXPECT_EQ(WriteAdapterConfig(a, &image, 35, 1).iReturnCode, storage::STOR_INVALID);
    a.iAdapterID = 20;
    EXPECT_EQ(WriteAdapterConfig(a, &image, 3996, 0).iReturnCode, storage::STOR_INVALID);
    EXPECT_TRUE(raidsim::log().empty());

    a.iAdapterID = 0;
    image.oUserOpts.bRebuildRate = 8;
    ASSERT_EQ(WriteAdapterConfig(a, &image, 3996, 3).iReturnCode, 0);
    EXPECT_EQ(raidsim::commands(), (std::vector<uint8_t>{0x06, 0x38}));
    EXPECT_EQ(raidsim::log()[0].byte(3), 3);
    EXPECT_EQ(raidsim::adapter(0).config.oUserOpts.bRebuildRate, 8) << "the adapter took the image";
    EXPECT_EQ(cfg->oUserOpts.bRebuildRate, 8) << "the cache was read again";
    EXPECT_EQ(WriteAdapterConfig(a, &image, 10, 2).iReturnCode, 0) << "kind 2 takes any length";
}

TEST_F(DeviceLayer, AnAdapterThatGoesAwayLosesItsConfiguration) {
    raidsim::inject(raidsim::Fault{0x38, 1, 0, raidsim::DRV_NO_ADAPTER});
    EXPECT_EQ(ReadAdapterConfig(0, nullptr).iReturnCode, storage::STOR_ADAPTER_ERROR);
    storage::AdapterConfig* cfg;
    EXPECT_EQ(configOf(0, &cfg).iReturnCode, storage::STOR_NOT_FOUND);
    EXPECT_EQ(device().status[0].word[0], 1);
    storage::AdapterConfig out;
    ASSERT_EQ(ReadAdapterConfig(0, &out).iReturnCode, 0) << "a later read attaches the buffer again";
    EXPECT_EQ(out.oDevState[0][0].iBlockCount, 1000000u);
    EXPECT_EQ(configOf(0, &cfg).iReturnCode, 0);
}

TEST_F(DeviceLayer, AMutexHolderThatEndedDoesNotStopTheRequests) {
    pid_t child = fork();
    if (child == 0) {
        OrxHMtx h = 0;
        if (OrxOpenMutexSem(raidsim::kMutexName, &h) != ORX_NO_ERROR)
            _exit(1);
        OrxRc rc = OrxRequestMutexSem(h, ORX_SEM_INDEFINITE_WAIT);
        _exit(rc == ORX_NO_ERROR || rc == ORX_ERROR_SEM_OWNER_DIED ? 0 : 2);   // ends holding it
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    expectResult(features(0), 0, 0, 0, 0);
    ASSERT_EQ(raidsim::log().size(), 1u);
    EXPECT_TRUE(raidsim::log()[0].mutexHeld);
    expectResult(features(0), 0, 0, 0, 0);
}

TEST(DeviceLayerStart, NoDriverLeavesTheLayerNotReadyAndEveryRequestRefused) {
    orxRegisterDevice(raidsim::kDeviceName, nullptr, nullptr);
    deviceConstruct();
    EXPECT_EQ(device().ready, 0);
    EXPECT_EQ(device().state, (int32_t)kStateNoDriver);
    uint8_t cmd[16] = {0x38};
    static storage::AdapterConfig buffer;
    EXPECT_EQ(QueryDevice(kFunctionAdapter, 0, cmd, &buffer, 3996, 0).iReturnCode, storage::STOR_NO_PROVIDER);
    deviceDestroy();
}

TEST(DeviceLayerStart, DiscoveryRunsAgainWhileNoAdapterWasFound) {
    raidsim::install();
    deviceConstruct();
    EXPECT_EQ(device().adapterCount, 0);
    EXPECT_EQ(device().ready, 1) << "discovery without adapters still succeeds";
    raidsim::addAdapter();
    ASSERT_EQ(DiscoverAdapters().iReturnCode, 0);
    EXPECT_EQ(device().adapterCount, 1) << "a later discovery finds the adapter";
    storage::AdapterConfig* cfg;
    EXPECT_EQ(configOf(0, &cfg).iReturnCode, 0);
    deviceDestroy();
    raidsim::reset();
}

}  // namespace
