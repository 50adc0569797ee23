// The adapter services the drive operations rely on: adapter information, the write
// policy, the supported features, the firmware time stamp, the cluster flag and the
// default channel speeds.
#include "provider.h"

#include "orx.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace corvath {

namespace {

constexpr uint32_t kClusterSignature = 0x76543210;
constexpr uint8_t kInfoPageSignature[4] = {0x99, 0xBB, 0xDD, 0xFF};
constexpr char kVendor[8] = {'V', 'A', 'R', 'D', 'E', 'N', ' ', ' '};
constexpr uint8_t kClusterBit = 0x10, kRearrangeBit = 0x80;


void emptyVersion(Version& v) {
    v = Version{};
    v.b3MValid = 3;
}

StorageReturn writeBack(const A& a, AdapterConfig* cfg) {
    return WriteAdapterConfig(a, cfg, kConfigBytes, 3);
}

}  // namespace

StorageReturn RaidProvider::RaidAdapterInfo(A a, storage::RaidAdapterInfo* out) {
    if (!out)
        return code(STOR_INVALID);
    AdapterConfig* cfg;
    uint16_t ordinal;
    StorageReturn r = adapterLookup(a, &cfg, &ordinal);
    if (r.iReturnCode)
        return r;
    storage::AdapterInfo& info = out->info;
    info = storage::AdapterInfo{};
    info.iAdapNum = ordinal;
    emptyVersion(info.oAdapVers);
    emptyVersion(info.oAdapBIOSVers);
    emptyVersion(info.oAdapFirmVers);
    info.oAdapType.sCmndType = 2;
    std::memcpy(info.oAdapType.cScsiVendorId, kVendor, 8);
    info.oAdapType.lArchitecture = 1;
    info.oAdapType.lFamily = 1;
    info.oAdapAddr = a;
    out->iVirtDevCount = cfg->bNoOfVirtDrives;

    Buffer<> reply = zeroed(196);
    if (!reply)
        return code(STOR_NO_PROVIDER);
    uint8_t cmd[16] = {0x05};
    if (send(ordinal, cmd, reply.get(), 196).iReturnCode == 0) {
        info.iAdapChanCount = reply.get()[57] / 15;
        std::memcpy(info.oAdapFirmVers.baTextVersion, reply.get() + 8, 8);
        info.oAdapFirmVers.bTextValid = 8;
    } else {
        info.iAdapChanCount = cfg->oHardwareDesc.bNoChanType & 0x0F;
    }
    Buffer<> page = zeroed(128);
    if (!page)
        return code(STOR_NO_PROVIDER);
    if (ReadAdapterInfoPage(ordinal, page.get()).iReturnCode == 0 &&
        std::memcmp(page.get(), kInfoPageSignature, 4) == 0) {
        const uint8_t* p = page.get();
        info.iAdapLocNum = p[5] == 0xFF ? 0 : p[5];
        info.oAdapType.lImplementation = p[6];
        std::memcpy(info.oAdapBIOSVers.baTextVersion, p + 8, 8);
        info.oAdapBIOSVers.bTextValid = 8;
    }
    return code(0);
}

StorageReturn RaidProvider::SetWritePolicy(A a, uint32_t policy) {
    if (a.iAdapterID >= kMaxAdapters)
        return code(STOR_INVALID);
    AdapterConfig* cfg;
    StorageReturn r = configLookup(a, &cfg);
    if (r.iReturnCode)
        return r;
    if (policy > 1)
        return code(STOR_INVALID);
    bool all = a.lMap == 0x80000000u;
    if (!all && a.iVirtDevID >= kMaxLogicalDrives)
        return code(STOR_INVALID);
    for (int d = 0; d < kMaxLogicalDrives; d++) {
        if (all || d == a.iVirtDevID) {
            uint8_t& b = cfg->oVirtDrv[d].bRaidCacheParam;
            b = (uint8_t)((b & 0x7F) | (policy << 7));
        }
    }
    r = writeBack(a, cfg);
    if (r.iReturnCode == 0)
        refresh(a);
    return r;
}

StorageReturn RaidProvider::GetSupportedFeatures(A a, void* buffer) {
    if (a.iAdapterID >= kMaxAdapters || !buffer)
        return code(STOR_INVALID);
    uint16_t ordinal;
    StorageReturn r = ordinalLookup(a, &ordinal);
    if (r.iReturnCode)
        return r;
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

StorageReturn RaidProvider::TimeStampFirmware(A a) {
    AdapterConfig* cfg;
    StorageReturn r = configLookup(a, &cfg);
    if (r.iReturnCode)
        return r;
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

StorageReturn RefreshClusterFlag(const A& a) {
    if (a.iAdapterID >= kMaxAdapters)
        return code(STOR_INVALID);
    AdapterConfig* cfg;
    StorageReturn r = configLookup(a, &cfg);
    if (r.iReturnCode)
        return r;
    Buffer<> page = zeroed(128);
    if (!page)
        return code(STOR_NO_PROVIDER);
    uint16_t ordinal;
    r = ordinalLookup(a, &ordinal);
    if (r.iReturnCode)
        return r;
    uint8_t& flags = cfg->oUserOpts.flags;
    bool old = flags & kClusterBit;
    bool partner = false;
    uint8_t cmd[16] = {0xBC, 0, 4, 0};
    r = send(ordinal, cmd, page.get(), 128);
    uint32_t signature;
    std::memcpy(&signature, page.get(), 4);
    if (r.iReturnCode == 0 && signature == kClusterSignature) {
        for (int i = 4; i < 16; i++)
            if (page.get()[i] >= 0x21 && page.get()[i] <= 0x7E)
                partner = true;
        if (partner)
            flags |= kRearrangeBit;
    }
    if (partner != old) {
        flags = (uint8_t)((flags & ~kClusterBit) | (partner ? kClusterBit : 0));
        return writeBack(a, cfg);
    }
    return r;
}

StorageReturn SetDefaultChannelSpeeds(const A& a) {
    AdapterConfig* cfg;
    uint16_t ordinal;
    StorageReturn r = adapterLookup(a, &cfg, &ordinal);
    if (r.iReturnCode)
        return r;
    Buffer<> features = zeroed(512);
    if (!features)
        return code(STOR_NO_PROVIDER);
    r = provider->GetSupportedFeatures(a, features.get());
    if (r.iReturnCode)
        return r;
    if (!(features.get()[5] & 0xC0))
        return code(0);
    bool changed = false;
    for (uint8_t& b : cfg->bInitId) {
        if ((b >> 5) != 6) {
            b = (uint8_t)((b & 0x1F) | (6 << 5));
            changed = true;
        }
    }
    return changed ? writeBack(a, cfg) : code(0);
}

}  // namespace corvath
