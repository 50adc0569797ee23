// Changes to existing logical drives (RAID-level changes, added members, array expansion,
// restart of a migration), merge groups, rebuild, initialisation, synchronisation, the
// progress of the adapter's background tasks, block reads and writes, unblock, failover.
#include "drives.h"
#include "provider.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace corvath {

namespace {

constexpr uint32_t kRecordBytes = sizeof(VirtDrvParms);


StorageReturn wrongState(int32_t reason) {
    return StorageReturn(STOR_WRONG_STATE, 0, 0, 0, 0, reason);
}

uint8_t levelOf(const VirtDrvParms& r) { return r.bRaidCacheParam & 7; }
void setLevel(VirtDrvParms& r, uint8_t level) {
    r.bRaidCacheParam = (uint8_t)((r.bRaidCacheParam & ~7) | level);
}

// Sends a changed drive record: 0xBB starts a migration, 0x18 with a sub-operation
// changes the drive in place. The cache is refreshed when the adapter took it.
StorageReturn sendRecord(const A& a, uint16_t ordinal, uint8_t command, uint8_t subop,
                         VirtDrvParms& r) {
    uint8_t cmd[16] = {command, 0, (uint8_t)a.iVirtDevID, subop};
    StorageReturn res = send(ordinal, cmd, &r, kRecordBytes);
    if (res.iReturnCode == 0)
        refresh(a);
    return res;
}

// Sends a command whose reply the operation does not read into a zeroed buffer of its own.
StorageReturn sendDiscarding(uint16_t ordinal, const uint8_t (&cmd)[16], uint32_t bytes,
                             uint16_t function = kFunctionAdapter) {
    Buffer<> reply = zeroed(bytes);
    if (!reply)
        return code(STOR_NO_PROVIDER);
    return QueryDevice(function, ordinal, cmd, reply.get(), bytes, 0);
}

// Member entry k of a record on the device a member address names.
void setMember(VirtDrvParms& d, int k, const StorageAddress& m, uint32_t start, uint32_t length) {
    ChunkEntry& e = d.chunk[k];
    e.bChannel = (uint8_t)m.iChannelID;
    e.bTarget = (uint8_t)m.iPhysDevID;
    e.iStartSect = start;
    e.iNoOfSect = length;
}

bool membersFit(const StorageAddress* members, uint32_t have, uint32_t added) {
    return have + added <= (uint32_t)kMaxMembers && (added == 0 || members);
}

// Percentage of a drive's task done, from a progress reply.
uint16_t percentDone(const uint8_t* reply, uint16_t drive) {
    uint32_t total, todo;
    std::memcpy(&total, reply + 24 + 12 * drive, 4);
    std::memcpy(&todo, reply + 28 + 12 * drive, 4);
    if (total == 0 || todo > total)
        return 0;
    return (uint16_t)((double)(total - todo) * 100.0 / (double)total);
}

StorageReturn progressOf(const A& a, Buffer<>* reply) {
    if (a.iVirtDevID >= kMaxLogicalDrives)
        return code(STOR_INVALID);
    CORVATH_ORDINAL(r, a, ordinal);
    *reply = zeroed(116);
    if (!*reply)
        return code(STOR_NO_PROVIDER);
    uint8_t cmd[16] = {0x0C};
    return send(ordinal, cmd, reply->get(), 116);
}

StorageReturn transfer(const A& a, uint8_t command, uint32_t block, uint8_t count, void* buffer,
                       uint32_t length, uint16_t retries) {
    if (a.iVirtDevID >= kMaxLogicalDrives)
        return code(STOR_INVALID);
    // The command carries a 16-bit starting block, and the adapter moves count blocks of
    // 512 bytes through the caller's buffer.
    if (block > 0xFFFF || !buffer || length < count * 512u)
        return code(STOR_INVALID);
    CORVATH_ORDINAL(r, a, ordinal);
    uint8_t cmd[16] = {command, 0, (uint8_t)a.iVirtDevID, 0, (uint8_t)block, (uint8_t)(block >> 8)};
    cmd[12] = count;
    return QueryDevice(kFunctionAdapter, ordinal, cmd, buffer, length, retries);
}

}  // namespace

StorageReturn RaidProvider::ModifyVirtDevRaidLevel(A a, uint16_t level, StorageAddress* members,
                                                   uint16_t count) {
    if (a.iVirtDevID >= kMaxLogicalDrives)
        return code(STOR_INVALID);
    CORVATH_CONFIG(r, a, cfg);
    VirtDrvParms d = cfg->oVirtDrv[a.iVirtDevID];
    uint8_t current = levelOf(d);
    uint8_t n = d.bNoOfChunkUnits;
    uint16_t ordinal;
    r = ordinalLookup(a, &ordinal);
    if (r.iReturnCode)
        return r;
    bool marked = d.bParams & 0x40;

    if (level == 0) {
        if (n < 2)   // a RAID-0 drive keeps at least one member
            return code(STOR_INVALID);
        setLevel(d, 0);
        d.bNoOfChunkUnits = (uint8_t)(n - 1);
        ldMigrationType(d) = MIG_TO_RAID0;
        return sendRecord(a, ordinal, 0xBB, 0, d);
    }
    if (level == 5 && current == 5 && marked) {
        ldMigrationType(d) = MIG_5E_TO_RAID5;
        return sendRecord(a, ordinal, 0x18, 0xFE, d);
    }
    if (level == 5 && current == 1) {
        if (!membersFit(members, n, 1) || count == 0)
            return code(STOR_INVALID);
        setLevel(d, 5);
        d.bNoOfChunkUnits = (uint8_t)(n + 1);
        d.chunk[n].bChannel = (uint8_t)members[0].iChannelID;
        d.chunk[n].bTarget = (uint8_t)members[0].iPhysDevID;
        uint32_t start = endOfPredecessor(*cfg, a.iVirtDevID);
        uint32_t half = d.chunk[0].iNoOfSect / 2;
        for (int k = 0; k <= n; k++) {
            d.chunk[k].iStartSect = start;
            d.chunk[k].iNoOfSect = half;
        }
        ldMigrationType(d) = MIG_RAID1_TO_5;
        return sendRecord(a, ordinal, 0xBB, 0, d);
    }
    if (level == 5 && current == 0) {
        if (!membersFit(members, n, count) || n == 0)
            return code(STOR_INVALID);
        setLevel(d, 5);
        for (uint16_t k = 0; k < count; k++, d.bNoOfChunkUnits++) {
            const ChunkEntry& before = d.chunk[d.bNoOfChunkUnits - 1];
            setMember(d, d.bNoOfChunkUnits, members[k], before.iStartSect, before.iNoOfSect);
        }
        ldMigrationType(d) = MIG_RAID0_TO_5;
        return sendRecord(a, ordinal, 0xBB, 0, d);
    }
    if (level == 0x5E && current == 5 && !marked) {
        ldMigrationType(d) = MIG_RAID5_TO_5E;
        return sendRecord(a, ordinal, 0x18, 0xFD, d);
    }
    return code(STOR_INVALID);
}

StorageReturn RaidProvider::ModifyArrayRaidLevel(A a, uint16_t level, StorageAddress* members,
                                                 uint16_t count) {
    if (a.iArrayID >= kMaxArrays)
        return code(STOR_INVALID);
    CORVATH_CONFIG(r, a, cfg);
    uint16_t first = LogicalDriveList(*cfg).firstOfKey(a.iArrayID);
    if (first == kNoDrive)
        return code(STOR_INVALID);
    if (cfg->oVirtDrv[first].bState != 3)
        return code(STOR_NOT_FOUND);
    a.iVirtDevID = first;
    return ModifyVirtDevRaidLevel(a, level, members, count);
}

StorageReturn RaidProvider::IncreaseVirtDevSizes(A a, uint32_t, uint32_t, uint32_t,
                                                 StorageAddress* members, uint16_t count) {
    if (a.iVirtDevID >= kMaxLogicalDrives)
        return code(STOR_INVALID);
    CORVATH_CONFIG(r, a, cfg);
    VirtDrvParms d = cfg->oVirtDrv[a.iVirtDevID];
    if (d.bState != 3)
        return code(STOR_NOT_FOUND);
    if (!membersFit(members, d.bNoOfChunkUnits, count))
        return code(STOR_INVALID);
    for (uint16_t k = 0; k < count; k++)
        setMember(d, d.bNoOfChunkUnits + k, members[k], d.chunk[0].iStartSect, d.chunk[0].iNoOfSect);
    d.bNoOfChunkUnits = (uint8_t)(d.bNoOfChunkUnits + count);
    d.lVirtDriveSize = 0;
    ldMigrationType(d) = MIG_MEMBERS_ADDED;
    uint16_t ordinal;
    r = ordinalLookup(a, &ordinal);
    if (r.iReturnCode)
        return r;
    return sendRecord(a, ordinal, 0xBB, 0, d);
}

StorageReturn RaidProvider::IncreaseArraySize(A a, uint32_t, uint32_t, uint32_t,
                                              StorageAddress* members, uint16_t count) {
    // The drive is named by iVirtDevID as well: it must be one of the eight records.
    if (a.iArrayID >= kMaxArrays || a.iVirtDevID >= kMaxLogicalDrives)
        return code(STOR_INVALID);
    CORVATH_CONFIG(r, a, cfg);
    VirtDrvParms d = cfg->oVirtDrv[a.iVirtDevID];
    if (d.bState != 3)
        return wrongState(STOR_REASON_STATE);
    uint8_t old = d.bNoOfChunkUnits;
    if (!membersFit(members, old, count))
        return code(STOR_INVALID);
    uint32_t start = endOfPredecessor(*cfg, a.iVirtDevID);
    uint32_t spread = old + count - (levelOf(d) == 5 ? 1 : 0);
    if (spread == 0)
        return code(STOR_INVALID);
    uint32_t units = d.lVirtDriveSize >> 11;
    uint32_t q = (units + spread - 1) / spread;
    if (levelOf(d) == 1)
        q *= 2;
    uint32_t length = q * 2048;
    for (int k = 0; k < old; k++) {
        d.chunk[k].iStartSect = start;
        d.chunk[k].iNoOfSect = length;
    }
    for (uint16_t k = 0; k < count; k++)
        setMember(d, old + k, members[k], start, length);
    d.bNoOfChunkUnits = (uint8_t)(old + count);
    ldMigrationType(d) = MIG_ARRAY_EXPANSION;
    uint16_t ordinal;
    r = ordinalLookup(a, &ordinal);
    if (r.iReturnCode)
        return r;
    return sendRecord(a, ordinal, 0xBB, 0, d);
}

StorageReturn RaidProvider::RestartMigration(A a) {
    CORVATH_CONFIG(r, a, cfg);
    LogicalDriveList list(*cfg);
    uint16_t migrating = list.firstInMigration();
    if (migrating != kNoDrive) {
        uint16_t ordinal;
        r = ordinalLookup(a, &ordinal);
        if (r.iReturnCode)
            return r;
        uint8_t cmd[16] = {0xBB, 0, (uint8_t)migrating, 1};
        return send(ordinal, cmd, nullptr, 0);
    }
    uint16_t w;
    uint16_t v = list.firstChangedMemberCount(&w);
    if (v == kNoDrive)
        return code(STOR_NOT_FOUND);
    const VirtDrvParms& front = cfg->oVirtDrv[w];
    uint16_t type = front.chunk[3].iReserved;
    StorageAddress added[kMaxMembers] = {};
    uint16_t count = 0;
    auto take = [&](int k) {
        added[count].iChannelID = front.chunk[k].bChannel;
        added[count].iPhysDevID = front.chunk[k].bTarget;
        count++;
    };
    uint8_t frontMembers = std::min<uint8_t>(front.bNoOfChunkUnits, kMaxMembers);
    switch (type) {
    case MIG_ARRAY_EXPANSION:
    case MIG_MEMBERS_ADDED:
        for (int k = cfg->oVirtDrv[v].bNoOfChunkUnits; k < frontMembers; k++)
            take(k);
        return type == MIG_ARRAY_EXPANSION ? IncreaseArraySize(a, 0, 0, 0, added, count)
                                           : IncreaseVirtDevSizes(a, 0, 0, 0, added, count);
    case MIG_RAID0_TO_5:
    case MIG_RAID1_TO_5:
        if (frontMembers)
            take(frontMembers - 1);
        return ModifyVirtDevRaidLevel(a, levelOf(front), added, count);
    case MIG_TO_RAID0:
        return ModifyVirtDevRaidLevel(a, levelOf(front), added, 0);
    default:
        return code(STOR_NOT_FOUND);
    }
}

StorageReturn RaidProvider::SetMergeGroupId(A a, uint8_t group, uint32_t flag) {
    if (a.iVirtDevID >= kMaxLogicalDrives)
        return code(STOR_INVALID);
    CORVATH_ADAPTER(r, a, cfg, ordinal);
    Buffer<> rec = zeroed(kRecordBytes);
    if (!rec)
        return code(STOR_NO_PROVIDER);
    uint8_t cmd[16] = {0x18, 0, (uint8_t)a.iVirtDevID, 0xFF};
    cmd[14] = flag == 0 ? 1 : 0;
    cmd[15] = group;
    r = send(ordinal, cmd, rec.get(), kRecordBytes);
    if (r.iReturnCode == 0) {
        refresh(a);
        RefreshClusterFlag(a);
        if (group && flag)
            SetWritePolicy(a, 0);
    }
    return r;
}

StorageReturn RaidProvider::ClearMergeGroupId(A a) { return SetMergeGroupId(a, 0, 1); }

StorageReturn RaidProvider::MergeVirtDev(A a, uint8_t group, uint32_t flag, uint8_t operation) {
    if (operation != 0x90)
        operation = 0x80;
    CORVATH_ADAPTER(r, a, cfg, ordinal);
    Buffer<> rec = zeroed(kRecordBytes);
    if (!rec)
        return code(STOR_NO_PROVIDER);
    uint8_t cmd[16] = {0x58, 0, 0, operation};
    cmd[14] = flag != 0 ? 1 : 0;
    cmd[15] = group;
    r = send(ordinal, cmd, rec.get(), kRecordBytes);
    if (r.iReturnCode == 0) {
        refresh(a);
        RefreshClusterFlag(a);
    }
    return r;
}

StorageReturn RaidProvider::UnMergeVirtDev(A a, uint8_t group, uint32_t flag) {
    return MergeVirtDev(a, group, flag, 0x90);
}

StorageReturn RaidProvider::RebuildPhysDevToOtherDev(A a, StorageAddress* target) {
    if (!target)
        return code(STOR_INVALID);
    uint16_t sc = a.iChannelID, st = a.iPhysDevID, tc = target->iChannelID, tt = target->iPhysDevID;
    if (st > 15 || tt > 15 || sc > 3 || tc > 3 || a.iVirtDevID >= kMaxLogicalDrives)
        return code(STOR_INVALID);
    CORVATH_CONFIG(r, a, cfg);
    const DevState& source = cfg->oDevState[sc][st];
    const DevState& dest = cfg->oDevState[tc][tt];
    if (source.bState != 8)
        return wrongState(STOR_REASON_STATE);
    if (sc != tc || st != tt) {
        uint8_t s = dest.bState;
        if (s != 1 && s != 5 && s != 0x81 && s != 0x85 && s != 0x8B)
            return wrongState(STOR_REASON_STATE);
    }
    if (dest.iBlockCount < source.iBlockCount)
        return code(STOR_NOT_FOUND);
    uint8_t level = levelOf(cfg->oVirtDrv[a.iVirtDevID]);
    if (level != 1 && level != 5)
        return wrongState(STOR_REASON_LEVEL);
    uint16_t ordinal;
    r = ordinalLookup(a, &ordinal);
    if (r.iReturnCode)
        return r;
    uint8_t cmd[16] = {0x16, 0, (uint8_t)sc, (uint8_t)st};
    cmd[12] = (uint8_t)tc;
    cmd[13] = (uint8_t)tt;
    return sendDiscarding(ordinal, cmd, 116);
}

StorageReturn RaidProvider::InitializeVirtDev(A a, uint32_t) {
    if (a.iVirtDevID >= kMaxLogicalDrives)
        return code(STOR_INVALID);
    CORVATH_ADAPTER(r, a, cfg, ordinal);
    Buffer<> zeros = zeroed(2048);
    if (!zeros)
        return code(STOR_NO_PROVIDER);
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t block = 4 * i;
        uint8_t cmd[16] = {0x03, 0, (uint8_t)a.iVirtDevID, 0, (uint8_t)block, (uint8_t)(block >> 8)};
        cmd[12] = 4;
        r = send(ordinal, cmd, zeros.get(), 2048);
        if (r.iReturnCode)
            return r;
    }
    return code(0);
}

StorageReturn RaidProvider::SynchronizeVirtDev(A a, uint8_t mode) {
    CORVATH_CONFIG(r, a, cfg);
    if (mode == 0 || mode == 1 || mode == 0x81) {
        if (a.iVirtDevID >= kMaxLogicalDrives)
            return code(STOR_INVALID);
        uint8_t level = levelOf(cfg->oVirtDrv[a.iVirtDevID]);
        if (level != 1 && level != 5)
            return wrongState(STOR_REASON_LEVEL);
    } else if (mode != 0x80) {
        return code(STOR_INVALID);
    }
    uint16_t ordinal;
    r = ordinalLookup(a, &ordinal);
    if (r.iReturnCode)
        return r;
    uint8_t cmd[16] = {0x0F, 0, (uint8_t)a.iVirtDevID, mode};
    return sendDiscarding(ordinal, cmd, 4096);
}

StorageReturn RaidProvider::CheckSynchronizeVirtDevProgress(A a, uint16_t* percent) {
    Buffer<> reply;
    StorageReturn r = progressOf(a, &reply);
    if (r.iReturnCode == 0) {
        const uint8_t* b = reply.get();
        bool starting = b[4] == 1 && b[0] == 0x0F && b[1] == a.iVirtDevID;
        *percent = starting ? 0 : percentDone(b, a.iVirtDevID);
    }
    return r;
}

StorageReturn RaidProvider::CheckRebuildProgress(A a, uint16_t* percent, uint8_t* state) {
    Buffer<> reply;
    StorageReturn r = progressOf(a, &reply);
    if (r.iReturnCode == 0) {
        *percent = percentDone(reply.get(), a.iVirtDevID);
        *state = reply.get()[6];
    }
    return r;
}

StorageReturn RaidProvider::CheckProgress(A a, void* buffer, uint8_t selector) {
    uint8_t cmd[16] = {0x0C, 0, 0, selector};
    return readInfo(a, cmd, buffer, 116);
}

StorageReturn RaidProvider::CheckVendraskProgress(A a, void* buffer, uint8_t selector) {
    uint8_t cmd[16] = {0x0C, 0, 0, selector};
    StorageReturn r = readInfo(a, cmd, buffer, 512);
    if (r.iReturnCode == 0) {
        auto* b = static_cast<uint8_t*>(buffer);
        uint16_t first;
        std::memcpy(&first, b, 2);
        for (uint32_t slot = first; slot < 512 / 16; slot++)
            b[16 * slot + 2] = b[16 * slot + 3] = 0xFF;
    }
    return r;
}

StorageReturn RaidProvider::ReadVirtDevice(A a, uint32_t block, uint8_t count, uint32_t,
                                           uint32_t, void* buffer, uint32_t length, uint32_t,
                                           uint32_t, uint32_t, uint32_t, uint16_t,
                                           uint16_t retries, uint32_t) {
    return transfer(a, 0x02, block, count, buffer, length, retries);
}

StorageReturn RaidProvider::WriteVirtDevice(A a, uint32_t block, uint8_t count, uint32_t,
                                            uint32_t, void* buffer, uint32_t length, uint32_t,
                                            uint32_t, uint32_t, uint32_t, uint16_t,
                                            uint16_t retries, uint32_t) {
    return transfer(a, 0x03, block, count, buffer, length, retries);
}

StorageReturn RaidProvider::UnBlockVirtDev(A a) {
    if (a.iVirtDevID >= kMaxLogicalDrives)
        return code(STOR_INVALID);
    CORVATH_ORDINAL(r, a, ordinal);
    uint8_t cmd[16] = {0x17, 0, (uint8_t)a.iVirtDevID, 0xF6};
    r = sendDiscarding(ordinal, cmd, 4096);
    if (r.iReturnCode == 0)
        refresh(a);
    return r;
}

StorageReturn RaidProvider::FailActiveToPassive(A a) {
    CORVATH_ORDINAL(r, a, ordinal);
    uint8_t cmd[16] = {};
    r = sendDiscarding(ordinal, cmd, 4096, kFunctionFailover);
    if (r.iReturnCode == 0) {
        refresh(a);
        RefreshClusterFlag(a);
    }
    return r;
}

}  // namespace corvath
