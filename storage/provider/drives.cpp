#include "drives.h"

namespace corvath {

using storage::AdapterConfig;
using storage::VirtDrvParms;

LogicalDriveList::LogicalDriveList(const AdapterConfig& cfg) : cfg_(cfg) {
    for (uint16_t d = 0; d < storage::kMaxLogicalDrives; d++) {
        const VirtDrvParms& r = cfg.oVirtDrv[d];
        if (r.bState == 0)
            continue;
        DriveNode n{};
        n.key = (uint16_t)(((r.sUserField >> 5) & 7) | ((r.bRaidCacheParam & 0x08) ? kSpannedKey : 0));
        n.drive = d;
        n.state = r.bState;
        n.members = r.bNoOfChunkUnits;
        n.start = r.chunk[0].iStartSect;
        n.length = r.chunk[0].iNoOfSect;
        n.level = r.bRaidCacheParam & 7;
        // In front of the first node with a greater key, or the same key and a greater start.
        int at = count_;
        for (int i = 0; i < count_; i++) {
            const DriveNode& o = nodes_[i];
            if (o.key > n.key || (o.key == n.key && o.start > n.start)) {
                at = i;
                break;
            }
        }
        for (int i = count_; i > at; i--)
            nodes_[i] = nodes_[i - 1];
        nodes_[at] = n;
        count_++;
    }
}

int LogicalDriveList::indexOf(uint16_t drive) const {
    for (int i = 0; i < count_; i++)
        if (nodes_[i].drive == drive)
            return i;
    return -1;
}

uint16_t LogicalDriveList::firstOfKey(uint16_t key) const {
    for (int i = 0; i < count_; i++)
        if (nodes_[i].key == key)
            return nodes_[i].drive;
    return kNoDrive;
}

uint16_t LogicalDriveList::lastOfKey(uint16_t key) const {
    uint16_t last = kNoDrive;
    for (int i = 0; i < count_; i++) {
        if (nodes_[i].key == key)
            last = nodes_[i].drive;
        else if (last != kNoDrive)
            break;
    }
    return last;
}

uint16_t LogicalDriveList::predecessorOf(uint16_t drive) const {
    int i = indexOf(drive);
    if (i <= 0 || nodes_[i - 1].key != nodes_[i].key)
        return kNoDrive;
    return nodes_[i - 1].drive;
}

uint16_t LogicalDriveList::firstInMigration() const {
    for (int i = 0; i < count_; i++)
        if (nodes_[i].state == 5 || nodes_[i].state == 20)
            return nodes_[i].drive;
    return kNoDrive;
}

uint16_t LogicalDriveList::firstChangedMemberCount(uint16_t* front) const {
    for (int i = 1; i < count_; i++) {
        if (nodes_[i].key == nodes_[i - 1].key && nodes_[i].members != nodes_[i - 1].members) {
            *front = nodes_[i - 1].drive;
            return nodes_[i].drive;
        }
    }
    *front = kNoDrive;
    return kNoDrive;
}

bool LogicalDriveList::freeSpace(uint16_t key, uint32_t* blocks) const {
    uint16_t last = lastOfKey(key);
    if (last == kNoDrive)
        return false;
    const VirtDrvParms& r = cfg_.oVirtDrv[last];
    uint32_t n = r.bNoOfChunkUnits;
    uint32_t smallest = 0xFFFFFFFFu;
    for (uint32_t k = 0; k < n && k < (uint32_t)storage::kMaxMembers; k++) {
        const auto& e = r.chunk[k];
        if (e.bChannel < storage::kChannels && e.bTarget < storage::kTargets) {
            uint32_t size = cfg_.oDevState[e.bChannel][e.bTarget].iBlockCount;
            if (size < smallest)
                smallest = size;
        }
    }
    uint32_t end = r.chunk[0].iStartSect + r.chunk[0].iNoOfSect;
    // An array that already reaches past its smallest member has no room left.
    *blocks = smallest == 0xFFFFFFFFu || end >= smallest ? 0 : n * smallest - n * end;
    return true;
}

uint32_t endOfPredecessor(const AdapterConfig& cfg, uint16_t drive) {
    LogicalDriveList list(cfg);
    uint16_t p = list.predecessorOf(drive);
    if (p == kNoDrive)
        return 0;
    const auto& e = cfg.oVirtDrv[p].chunk[0];
    return e.iStartSect + e.iNoOfSect;
}

}  // namespace corvath
