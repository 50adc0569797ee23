// The provider library loaded as the storage bridge loads it, over the simulated driver,
// with a virtual clock for its sleeps and dates.
#pragma once

#include "raidsim.h"
#include "storage/provider_api.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace corvath_test {

using namespace storage;

constexpr uint32_t kDeviceBlocks = 1000000;

class Provider : public ::testing::Test {
protected:
    void SetUp() override {
        raidsim::install();
        // 31 December 1999, 23:59:58.
        raidsim::useVirtualClock(OrxDateTime{23, 59, 58, 0, 31, 12, 1999, 0, 5, 0});
        prepare();
        load();
        raidsim::clearLog();
    }
    void TearDown() override {
        unload();
        raidsim::useHostClock();
        raidsim::reset();
    }
    // The machine before the library loads: one adapter, four devices on channel 0 and
    // two spares on channel 1.
    virtual void prepare() {
        raidsim::Adapter& ad = raidsim::addAdapter();
        for (int t = 0; t < 4; t++)
            ad.addDevice(0, t, kDeviceBlocks);
        ad.addDevice(1, 0, kDeviceBlocks);
        ad.addDevice(1, 1, kDeviceBlocks);
    }
    void load() {
        const char* path = std::getenv("CORVATH_LIBRARY");
        ASSERT_NE(path, nullptr);
        lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
    }
    void unload() {
        if (lib)
            dlclose(lib);
        lib = nullptr;
    }
    void* sym(const char* name) {
        void* p = dlsym(lib, name);
        EXPECT_NE(p, nullptr) << name;
        return p;
    }
    raidsim::Adapter& ad() { return raidsim::adapter(0); }

    static StorageAddress addr(uint16_t adapter = 0, uint16_t drive = 0, uint16_t array = 0,
                               uint16_t channel = 0, uint16_t target = 0) {
        StorageAddress a{};
        a.iAdapterID = adapter;
        a.iVirtDevID = drive;
        a.iArrayID = array;
        a.iChannelID = channel;
        a.iPhysDevID = target;
        return a;
    }
    static std::vector<StorageAddress> members(std::initializer_list<std::pair<int, int>> devs) {
        std::vector<StorageAddress> m;
        for (auto [c, t] : devs)
            m.push_back(addr(0, 0, 0, (uint16_t)c, (uint16_t)t));
        return m;
    }

    // A drive put into the adapter directly: level, n members on one channel from target
    // first, blocks per member, state, array.
    VirtDrvParms& placeDrive(int d, uint8_t level, int n, uint32_t perMember, uint8_t state = 3,
                             int channel = 0, int first = 0, uint16_t array = 0,
                             uint32_t start = 0) {
        VirtDrvParms& r = ad().drive(d);
        r = VirtDrvParms{};
        r.sUserField = (uint16_t)(array << 5);
        r.bState = state;
        r.bRaidCacheParam = level;
        r.bNoOfChunkUnits = (uint8_t)n;
        r.bStripeSize = 6;
        r.bParams = 0x34;
        for (int k = 0; k < n; k++)
            r.chunk[k] = ChunkEntry{(uint8_t)channel, (uint8_t)(first + k), 0, start, perMember};
        r.lVirtDriveSize = level == 1 ? perMember : level == 5 ? (n - 1) * perMember : n * perMember;
        ad().config.bNoOfVirtDrives++;
        for (int k = 0; k < n; k++)
            ad().dev(channel, first + k).bState = raidsim::DEV_ONLINE;
        return r;
    }
    // The provider reads the adapter's configuration when it loads.
    void reload() {
        unload();
        load();
        raidsim::clearLog();
    }

    void* lib = nullptr;
};

// The 16 command bytes of a logged request.
inline std::vector<uint8_t> commandOf(const raidsim::Request& r) {
    return std::vector<uint8_t>(r.block + 20, r.block + 36);
}
// Command bytes: the first ones, then single bytes by offset.
inline std::vector<uint8_t> cmd16(std::initializer_list<uint8_t> head,
                                  std::initializer_list<std::pair<int, uint8_t>> at = {}) {
    std::vector<uint8_t> c(16);
    std::copy(head.begin(), head.end(), c.begin());
    for (auto [i, v] : at)
        c[i] = v;
    return c;
}
// The logged requests of one command, in order.
inline std::vector<const raidsim::Request*> requestsOf(uint8_t command) {
    std::vector<const raidsim::Request*> found;
    for (const auto& r : raidsim::log())
        if (r.command() == command)
            found.push_back(&r);
    return found;
}
inline uint32_t le32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Calls an exported procedure by name with its declared type.
#define PROC(name) (*reinterpret_cast<storage::name##Fn*>(sym(#name)))

}  // namespace corvath_test
