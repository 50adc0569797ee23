// Adapter settings and information: the adapters and their devices as the cached
// configuration describes them, adapter-wide settings edited in the cache and written back
// whole, and the information reads of one adapter command each.
#include "provider.h"

#include "orx.h"

#include <cstring>

namespace corvath {

namespace {

constexpr uint32_t kStatisticsBytes = 2308;
constexpr uint32_t kInfoPageSignature = 0xFFDDBB99;   // bytes 99 BB DD FF
constexpr size_t kHostIdBytes = 12;

StorageReturn writeBack(const A& a, AdapterConfig* cfg) {
    return WriteAdapterConfig(a, cfg, kConfigBytes, 3);
}

// Speed code of a requested transfer speed; false for a speed the adapter has no code for.
bool speedCode(uint32_t speed, uint8_t* code) {
    static constexpr struct {
        uint32_t speed;
        uint8_t code;
    } table[] = {{10, 0}, {20, 1}, {5, 2}, {40, 3}, {80, 4}, {160, 5}, {0xFFFF, 6}, {0, 7}};
    for (const auto& e : table) {
        if (e.speed == speed) {
            *code = e.code;
            return true;
        }
    }
    return false;
}

bool badDevice(const A& a) { return a.iPhysDevID >= kTargets || a.iChannelID >= kChannels; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Adapters.

StorageReturn RaidProvider::SupportedAdapterCount(A, uint16_t* count, StorageAddress* list,
                                                  uint32_t listBytes) {
    if (!count)
        return code(STOR_INVALID);
    DiscoverAdapters();
    DeviceContext& c = device();
    *count = c.adapterCount;
    if (!list || *count == 0 || listBytes < 40u * *count)
        return code(0);
    for (uint16_t i = 0; i < *count && i < kMaxAdapters; i++) {
        uint16_t adapter;
        if (adapterOfOrdinal(i, &adapter).iReturnCode || adapter == kNone)
            return code(STOR_NOT_FOUND);
        StorageAddress& e = list[i];
        e.iSystemID = e.iSubSysID = e.iLoopID = 0;
        e.iAdapterID = adapter;
        e.iVirtDevID = e.iArrayID = e.iChannelID = e.iPhysDevID = e.iLunID = 0;
        e.iResv1 = e.iResv2 = e.iResv3 = e.iResv4 = 0;
        e.lMap = 0;
        std::memcpy(e.cDllName, kLibraryName, 8);
    }
    return code(0);
}

StorageReturn RaidProvider::IsRaidPresent(uint32_t* present) {
    if (!present)
        return code(STOR_INVALID);
    if (discovered == 1 && DiscoverAdapters().iReturnCode) {
        *present = 0;
        return code(STOR_NOT_FOUND);
    }
    discovered = 1;
    bool any = device().adapterCount != 0;
    *present = any ? 1 : 0;
    return code(any ? 0 : STOR_NOT_FOUND);
}

StorageReturn RaidProvider::AdapterStatus(A a, storage::AdapterStatus* status) {
    AdapterStatusWords words;
    if (!status || readStatus(a.iAdapterID, &words).iReturnCode)
        return code(STOR_INVALID);
    static_assert(sizeof(words) == sizeof(*status));
    std::memcpy(status, &words, sizeof words);
    return code(0);
}

void RaidProvider::PlayAlarm(uint32_t* frequencies, uint32_t* durations, int32_t count) {
    if (!frequencies || !durations)
        return;
    for (int32_t i = 0; i < count; i++)
        OrxBeep(frequencies[i], durations[i]);
}

StorageReturn RaidProvider::SetAdapterRaidConfig(A a, void* image, uint32_t length) {
    if (!image)
        return code(STOR_INVALID);
    // The device layer refuses images shorter than a configuration and refreshes the cache
    // after the adapter took one.
    return WriteAdapterConfig(a, image, length, 0);
}

StorageReturn RaidProvider::ClearClusterPartnerId(A a) {
    // No name: twelve zero bytes.
    static const char empty[13] = {};
    return SetClusterPartnerId(a, empty);
}

// ---------------------------------------------------------------------------------------
// Settings written back whole.

StorageReturn RaidProvider::SetDevXferSpeed(A a, uint32_t speed) {
    if (a.iChannelID >= kChannels)
        return code(STOR_INVALID);
    CORVATH_CONFIG(r, a, cfg);
    uint8_t speedBits;
    if (!speedCode(speed, &speedBits))
        return code(STOR_INVALID);
    uint8_t& b = cfg->bInitId[a.iChannelID];
    b = (uint8_t)((b & 0x1F) | speedBits << 5);
    return writeBack(a, cfg);
}

StorageReturn RaidProvider::MaxSimultaneousDevSpinUp(A a, uint8_t devices, uint8_t delay) {
    if (a.iAdapterID >= kMaxAdapters)
        return code(STOR_INVALID);
    CORVATH_CONFIG(r, a, cfg);
    cfg->oUserOpts.spinUp = (uint8_t)((devices & 0xF) << 4 | (delay & 0xF));
    return writeBack(a, cfg);
}

StorageReturn RaidProvider::SetBiosMappingMode(A a, uint8_t mode) {
    AdapterConfig* cfg;
    uint16_t ordinal;
    StorageReturn r = adapterLookup(a, &cfg, &ordinal);
    if (r.iReturnCode)
        return code(STOR_NOT_FOUND);
    if (mode > 1)
        return code(STOR_INVALID);
    uint8_t& flags = cfg->oUserOpts.flags;
    flags = (uint8_t)((flags & ~0x20) | mode << 5);
    return writeBack(a, cfg);
}

StorageReturn RaidProvider::SetAdapChanInitID(A a, uint8_t id) {
    if (a.iChannelID >= kChannels)
        return code(STOR_INVALID);
    CORVATH_CONFIG(r, a, cfg);
    // The identifier has five bits; a larger one would spill into the speed code.
    if (id >= 32)
        return code(STOR_INVALID);
    uint8_t& b = cfg->bInitId[a.iChannelID];
    b = (uint8_t)((b & 0xE0) | id);
    for (int t = 0; t < kTargets; t++)
        cfg->oDevState[a.iChannelID][t].bInitiator = t == id ? 1 : 0;
    return writeBack(a, cfg);
}

StorageReturn RaidProvider::SetHostConfigId(A a, const char* text) {
    if (a.iAdapterID >= kMaxAdapters || !text)
        return code(STOR_INVALID);
    CORVATH_CONFIG(r, a, cfg);
    // The field holds eleven characters and the terminating zero; a longer text would
    // overwrite the configuration behind it.
    size_t n = strnlen(text, kHostIdBytes);
    if (n >= kHostIdBytes)
        return code(STOR_INVALID);
    std::memset(cfg->bHostId, 0, kHostIdBytes);
    std::memcpy(cfg->bHostId, text, n + 1);
    return writeBack(a, cfg);
}

// ---------------------------------------------------------------------------------------
// Devices in the cached configuration.

StorageReturn RaidProvider::DeviceCapacity(A a, DeviceSize* size) {
    if (a.iPhysDevID > 15 || a.iChannelID > 3 || !size)
        return code(STOR_INVALID);
    CORVATH_CONFIG(r, a, cfg);
    *size = DeviceSize{cfg->oDevState[a.iChannelID][a.iPhysDevID].iBlockCount, 512, 1};
    return code(0);
}

StorageReturn RaidProvider::ChannelDeviceCount(A a, uint16_t* count, StorageAddress* list,
                                               uint32_t listBytes) {
    if (!count)
        return code(STOR_INVALID);
    *count = 0;
    CORVATH_CONFIG(r, a, cfg);
    if (a.iChannelID >= kChannels)
        return code(STOR_INVALID);
    const DevState* devs = cfg->oDevState[a.iChannelID];
    for (int t = 0; t < kTargets; t++)
        if (devs[t].bState)
            (*count)++;
    if (list && *count && listBytes >= 40u * *count) {
        uint16_t k = 0;
        for (uint16_t t = 0; t < kTargets; t++) {
            if (devs[t].bState) {
                list[k] = a;
                list[k++].iPhysDevID = t;
            }
        }
    }
    return code(0);
}

StorageReturn RaidProvider::GetPhysDevState(A a, uint8_t* state) {
    if (a.iPhysDevID > 15 || a.iChannelID >= kChannels || !state)
        return code(STOR_INVALID);
    AdapterConfig* cfg;
    if (configLookup(a, &cfg).iReturnCode)
        return code(STOR_NOT_FOUND);
    *state = cfg->oDevState[a.iChannelID][a.iPhysDevID].bState;
    return code(0);
}

StorageReturn RaidProvider::PFADevice(A a, uint32_t* flag, uint32_t) {
    if (badDevice(a) || !flag)
        return code(STOR_INVALID);
    Buffer<> log = zeroed(260);
    if (!log)
        return code(STOR_NO_PROVIDER);
    uint32_t returned = 0;
    StorageReturn r = GetAdapterEventLog(a, log.get(), 260, 1, &returned);
    // Without the log there is no failure prediction to report.
    *flag = r.iReturnCode == 0 ? log.get()[6 + 64 * a.iChannelID + 4 * a.iPhysDevID] >> 7 : 0;
    return r;
}

// ---------------------------------------------------------------------------------------
// Information reads.

StorageReturn RaidProvider::GetDriveFruData(A a, void* buffer) {
    static constexpr uint8_t cmd[16] = {0xC5};
    return readInfo(a, cmd, buffer, 768);
}

StorageReturn RaidProvider::GetExtendedBatteryData(A a, void* buffer) {
    static constexpr uint8_t cmd[16] = {0x05, 0, 0, 0x65};
    if (a.iAdapterID < kMaxAdapters && buffer)
        std::memset(buffer, 0, 200);
    return readInfo(a, cmd, buffer, 200);
}

StorageReturn RaidProvider::GetAdapterFruData(A a, void* buffer) {
    static constexpr uint8_t cmd[16] = {0xD8, 0x77, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0xF0};
    return readInfo(a, cmd, buffer, 1024);
}

StorageReturn RaidProvider::GetSupportedFeatures(A a, void* buffer) {
    if (a.iAdapterID >= kMaxAdapters || !buffer)
        return code(STOR_INVALID);
    CORVATH_ORDINAL(r, a, ordinal);
    Buffer<> reply = zeroed(512);
    if (!reply)
        return code(STOR_NO_PROVIDER);
    uint8_t cmd[16] = {0x40};
    r = send(ordinal, cmd, reply.get(), 512);
    if (r.iReturnCode == 0)
        std::memcpy(buffer, reply.get(), 512);
    else
        std::memset(buffer, 0, 512);
    return r;
}

StorageReturn RaidProvider::GetRaidStatistics(A a, void* buffer, uint32_t length,
                                              uint32_t* returned) {
    if (length < kStatisticsBytes || !buffer || !returned)
        return code(STOR_INVALID);
    Buffer<> stats = zeroed(kStatisticsBytes);
    if (!stats)
        return code(STOR_NO_PROVIDER);
    CORVATH_ORDINAL(r, a, ordinal);
    uint8_t cmd[16] = {0xBE, 0, 0, 1};
    r = QueryDevice(kFunctionAdapter, ordinal, cmd, stats.get(), kStatisticsBytes, 100);
    if (r.iReturnCode == 0) {
        std::memcpy(buffer, stats.get(), kStatisticsBytes);
        *returned = kStatisticsBytes;
    } else {
        *returned = 0;
    }
    return r;
}

StorageReturn RaidProvider::IdentifyPhysicalDrive(A a, uint8_t mode) {
    if (a.iPhysDevID > 15)
        return code(STOR_INVALID);
    CORVATH_ORDINAL(r, a, ordinal);
    uint8_t cmd[16] = {0xD6};
    switch (mode) {
    case 0:
    case 1:
        cmd[2] = (uint8_t)a.iChannelID;
        cmd[3] = (uint8_t)a.iPhysDevID;
        cmd[14] = mode == 0 ? 1 : 0;
        break;
    case 2:
    case 3:
        cmd[2] = (uint8_t)a.iVirtDevID;
        cmd[14] = mode == 2 ? 1 : 0;
        cmd[15] = 1;
        break;
    case 4: cmd[14] = 4; break;
    default: break;
    }
    return send(ordinal, cmd, nullptr, 0);
}

StorageReturn RaidProvider::CheckCodeVersions(A a, uint32_t* result) {
    if (a.iAdapterID >= kMaxAdapters || !result)
        return code(STOR_INVALID);
    CORVATH_ORDINAL(r, a, ordinal);
    Buffer<> page = zeroed(128);
    if (!page)
        return code(STOR_NO_PROVIDER);
    uint8_t cmd[16] = {0xBC, 0, 5, 0};
    r = send(ordinal, cmd, page.get(), 128);
    uint32_t signature;
    std::memcpy(&signature, page.get(), 4);
    if (r.iReturnCode == 0 && signature == kInfoPageSignature)
        *result = page.get()[16] == 1 ? page.get()[17] : 2;
    return r;
}

StorageReturn RaidProvider::TimeStampFirmware(A a) {
    CORVATH_CONFIG(r, a, cfg);
    OrxDateTime now{};
    OrxGetDateTime(&now);
    uint16_t ordinal;
    r = ordinalLookup(a, &ordinal);
    if (r.iReturnCode)
        return r;
    uint8_t cmd[16] = {0xD7, 0, 0, 0, now.seconds, now.minutes, now.hours, now.day};
    cmd[12] = now.month;
    cmd[13] = (uint8_t)(now.year / 100);
    cmd[14] = (uint8_t)(now.year % 100);
    return send(ordinal, cmd, nullptr, 0);
}

}  // namespace corvath
