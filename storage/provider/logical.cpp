// Logical drives: counts and queries from the cached configuration, creation and deletion
// with the 0x18 command.
#include "drives.h"
#include "provider.h"

#include "orx.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace corvath {

namespace {

constexpr uint32_t kBlocksPerUnit = 2048;   // sizes from callers count mebibytes
constexpr uint32_t kRecordBytes = sizeof(VirtDrvParms);

uint8_t translateState(uint8_t s) {
    switch (s) {
    case 0: return 1;
    case 2: case 3: case 4: case 5: case 6: return s;
    case 20: return 7;
    case 36: return 8;
    default: return 0;
    }
}

// Creation month, array and day in bytes 0-1, year in byte 7, from the host clock.
void stampCreation(VirtDrvParms& r, uint16_t array) {
    OrxDateTime dt{};
    OrxGetDateTime(&dt);
    r.sUserField = (uint16_t)((array << 5) | (dt.month & 0x1F) | (dt.day << 8));
    r.bYear = (uint8_t)(dt.year - 1900);
}

// The record a new drive starts from: drive record 0 made ready for a new array, or the
// array's last drive with the start behind it.
void takeTemplate(const AdapterConfig& cfg, uint16_t last, VirtDrvParms* r, uint32_t* start) {
    if (last == kNoDrive) {
        *r = cfg.oVirtDrv[0];
        r->bState = 3;
        ldTemplateWord(*r) = 0;
        *start = 0;
    } else {
        *r = cfg.oVirtDrv[last];
        *start = r->chunk[0].iStartSect + r->chunk[0].iNoOfSect;
    }
}

// Minimum member count of a level asked for, and the level and mark it becomes.
bool levelRule(uint16_t asked, uint16_t* level, uint8_t* mark, uint16_t* minimum) {
    *mark = 0;
    switch (asked) {
    case 0: *level = 0; *minimum = 1; return true;
    case 1: *level = 1; *minimum = 2; return true;
    case 5: *level = 5; *minimum = 3; return true;
    case 0x34: *level = 5; *mark = 0x80; *minimum = 4; return true;
    case 0x5E: *level = 5; *mark = 0x40; *minimum = 4; return true;
    default: return false;
    }
}

bool memberAddressesValid(const StorageAddress* members, uint16_t n) {
    if (!members)
        return false;
    for (uint16_t k = 0; k < n; k++)
        if (members[k].iChannelID >= kChannels || members[k].iPhysDevID >= kTargets)
            return false;
    return true;
}

// Write-back choice of a new drive from the adapter's information.
StorageReturn chooseWriteBack(const A& a, uint16_t ordinal, VirtDrvParms& r) {
    auto info = zeroed(196);
    if (!info)
        return code(STOR_NO_PROVIDER);
    uint8_t cmd[16] = {0x05};
    StorageReturn q = send(ordinal, cmd, info.get(), 196);
    storage::RaidAdapterInfo adapterInfo{};
    StorageReturn ri = provider->RaidAdapterInfo(a, &adapterInfo);
    if (q.iReturnCode != 0)
        return code(STOR_NOT_FOUND);
    uint8_t flags = info.get()[1];
    bool writeBack = ri.iReturnCode == 0 && adapterInfo.info.oAdapType.lImplementation >= 7
                         ? (flags & 0x02) != 0
                         : (flags & 0x02) != 0 && (flags & 0x20) == 0;
    if (writeBack) {
        r.bRaidCacheParam |= 0x80;
        r.bParams &= (uint8_t)~0x10;
    } else {
        r.bRaidCacheParam &= 0x7F;
    }
    return code(0);
}

}  // namespace

StorageReturn configLookup(const A& a, AdapterConfig** cfg) {
    StorageReturn r = configOf(a.iAdapterID, cfg);
    return code(r.iReturnCode == 0 ? 0 : STOR_NOT_FOUND);
}

StorageReturn ordinalLookup(const A& a, uint16_t* ordinal) {
    StorageReturn r = corvath::ordinalOf(a.iAdapterID, ordinal);
    if (r.iReturnCode != 0)
        return r;
    return code(*ordinal == kNone ? STOR_NOT_FOUND : 0);
}

StorageReturn adapterLookup(const A& a, AdapterConfig** cfg, uint16_t* ordinal) {
    StorageReturn r = configLookup(a, cfg);
    return r.iReturnCode ? r : ordinalLookup(a, ordinal);
}

void refresh(const A& a) { ReadAdapterConfig(a.iAdapterID, nullptr); }

StorageReturn send(uint16_t ordinal, const uint8_t (&cmd)[16], void* data, uint32_t length) {
    return QueryDevice(kFunctionAdapter, ordinal, cmd, data, length, 0);
}

StorageReturn readInfo(const A& a, const uint8_t (&cmd)[16], void* buffer, uint32_t length) {
    if (a.iAdapterID >= kMaxAdapters || !buffer)
        return code(STOR_INVALID);
    CORVATH_ORDINAL(r, a, ordinal);
    return send(ordinal, cmd, buffer, length);
}

StorageReturn RaidProvider::GetVirtDevCount(A a, uint16_t* count, StorageAddress* list,
                                            uint32_t listBytes) {
    CORVATH_CONFIG(r, a, cfg);
    *count = cfg->bNoOfVirtDrives;
    if (list && *count && listBytes >= 40u * *count) {
        uint16_t slot = 0;
        for (uint16_t k = 0; k < *count; k++) {
            while (slot < kMaxLogicalDrives && cfg->oVirtDrv[slot].bState == 0)
                slot++;
            if (slot >= kMaxLogicalDrives)
                break;
            list[k] = a;
            list[k].iVirtDevID = slot++;
        }
    }
    return code(0);
}

static StorageReturn endOfArray(StorageAddress* addr, bool last) {
    AdapterConfig* cfg;
    StorageReturn r = configLookup(*addr, &cfg);
    if (r.iReturnCode)
        return r;
    LogicalDriveList list(*cfg);
    uint16_t d = last ? list.lastOfKey(addr->iArrayID) : list.firstOfKey(addr->iArrayID);
    if (d == kNoDrive)
        return code(STOR_INVALID);
    addr->iVirtDevID = d;
    return code(0);
}

StorageReturn RaidProvider::GetFirstVirtDev(StorageAddress* addr) { return endOfArray(addr, false); }
StorageReturn RaidProvider::GetLastVirtDev(StorageAddress* addr) { return endOfArray(addr, true); }

StorageReturn RaidProvider::GetVirtDevInfo(A a, VirtDevInfo* info) {
    if (a.iVirtDevID >= kMaxLogicalDrives)
        return code(STOR_INVALID);
    CORVATH_CONFIG(r, a, cfg);
    const VirtDrvParms& d = cfg->oVirtDrv[a.iVirtDevID];
    info->capacity = DeviceSize{d.lVirtDriveSize, 512, 1};
    info->size = d.lVirtDriveSize * kBlocksPerUnit;
    info->state = translateState(d.bState);
    info->level = d.bRaidCacheParam & 7;
    if (d.bStripeSize < 4 || d.bStripeSize > 7)
        return code(STOR_NOT_FOUND);
    info->stripeSize = 8u << (d.bStripeSize - 4);
    info->members = d.bNoOfChunkUnits;
    uint8_t p = d.bParams;
    bool cached = (d.bRaidCacheParam & 0x80) || !(p & 0x04) || !(p & 0x10) || !(p & 0x20);
    info->flags = (cached ? 1u : 0u) | (p & 0x08) | (p & 0x40);
    info->addr = a;
    return code(0);
}

StorageReturn RaidProvider::GetVirtDevSize(A a, DeviceSize* size) {
    if (a.iVirtDevID >= kMaxLogicalDrives)
        return code(STOR_INVALID);
    CORVATH_CONFIG(r, a, cfg);
    *size = DeviceSize{cfg->oVirtDrv[a.iVirtDevID].lVirtDriveSize, 512, 1};
    return code(0);
}

StorageReturn RaidProvider::GetVirtDevLdTable(A a, uint32_t* count, void* buffer,
                                              uint32_t length, uint8_t selector) {
    if (a.iAdapterID >= kMaxAdapters)
        return code(STOR_INVALID);
    CORVATH_ORDINAL(r, a, ordinal);
    // A buffer shorter than the reply's count word cannot take any of the table.
    if (length != 0 && (length < 4 || !buffer))
        return code(STOR_INVALID);
    uint32_t l = length ? length : 4;
    auto reply = zeroed(l);
    if (!reply)
        return code(STOR_NO_PROVIDER);
    uint8_t cmd[16] = {0xC4, 0, selector, 0, (uint8_t)l, (uint8_t)(l >> 8), (uint8_t)(l >> 16),
                       (uint8_t)(l >> 24)};
    r = send(ordinal, cmd, reply.get(), l);
    if (r.iReturnCode == 0) {
        if (length)
            std::memcpy(buffer, reply.get() + 4, l - 4);
        std::memcpy(count, reply.get(), 4);
    }
    return r;
}

StorageReturn RaidProvider::GetArrayCount(A a, uint16_t* count, uint32_t, uint32_t) {
    *count = 0;
    if (a.iAdapterID >= kMaxAdapters)
        return code(STOR_INVALID);
    CORVATH_CONFIG(r, a, cfg);
    for (int array = 0; array < kMaxArrays; array++) {
        for (const VirtDrvParms& d : cfg->oVirtDrv) {
            if (d.bState != 0 && ((d.sUserField >> 5) & 7) == array) {
                (*count)++;
                break;
            }
        }
    }
    return code(0);
}

StorageReturn RaidProvider::CreateVirtDev(A a, uint16_t asked, uint32_t size, uint32_t,
                                          uint16_t n, StorageAddress* members,
                                          uint32_t option) {
    if (a.iArrayID >= kMaxArrays || a.iVirtDevID >= kMaxLogicalDrives)
        return code(STOR_INVALID);
    uint16_t level, minimum;
    uint8_t mark;
    if (!levelRule(asked, &level, &mark, &minimum) || n < minimum)
        return code(STOR_INVALID);
    // The record holds 16 member entries; members must name a channel and target.
    if (n > kMaxMembers || !memberAddressesValid(members, n))
        return code(STOR_INVALID);
    CORVATH_CONFIG(r, a, cfg);
    LogicalDriveList list(*cfg);

    uint32_t behind = 0;
    bool newArray = !list.freeSpace(a.iArrayID, &behind) || option == 2;
    uint64_t freeBlocks = behind;
    if (newArray) {
        uint32_t smallest = 0xFFFFFFFFu;
        for (uint16_t k = 0; k < n; k++) {
            const DevState& dev = cfg->oDevState[members[k].iChannelID][members[k].iPhysDevID];
            smallest = std::min(smallest, dev.iBlockCount);
        }
        freeBlocks = (uint64_t)n * smallest;
    }
    uint64_t raw = level == 0 ? size : level == 1 ? 2ull * size
                 : mark == 0x80   ? size + 2ull * (size / (n - 2))
                                  : size + (uint64_t)(size / (n - 1));
    uint64_t needed = raw * kBlocksPerUnit;
    uint64_t perMember = raw / n * kBlocksPerUnit;
    if (perMember > 0xFFFFFFFFu)
        return code(STOR_INVALID);
    if (freeBlocks < needed)
        return code(STOR_NOT_FOUND);
    if (mark == 0x40 && (freeBlocks - needed) / (n - 1) < size / (n - 1))
        return code(STOR_NOT_FOUND);

    auto rec = zeroed<VirtDrvParms>(kRecordBytes);
    if (!rec)
        return code(STOR_NO_PROVIDER);
    VirtDrvParms& d = *rec;
    uint32_t start;
    takeTemplate(*cfg, newArray ? kNoDrive : list.lastOfKey(a.iArrayID), &d, &start);
    d.bNoOfChunkUnits = (uint8_t)n;
    stampCreation(d, a.iArrayID);
    d.bRaidCacheParam = (uint8_t)((d.bRaidCacheParam & 0xF0) | level);
    d.lVirtDriveSize = 0;
    d.bParams = (uint8_t)((d.bParams & 0x3F) | mark);
    if (mark)
        ldMarkWord(d) = 0;
    for (int k = 0; k < kMaxMembers; k++) {
        if (k < n)
            d.chunk[k] = ChunkEntry{(uint8_t)members[k].iChannelID, (uint8_t)members[k].iPhysDevID,
                                    d.chunk[k].iReserved, start, (uint32_t)perMember};
        else
            d.chunk[k] = ChunkEntry{0, 0, d.chunk[k].iReserved, 0, 0};
    }

    uint16_t ordinal;
    r = ordinalLookup(a, &ordinal);
    if (r.iReturnCode)
        return code(STOR_NOT_FOUND);
    r = chooseWriteBack(a, ordinal, d);
    if (r.iReturnCode)
        return r;
    uint8_t cmd[16] = {0x18, 0, (uint8_t)a.iVirtDevID, (uint8_t)option};
    r = send(ordinal, cmd, &d, kRecordBytes);
    if (r.iReturnCode == 0) {
        refresh(a);
        if (cfg->bNoOfVirtDrives == 1 && option != 2)
            SetDefaultChannelSpeeds(a);
    }
    return r;
}

StorageReturn RaidProvider::CreateVirtDevHld(A a, uint32_t size, uint16_t n,
                                             StorageAddress* members) {
    CORVATH_CONFIG(r, a, cfg);
    // No members (the size would be divided by 0), more than the record holds, or an
    // array number the drive record cannot carry.
    if (n == 0 || n > kMaxMembers || !members || a.iArrayID >= kMaxArrays)
        return code(STOR_INVALID);
    LogicalDriveList list(*cfg);
    uint32_t perMember = size / n * kBlocksPerUnit;
    auto rec = zeroed<VirtDrvParms>(kRecordBytes);
    if (!rec)
        return code(STOR_NO_PROVIDER);
    VirtDrvParms& d = *rec;
    uint32_t start;
    takeTemplate(*cfg, list.lastOfKey(a.iArrayID | kSpannedKey), &d, &start);
    d.bNoOfChunkUnits = (uint8_t)n;
    stampCreation(d, a.iArrayID);
    d.lVirtDriveSize = 0;
    for (int k = 0; k < kMaxMembers; k++) {
        if (k < n) {
            d.chunk[k].bTarget = (uint8_t)members[k].iVirtDevID;
            d.chunk[k].iStartSect = start;
            d.chunk[k].iNoOfSect = perMember;
        } else {
            d.chunk[k] = ChunkEntry{};
        }
    }
    uint16_t ordinal;
    r = ordinalLookup(a, &ordinal);
    if (r.iReturnCode)
        return code(STOR_NOT_FOUND);
    uint8_t cmd[16] = {0x18, 0, (uint8_t)a.iVirtDevID, 1};
    r = send(ordinal, cmd, &d, kRecordBytes);
    if (r.iReturnCode != 0)
        return r;
    refresh(a);
    if (cfg->bNoOfVirtDrives == 1)
        SetDefaultChannelSpeeds(a);
    return code(0);
}

StorageReturn RaidProvider::DeleteVirtDevCore(A a, uint8_t option) {
    if (a.iVirtDevID >= kMaxLogicalDrives)
        return code(STOR_INVALID);
    CORVATH_CONFIG(r, a, cfg);
    uint16_t ordinal;
    r = ordinalLookup(a, &ordinal);
    if (r.iReturnCode)
        return code(STOR_NOT_FOUND);
    auto rec = zeroed<VirtDrvParms>(kRecordBytes);
    if (!rec)
        return code(STOR_NO_PROVIDER);
    VirtDrvParms& d = *rec;
    if (option == 2) {
        uint32_t tableBytes = 0;
        r = GetVirtDevLdTable(a, &tableBytes, nullptr, 0, 2);
        if (r.iReturnCode)
            return r;
        // The drive's record must lie inside the part of the table the adapter returned
        // (the reply's first four bytes are its size word).
        if (tableBytes < 208 || tableBytes - 4 < (a.iVirtDevID + 1u) * kRecordBytes)
            return code(STOR_NOT_FOUND);
        auto table = zeroed(tableBytes);
        if (!table)
            return code(STOR_NO_PROVIDER);
        uint32_t again = 0;
        r = GetVirtDevLdTable(a, &again, table.get(), tableBytes, 2);
        if (r.iReturnCode)
            return r;
        std::memcpy(&d, table.get() + a.iVirtDevID * kRecordBytes, kRecordBytes);
    } else {
        d = cfg->oVirtDrv[a.iVirtDevID];
        SetMergeGroupId(a, 0, 1);
        if (d.bParams & 0x40) {
            uint8_t back[16] = {0x18, 0, (uint8_t)a.iVirtDevID, 0xFE};
            send(ordinal, back, &d, kRecordBytes);
        }
    }
    d.bState = 0;
    d.bParams &= 0x3F;
    uint8_t cmd[16] = {0x18, 0, (uint8_t)a.iVirtDevID, option};
    r = send(ordinal, cmd, &d, kRecordBytes);
    // The cache follows the adapter after every change it accepted.
    if (r.iReturnCode == 0)
        refresh(a);
    return r;
}

StorageReturn RaidProvider::DeleteVirtDevOption(A a, uint8_t option) {
    return DeleteVirtDevCore(a, option);
}

}  // namespace corvath
