// Adapter services: adapter information and commands, the cluster page, the event log,
// configuration resets, drive and array deletion, settings kept in the configuration and
// the DMA test.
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
    CORVATH_ADAPTER(r, a, cfg, ordinal);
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
    CORVATH_CONFIG(r, a, cfg);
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

StorageReturn RefreshClusterFlag(const A& a) {
    if (a.iAdapterID >= kMaxAdapters)
        return code(STOR_INVALID);
    CORVATH_CONFIG(r, a, cfg);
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
    CORVATH_ADAPTER(r, a, cfg, ordinal);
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

// ---------------------------------------------------------------------------------------
// The cluster page.

namespace {

constexpr uint32_t kPageBytes = 128;
constexpr size_t kNameSlot = 12;
constexpr int kNameSlots[4] = {4, 16, 28, 40};
constexpr int kSharedChannel = 52, kSharedTarget = 56, kSharedValue = 60;

// The common steps of the cluster-page operations: the adapter, its configuration and the
// page as the adapter holds it.
struct ClusterPage {
    Buffer<> page;
    uint16_t ordinal = 0;

    StorageReturn read(const A& a) {
        if (a.iAdapterID >= kMaxAdapters)
            return code(STOR_INVALID);
        CORVATH_CONFIG(r, a, cfg);
        page = zeroed(kPageBytes);
        if (!page)
            return code(STOR_NO_PROVIDER);
        r = ordinalLookup(a, &ordinal);
        if (r.iReturnCode)
            return r;
        uint8_t cmd[16] = {0xBC, 0, 4, 0};
        return send(ordinal, cmd, page.get(), kPageBytes);
    }
    bool valid() const {
        uint32_t signature;
        std::memcpy(&signature, page.get(), 4);
        return signature == kClusterSignature;
    }
    // A page without the signature is taken as empty.
    void makeValid() {
        if (valid())
            return;
        std::memset(page.get(), 0, kPageBytes);
        std::memcpy(page.get(), &kClusterSignature, 4);
    }
    StorageReturn write() {
        uint8_t cmd[16] = {0xBC, 0, 4, 1};
        return send(ordinal, cmd, page.get(), kPageBytes);
    }
    uint8_t& operator[](int i) { return page.get()[i]; }
};

}  // namespace

StorageReturn RaidProvider::GetSharedDeviceId(StorageAddress* addr, uint8_t* value) {
    if (!addr || !value)
        return code(STOR_INVALID);
    ClusterPage p;
    StorageReturn r = p.read(*addr);
    if (r.iReturnCode)
        return r;
    if (p.valid()) {
        addr->iChannelID = (uint16_t)(p[kSharedChannel] - 1);
        addr->iPhysDevID = p[kSharedTarget];
        *value = p[kSharedValue];
    }
    return r;
}

StorageReturn RaidProvider::SetSharedDeviceId(A a, uint8_t value) {
    ClusterPage p;
    StorageReturn r = p.read(a);
    if (r.iReturnCode)
        return r;
    p.makeValid();
    p[kSharedChannel] = (uint8_t)(a.iChannelID + 1);
    p[kSharedTarget] = (uint8_t)a.iPhysDevID;
    p[kSharedValue] = value;
    p.write();
    return r;
}

StorageReturn RaidProvider::GetClusterPartnerId(A a, char* name) {
    if (!name)
        return code(STOR_INVALID);
    if (a.iAdapterID >= kMaxAdapters)
        return code(STOR_INVALID);
    CORVATH_CONFIG(r, a, cfg);
    std::memset(name, 0, kNameSlot + 1);
    ClusterPage p;
    r = p.read(a);
    if (r.iReturnCode == 0 && p.valid())
        for (size_t i = 0; i < kNameSlot && p[4 + (int)i]; i++)
            name[i] = (char)p[4 + (int)i];
    return r;
}

StorageReturn RaidProvider::SetClusterPartnerId(A a, const char* name) {
    if (!name)
        return code(STOR_INVALID);
    ClusterPage p;
    StorageReturn r = p.read(a);
    if (r.iReturnCode)
        return r;
    p.makeValid();
    size_t n = strnlen(name, kNameSlot);
    for (int slot : kNameSlots) {
        std::memset(&p[slot], 0, kNameSlot);
        std::memcpy(&p[slot], name, n);
    }
    if (p.write().iReturnCode == 0)
        return RefreshClusterFlag(a);
    return r;
}

// ---------------------------------------------------------------------------------------
// The adapter's event log.

namespace {

bool headerType(uint8_t type) { return type == 2 || type == 4 || type == 5 || type == 9; }

bool eraseType(uint8_t type) {
    return (type >= 0xF1 && type <= 0xF5) || type == 0xF9 || type == 0xFF;
}

}  // namespace

StorageReturn RaidProvider::EraseAdapterEventLog(A a, uint8_t type) {
    if (a.iAdapterID >= kMaxAdapters || !eraseType(type))
        return code(STOR_INVALID);
    CORVATH_ADAPTER(r, a, cfg, ordinal);
    Buffer<> data = zeroed(4096);
    if (!data)
        return code(STOR_NO_PROVIDER);
    data.get()[0] = (uint8_t)a.iChannelID;
    data.get()[1] = (uint8_t)a.iPhysDevID;
    uint8_t cmd[16] = {0x17, 0, (uint8_t)a.iVirtDevID, type};
    r = send(ordinal, cmd, data.get(), 4096);
    if (r.iReturnCode == 0)
        refresh(a);
    return r;
}

StorageReturn RaidProvider::GetAdapterEventLog(A a, void* buffer, uint32_t length, uint8_t type,
                                               uint32_t* returned) {
    if (a.iAdapterID >= kMaxAdapters || type >= 10 || type == 0 || type == 6)
        return code(STOR_INVALID);
    // A log with a header needs room for it.
    if (!buffer || !returned || (headerType(type) && length < 4))
        return code(STOR_INVALID);
    CORVATH_ADAPTER(r, a, cfg, ordinal);
    Buffer<> data = zeroed(length ? length : 1);
    if (!data)
        return code(STOR_NO_PROVIDER);
    uint32_t n = headerType(type) ? length - 4 : length;
    uint8_t cmd[16] = {0x17, 0, (uint8_t)a.iVirtDevID, type, (uint8_t)n, (uint8_t)(n >> 8)};
    r = send(ordinal, cmd, data.get(), length);
    if (r.iReturnCode) {
        *returned = 0;
        return r;
    }
    *returned = length;
    uint8_t* d = data.get();
    if (headerType(type)) {
        std::swap(d[0], d[3]);
        std::swap(d[1], d[2]);
    }
    std::memcpy(buffer, d, length);
    return r;
}

// ---------------------------------------------------------------------------------------
// Adapter information and commands.

StorageReturn RaidProvider::GetAdapterRaidConfig(A a, void* buffer, uint32_t length,
                                                 uint32_t* returned, uint32_t fromDevice) {
    if (a.iAdapterID >= kMaxAdapters || length < kConfigBytes || !buffer || !returned)
        return code(STOR_INVALID);
    StorageReturn r;
    if (fromDevice) {
        uint16_t ordinal;
        r = ordinalLookup(a, &ordinal);
        if (r.iReturnCode)
            return r;
        uint8_t cmd[16] = {0x37, 0, (uint8_t)a.iChannelID, (uint8_t)a.iPhysDevID};
        r = send(ordinal, cmd, buffer, length);
    } else {
        r = ReadAdapterConfig(a.iAdapterID, buffer);
    }
    *returned = r.iReturnCode == 0 ? kConfigBytes : 0;
    return r;
}

StorageReturn RaidProvider::ExecAdapterCmnd(A a, const uint8_t* cdb, uint32_t cdbLength,
                                            uint32_t*, uint32_t*, uint32_t*, void* in,
                                            uint32_t inLength, void* out, uint32_t outLength,
                                            void* sense, uint32_t senseBytes, uint32_t,
                                            uint32_t retries, uint32_t direction,
                                            uint32_t autoSense) {
    if (a.iAdapterID >= kMaxAdapters || cdbLength == 0 || !cdb)
        return code(STOR_INVALID);
    CORVATH_ORDINAL(r, a, ordinal);
    void* data = out;
    uint32_t length = outLength;
    if (direction && !autoSense) {
        data = in;
        length = inLength;
    } else if (direction) {
        data = sense;
        length = senseBytes;
    }
    // The command goes out as the caller gave it; bytes past the caller's block are 0.
    uint8_t cmd[16] = {};
    std::memcpy(cmd, cdb, cdbLength < 16 ? cdbLength : 16);
    return QueryDevice(kFunctionAdapter, ordinal, cmd, data, length, (uint16_t)retries);
}

StorageReturn RaidProvider::GetAdapterPostConfig(A a, uint32_t* value) {
    if (a.iAdapterID >= kMaxAdapters || !value)
        return code(STOR_INVALID);
    CORVATH_ORDINAL(r, a, ordinal);
    uint8_t reply[4] = {};
    uint8_t cmd[16] = {0x48};
    r = send(ordinal, cmd, reply, 4);
    if (r.iReturnCode == 0)
        *value = (uint32_t)reply[0] | reply[1] << 8 | reply[2] << 16 | (uint32_t)reply[3] << 24;
    return r;
}

int32_t RaidProvider::GetDeviceDriverVersion(A a, Version* v) {
    if (a.iAdapterID >= kMaxAdapters || !v)
        return STOR_INVALID;
    uint16_t ordinal;
    if (ordinalLookup(a, &ordinal).iReturnCode)
        return STOR_NOT_FOUND;
    Buffer<> page = zeroed(kPageBytes);
    if (!page)
        return STOR_NO_PROVIDER;
    const uint8_t* p = page.get();
    if (ReadAdapterInfoPage(ordinal, page.get()).iReturnCode ||
        std::memcmp(p, kInfoPageSignature, 4) != 0 || p[19] == 0)
        return STOR_NOT_FOUND;
    std::memset(v->baTextVersion, 0, sizeof v->baTextVersion);
    std::memcpy(v->baTextVersion, p + 20, 8);
    v->bTextValid = 8;
    return 0;
}

StorageReturn RaidProvider::AdapterDMATest(A a, uint32_t) {
    if (a.iAdapterID >= kMaxAdapters)
        return code(STOR_INVALID);
    CORVATH_ORDINAL(r, a, ordinal);
    Buffer<> sent = zeroed(kPageBytes), back = zeroed(kPageBytes);
    if (!sent || !back)
        return code(STOR_NO_PROVIDER);
    for (uint8_t pattern : {0xFF, 0xAA, 0x55, 0x00}) {
        std::memset(sent.get(), pattern, kPageBytes);
        uint8_t write[16] = {0xBC, 0, 6, 1};
        if (send(ordinal, write, sent.get(), kPageBytes).iReturnCode)
            return code(STOR_NOT_FOUND);
        std::memset(back.get(), (uint8_t)~pattern, kPageBytes);
        uint8_t read[16] = {0xBC, 0, 6, 0};
        if (send(ordinal, read, back.get(), kPageBytes).iReturnCode ||
            std::memcmp(sent.get(), back.get(), kPageBytes) != 0)
            return code(STOR_NOT_FOUND);
    }
    return code(0);
}

// ---------------------------------------------------------------------------------------
// Configuration resets and deletions.

StorageReturn RaidProvider::ResetAdapterRaidConfig(A a, uint32_t full) {
    if (a.iAdapterID >= kMaxAdapters)
        return code(STOR_INVALID);
    StorageReturn r;
    if (full) {
        AdapterConfig* cfg;
        r = configLookup(a, &cfg);
        if (r.iReturnCode)
            return r;
        cfg->oUserOpts.flags &= (uint8_t)~kClusterBit;
        r = WriteAdapterConfig(a, cfg, kConfigBytes, 2);
        if (r.iReturnCode)
            return r;
    }
    uint16_t ordinal;
    r = ordinalLookup(a, &ordinal);
    if (r.iReturnCode)
        return r;
    uint8_t reply[32] = {};
    uint8_t cmd[16] = {0x48};
    r = send(ordinal, cmd, reply, sizeof reply);
    if (r.iReturnCode)
        return r;
    r = ReadAdapterConfig(a.iAdapterID, nullptr);
    AdapterStatusWords s;
    if (readStatus(a.iAdapterID, &s).iReturnCode == 0) {
        s.word[2] = 1;
        writeStatus(a.iAdapterID, s);
    }
    if (full) {
        ClearClusterPartnerId(a);
        SetDefaultChannelSpeeds(a);
        SetSharedDeviceId(a, 0);
    }
    return r;
}

StorageReturn RaidProvider::SetAdapterRaidConfigFromDevice(A a, uint32_t checkDevice) {
    if (a.iPhysDevID > 15 || a.iChannelID >= kChannels)
        return code(STOR_INVALID);
    ResetAdapterRaidConfig(a, 1);
    if (checkDevice) {
        uint8_t state = 0;
        if (GetPhysDevState(a, &state).iReturnCode)
            return code(STOR_NOT_FOUND);
        if (state == 0)
            return code(STOR_INVALID);
    }
    CORVATH_ORDINAL(r, a, ordinal);
    Buffer<> data = zeroed(kConfigBytes);
    if (!data)
        return code(STOR_NO_PROVIDER);
    uint8_t cmd[16] = {0x58, 0, (uint8_t)a.iChannelID, 0x50};
    r = send(ordinal, cmd, data.get(), kConfigBytes);
    if (r.iReturnCode == 0)
        refresh(a);
    return r;
}

StorageReturn RaidProvider::DeleteVirtDev(A a) {
    uint16_t d = a.iVirtDevID;
    if (d >= kMaxLogicalDrives)
        return code(STOR_INVALID);
    CORVATH_CONFIG(r, a, cfg);
    const VirtDrvParms rec = cfg->oVirtDrv[d];
    if (rec.bState == 0)
        return code(STOR_INVALID);
    if (!(rec.bRaidCacheParam & 0x08)) {
        r = DeleteVirtDevCore(a, 0);
        RefreshClusterFlag(a);
    } else {
        // The member drives of a spanned drive go with it unless another spanned drive
        // starts on the same member.
        bool shared = false;
        for (int o = 0; o < kMaxLogicalDrives; o++) {
            const VirtDrvParms& x = cfg->oVirtDrv[o];
            if (o != d && (x.bRaidCacheParam & 0x08) && x.chunk[0].bTarget == rec.chunk[0].bTarget)
                shared = true;
        }
        r = code(0);
        if (!shared && rec.bNoOfChunkUnits) {
            for (int m = 0; m < rec.bNoOfChunkUnits && m < kMaxMembers && r.iReturnCode == 0; m++) {
                A member = a;
                member.iVirtDevID = rec.chunk[m].bTarget;
                r = DeleteVirtDevCore(member, 2);
            }
        }
        if (r.iReturnCode == 0)
            DeleteVirtDevCore(a, 1);
    }
    if (r.iReturnCode == 0)
        refresh(a);
    return r;
}

StorageReturn RaidProvider::DeleteArray(A a, uint16_t array) {
    if (array >= kMaxArrays)
        return code(STOR_INVALID);
    CORVATH_CONFIG(r, a, cfg);
    uint16_t drives[kMaxLogicalDrives];
    int n = 0;
    for (uint16_t d = 0; d < kMaxLogicalDrives; d++) {
        const VirtDrvParms& x = cfg->oVirtDrv[d];
        if ((x.sUserField >> 5 & 7) == array && x.bState && !(x.bRaidCacheParam & 0x08))
            drives[n++] = d;
    }
    for (int i = 0; i < n; i++) {
        A drive = a;
        drive.iVirtDevID = drives[i];
        if (DeleteVirtDev(drive).iReturnCode)
            return code(STOR_NOT_FOUND);
    }
    return code(0);
}

// ---------------------------------------------------------------------------------------
// Settings kept in the configuration.

namespace {

// Edits the cached configuration and writes it back; the cache is read again after the
// adapter took it.
template <class Edit>
StorageReturn changeSetting(const A& a, Edit edit) {
    CORVATH_CONFIG(r, a, cfg);
    edit(*cfg);
    r = writeBack(a, cfg);
    if (r.iReturnCode == 0)
        refresh(a);
    return r;
}

void setBit(uint8_t& b, uint8_t bit, bool on) { b = (uint8_t)(on ? b | bit : b & ~bit); }

}  // namespace

StorageReturn RaidProvider::SetRebuildPriority(A a, uint32_t priority) {
    if (a.iAdapterID >= kMaxAdapters)
        return code(STOR_INVALID);
    uint8_t rate = priority <= 75 ? 1 : priority <= 149 ? 8 : 15;
    return changeSetting(a, [&](AdapterConfig& c) { c.oUserOpts.bRebuildRate = rate; });
}

StorageReturn RaidProvider::SetAttendanceMode(A a, uint32_t mode) {
    if (a.iAdapterID >= kMaxAdapters)
        return code(STOR_INVALID);
    return changeSetting(a, [&](AdapterConfig& c) { setBit(c.oUserOpts.flags, kRearrangeBit, mode & 1); });
}

StorageReturn RaidProvider::HotSwapRebuild(A a, uint32_t on) {
    if (a.iAdapterID >= kMaxAdapters)
        return code(STOR_INVALID);
    return changeSetting(a, [&](AdapterConfig& c) { setBit(c.oUserOpts.flags, 0x04, on & 1); });
}

StorageReturn RaidProvider::SetStripeSliceSize(A a, uint32_t size) {
    uint8_t stripe = size == 8 ? 4 : size == 16 ? 5 : size == 32 ? 6 : size == 64 ? 7 : 0;
    if (!stripe || a.iAdapterID >= kMaxAdapters)
        return code(STOR_INVALID);
    return changeSetting(a, [&](AdapterConfig& c) {
        for (VirtDrvParms& d : c.oVirtDrv)
            d.bStripeSize = stripe;
    });
}

StorageReturn RaidProvider::SetReadAheadMode(A a, uint32_t on) {
    if (a.iAdapterID >= kMaxAdapters)
        return code(STOR_INVALID);
    bool all = a.lMap == 0x80000000u;
    return changeSetting(a, [&](AdapterConfig& c) {
        for (int d = 0; d < kMaxLogicalDrives; d++)
            if (all || d == a.iVirtDevID)
                setBit(c.oVirtDrv[d].bParams, 0x20, !on);
    });
}

StorageReturn RaidProvider::BatteryBackupCache(A a, uint32_t on) {
    if (a.iVirtDevID >= kMaxLogicalDrives)
        return code(STOR_INVALID);
    return changeSetting(a, [&](AdapterConfig& c) {
        setBit(c.oVirtDrv[a.iVirtDevID].bParams, 0x10, !on);
    });
}

}  // namespace corvath
