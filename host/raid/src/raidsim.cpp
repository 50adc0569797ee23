// The simulated adapter driver. Requests arrive through the kernel services' device
// I/O-control call; the 40-byte request block carries the command bytes and the address
// and length of the caller's data buffer, which the adapter reads or fills in place.
#include "raidsim.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

namespace raidsim {

using storage::AdapterConfig;
using storage::ChunkEntry;
using storage::DevState;
using storage::VirtDrvParms;

namespace {

constexpr uint32_t kConfigBytes = sizeof(AdapterConfig);
constexpr uint32_t kRecordBytes = sizeof(VirtDrvParms);
constexpr uint32_t kMaxLogged = 1u << 20;

struct Machine {
    std::deque<Adapter> adapters;   // stable addresses
    std::vector<Fault> faults;
    std::vector<Request> log;
    OrxHMtx mutex = 0;
};

std::recursive_mutex lock;
Machine machine;

// The virtual clock.
OrxDateTime clockStart{};
uint64_t clockMs = 0;
std::vector<uint32_t> sleepLog;

void virtualSleep(uint32_t ms) {
    std::lock_guard<std::recursive_mutex> g(lock);
    sleepLog.push_back(ms);
    clockMs += ms;
}

int virtualTime(OrxDateTime* dt, uint64_t* localSeconds) {
    std::lock_guard<std::recursive_mutex> g(lock);
    *dt = clockStart;
    uint64_t secs = clockStart.seconds + clockMs / 1000;
    dt->seconds = (uint8_t)(secs % 60);
    uint64_t mins = clockStart.minutes + secs / 60;
    dt->minutes = (uint8_t)(mins % 60);
    dt->hours = (uint8_t)((clockStart.hours + mins / 60) % 24);
    dt->hundredths = (uint8_t)(clockMs % 1000 / 10);
    if (localSeconds)
        *localSeconds = 0;
    return 0;
}

bool callerHoldsMutex() {
    if (!machine.mutex && OrxOpenMutexSem(kMutexName, &machine.mutex) != ORX_NO_ERROR) {
        machine.mutex = 0;
        return false;
    }
    uint32_t pid = 0, tid = 0, count = 0;
    if (OrxQueryMutexSem(machine.mutex, &pid, &tid, &count) != ORX_NO_ERROR)
        return false;
    return count > 0 && pid == (uint32_t)getpid() && tid == orxThreadId();
}

// ---------------------------------------------------------------------------------------
// The adapter's own rules.

uint8_t levelOf(const VirtDrvParms& r) { return r.bRaidCacheParam & 7; }
bool defined(const VirtDrvParms& r) { return r.bState != 0; }

// Data capacity of a drive record, in blocks.
uint32_t capacityOf(const VirtDrvParms& r) {
    uint64_t n = r.bNoOfChunkUnits, len = r.chunk[0].iNoOfSect, cap;
    switch (levelOf(r)) {
    case 0: cap = n * len; break;
    case 1: cap = n * len / 2; break;
    default: cap = (r.bParams & 0xC0 ? n - 2 : n - 1) * len; break;
    }
    return (uint32_t)std::min<uint64_t>(cap, 0xFFFFFFFFu);
}

bool rangesMeet(uint32_t s1, uint32_t l1, uint32_t s2, uint32_t l2) {
    return (uint64_t)s1 < (uint64_t)s2 + l2 && (uint64_t)s2 < (uint64_t)s1 + l1;
}

// Members of a drive record on devices: each on a device that is there, not the adapter's
// own ID, ready or a member already, inside the device and clear of other drives.
uint16_t checkMembers(const Adapter& ad, const VirtDrvParms& r, int self) {
    uint8_t n = r.bNoOfChunkUnits;
    uint8_t level = levelOf(r);
    if (n == 0 || n > storage::kMaxMembers || (level != 0 && level != 1 && level != 5))
        return CMP_BAD_PARAMETER;
    if ((level == 1 && n < 2) || (level == 5 && n < 3) || r.bStripeSize < 4 || r.bStripeSize > 7)
        return CMP_BAD_PARAMETER;
    for (int k = 0; k < n; k++) {
        const ChunkEntry& e = r.chunk[k];
        if (e.bChannel >= storage::kChannels || e.bTarget >= storage::kTargets || e.iNoOfSect == 0)
            return CMP_BAD_PARAMETER;
        const DevState& dev = ad.config.oDevState[e.bChannel][e.bTarget];
        if (dev.bInitiator || (dev.bState != DEV_READY && dev.bState != DEV_ONLINE))
            return CMP_BAD_STATE;
        if ((uint64_t)e.iStartSect + e.iNoOfSect > dev.iBlockCount)
            return CMP_NO_SPACE;
        for (int j = 0; j < k; j++)
            if (r.chunk[j].bChannel == e.bChannel && r.chunk[j].bTarget == e.bTarget)
                return CMP_BAD_PARAMETER;
        for (int d = 0; d < storage::kMaxLogicalDrives; d++) {
            const VirtDrvParms& o = ad.config.oVirtDrv[d];
            if (d == self || !defined(o) || (o.bRaidCacheParam & 0x08))
                continue;
            for (int m = 0; m < o.bNoOfChunkUnits && m < storage::kMaxMembers; m++) {
                const ChunkEntry& x = o.chunk[m];
                if (x.bChannel == e.bChannel && x.bTarget == e.bTarget &&
                    rangesMeet(x.iStartSect, x.iNoOfSect, e.iStartSect, e.iNoOfSect))
                    return CMP_NO_SPACE;
            }
        }
    }
    return CMP_OK;
}

void recount(Adapter& ad) {
    AdapterConfig& c = ad.config;
    c.bNoOfVirtDrives = 0;
    for (const VirtDrvParms& r : c.oVirtDrv)
        if (defined(r))
            c.bNoOfVirtDrives++;
    // Devices follow the drives: members are online, the others ready again.
    for (int ch = 0; ch < storage::kChannels; ch++) {
        for (int t = 0; t < storage::kTargets; t++) {
            DevState& dev = c.oDevState[ch][t];
            if (dev.bState != DEV_READY && dev.bState != DEV_ONLINE)
                continue;
            bool used = false;
            for (const VirtDrvParms& r : c.oVirtDrv)
                if (defined(r) && !(r.bRaidCacheParam & 0x08))
                    for (int m = 0; m < r.bNoOfChunkUnits && m < storage::kMaxMembers; m++)
                        used |= r.chunk[m].bChannel == ch && r.chunk[m].bTarget == t;
            dev.bState = used ? DEV_ONLINE : DEV_READY;
        }
    }
}

void startTask(Adapter& ad, uint8_t command, uint8_t drive) {
    ad.task = Task{command, drive, 1, 0};
    ad.total[drive] = ad.config.oVirtDrv[drive].lVirtDriveSize;
    ad.todo[drive] = ad.total[drive];
}

// Command 0x18: a new drive, a deletion, a merge group or a change of the 0x5E mark.
uint16_t changeDrive(Adapter& ad, const uint8_t* cmd, uint8_t* data, uint32_t length) {
    uint8_t d = cmd[2], subop = cmd[3];
    if (d >= storage::kMaxLogicalDrives || !data || length < kRecordBytes)
        return CMP_BAD_PARAMETER;
    VirtDrvParms& slot = ad.config.oVirtDrv[d];
    VirtDrvParms r;
    std::memcpy(&r, data, kRecordBytes);
    if (subop == 0xFF) {
        if (!defined(slot))
            return CMP_BAD_STATE;
        ad.mergeFlag[d] = cmd[14];
        ad.mergeGroup[d] = cmd[15];
        return CMP_OK;
    }
    if (subop == 0xFD || subop == 0xFE) {
        bool marked = slot.bParams & 0x40;
        if (!defined(slot) || levelOf(slot) != 5 || marked != (subop == 0xFE))
            return CMP_BAD_STATE;
        r.bParams = (uint8_t)((r.bParams & ~0x40) | (subop == 0xFD ? 0x40 : 0));
        r.bState = 5;
        r.lVirtDriveSize = capacityOf(r);
        slot = r;
        startTask(ad, 0x18, d);
        return CMP_OK;
    }
    if (r.bState == 0) {
        if (!defined(slot))
            return CMP_BAD_STATE;
        slot = VirtDrvParms{};
        ad.total[d] = ad.todo[d] = 0;
        for (auto it = ad.blocks.lower_bound((uint64_t)d << 32);
             it != ad.blocks.end() && it->first >> 32 == d;)
            it = ad.blocks.erase(it);
        recount(ad);
        return CMP_OK;
    }
    if (defined(slot) || r.bState != 3)
        return CMP_BAD_STATE;
    if (subop == 1) {   // a drive spanning other drives
        if (r.bNoOfChunkUnits == 0 || r.bNoOfChunkUnits > storage::kMaxMembers)
            return CMP_BAD_PARAMETER;
        for (int k = 0; k < r.bNoOfChunkUnits; k++) {
            uint8_t m = r.chunk[k].bTarget;
            if (m >= storage::kMaxLogicalDrives || m == d || !defined(ad.config.oVirtDrv[m]))
                return CMP_BAD_PARAMETER;
        }
        r.bRaidCacheParam |= 0x08;
        r.lVirtDriveSize = r.bNoOfChunkUnits * r.chunk[0].iNoOfSect;
    } else {
        if (uint16_t c = checkMembers(ad, r, d))
            return c;
        r.lVirtDriveSize = capacityOf(r);
    }
    slot = r;
    recount(ad);
    return CMP_OK;
}

// Command 0xBB: start (byte 3 = 0) or restart (1) a migration.
uint16_t migrate(Adapter& ad, const uint8_t* cmd, uint8_t* data, uint32_t length) {
    uint8_t d = cmd[2];
    if (d >= storage::kMaxLogicalDrives)
        return CMP_BAD_PARAMETER;
    VirtDrvParms& slot = ad.config.oVirtDrv[d];
    if (cmd[3] == 1) {
        if (slot.bState != 5 && slot.bState != 20)
            return CMP_BAD_STATE;
        startTask(ad, 0xBB, d);
        return CMP_OK;
    }
    if (cmd[3] != 0 || !data || length < kRecordBytes)
        return CMP_BAD_PARAMETER;
    if (slot.bState != 3)
        return CMP_BAD_STATE;
    VirtDrvParms r;
    std::memcpy(&r, data, kRecordBytes);
    uint16_t type = r.chunk[3].iReserved;
    if (type < storage::MIG_ARRAY_EXPANSION || type > storage::MIG_5E_TO_RAID5)
        return CMP_BAD_PARAMETER;
    if (uint16_t c = checkMembers(ad, r, d))
        return c;
    r.bState = 5;
    r.lVirtDriveSize = std::max(capacityOf(r), slot.lVirtDriveSize);
    slot = r;
    recount(ad);
    startTask(ad, 0xBB, d);
    return CMP_OK;
}

// Commands 0x02 and 0x03: blocks of a drive.
uint16_t readWrite(Adapter& ad, const uint8_t* cmd, uint8_t* data, uint32_t length) {
    uint8_t d = cmd[2];
    uint32_t start = cmd[4] | cmd[5] << 8, count = cmd[12];
    if (d >= storage::kMaxLogicalDrives || !defined(ad.config.oVirtDrv[d]))
        return CMP_BAD_STATE;
    if (!data || count == 0 || length < count * 512 ||
        (uint64_t)start + count > ad.config.oVirtDrv[d].lVirtDriveSize)
        return CMP_BAD_PARAMETER;
    for (uint32_t i = 0; i < count; i++) {
        uint64_t key = (uint64_t)d << 32 | (start + i);
        if (cmd[0] == 0x03) {
            std::memcpy(ad.blocks[key].data(), data + 512 * i, 512);
        } else {
            auto it = ad.blocks.find(key);
            if (it == ad.blocks.end())
                std::memset(data + 512 * i, 0, 512);
            else
                std::memcpy(data + 512 * i, it->second.data(), 512);
        }
    }
    return CMP_OK;
}

uint16_t progress(Adapter& ad, const uint8_t*, uint8_t* data, uint32_t length) {
    if (!data)
        return CMP_BAD_PARAMETER;
    if (length >= 512) {
        std::memcpy(data, ad.slotProgress.data(), 512);
        return CMP_OK;
    }
    if (length < 116)
        return CMP_BAD_PARAMETER;
    std::memset(data, 0, 116);
    data[0] = ad.task.command;
    data[1] = ad.task.drive;
    data[4] = ad.task.phase;
    data[6] = ad.task.state;
    for (int d = 0; d < storage::kMaxLogicalDrives; d++) {
        std::memcpy(data + 24 + 12 * d, &ad.total[d], 4);
        std::memcpy(data + 28 + 12 * d, &ad.todo[d], 4);
    }
    return CMP_OK;
}

// Command 0x16: rebuild the members on a defunct device onto another device.
uint16_t rebuild(Adapter& ad, const uint8_t* cmd, uint8_t* data, uint32_t length) {
    uint8_t sc = cmd[2], st = cmd[3], tc = cmd[12], tt = cmd[13];
    if (sc >= 4 || st >= 16 || tc >= 4 || tt >= 16 || !data || length < 116)
        return CMP_BAD_PARAMETER;
    DevState& src = ad.dev(sc, st);
    DevState& dst = ad.dev(tc, tt);
    bool same = sc == tc && st == tt;
    if (src.bState != DEV_DEFUNCT || (!same && dst.bState != DEV_READY && dst.bState != DEV_HOT_SPARE))
        return CMP_BAD_STATE;
    if (dst.iBlockCount < src.iBlockCount)
        return CMP_NO_SPACE;
    int drive = -1;
    for (int d = 0; d < storage::kMaxLogicalDrives; d++) {
        VirtDrvParms& r = ad.drive(d);
        for (int m = 0; defined(r) && m < r.bNoOfChunkUnits && m < storage::kMaxMembers; m++) {
            if (r.chunk[m].bChannel == sc && r.chunk[m].bTarget == st) {
                r.chunk[m].bChannel = tc;
                r.chunk[m].bTarget = tt;
                drive = drive < 0 ? d : drive;
            }
        }
    }
    if (drive < 0)
        return CMP_BAD_STATE;
    dst.bState = DEV_REBUILDING;
    if (!same)
        src.bState = DEV_DEFUNCT;
    std::memset(data, 0, 116);
    ad.task = Task{0x16, (uint8_t)drive, 1, 0};
    ad.total[drive] = ad.todo[drive] = ad.drive(drive).lVirtDriveSize;
    return CMP_OK;
}

uint16_t writeConfig(Adapter& ad, const uint8_t* cmd, uint8_t* data, uint32_t length) {
    uint8_t kind = cmd[3];
    if (!data || kind > 3 || ((kind == 0 || kind == 3) && length < kConfigBytes) ||
        (kind == 1 && length < 36))
        return CMP_BAD_PARAMETER;
    AdapterConfig old = ad.config;
    uint32_t n = kind == 1 ? 36 : std::min(length, kConfigBytes);
    std::memcpy(&ad.config, data, n);
    // What the devices are and hold is the hardware's, not the image's.
    for (int c = 0; c < storage::kChannels; c++)
        for (int t = 0; t < storage::kTargets; t++) {
            ad.config.oDevState[c][t].bState = old.oDevState[c][t].bState;
            ad.config.oDevState[c][t].iBlockCount = old.oDevState[c][t].iBlockCount;
        }
    recount(ad);
    return CMP_OK;
}

uint16_t copyOut(uint8_t* data, uint32_t length, const void* from, uint32_t bytes) {
    if (!data || length < bytes)
        return CMP_BAD_PARAMETER;
    std::memcpy(data, from, bytes);
    return CMP_OK;
}

// Command 0x17: the event logs. Reads of types 1-5 and 7-9 return at most the length in
// bytes 4-5, behind a 4-byte big-endian header (the log's size) for types 2, 4, 5 and 9;
// type 1 is built from the devices' failure predictions. Erasing takes 0xF1-0xF5, 0xF9
// and 0xFF (every log); 0xF6 unblocks a drive.
uint16_t eventLog(Adapter& ad, const uint8_t* cmd, uint8_t* data, uint32_t length) {
    uint8_t type = cmd[3];
    uint32_t n = cmd[4] | cmd[5] << 8;
    if (type == 0xF6) {
        if (!data || length < 4096)
            return CMP_BAD_PARAMETER;
        if (cmd[2] >= storage::kMaxLogicalDrives || !defined(ad.drive(cmd[2])))
            return CMP_BAD_STATE;
        std::memset(data, 0, 4096);
        return CMP_OK;
    }
    if ((type >= 0xF1 && type <= 0xF5) || type == 0xF9 || type == 0xFF) {
        if (!data || length < 4096)
            return CMP_BAD_PARAMETER;
        if (type == 0xFF)
            ad.eventLogs.clear();
        else
            ad.eventLogs.erase(type & 0x0F);
        ad.erasures.push_back({data[0], data[1]});
        return CMP_OK;
    }
    if (type == 0 || type == 6 || type > 9 || !data)
        return CMP_BAD_PARAMETER;
    bool header = type == 2 || type == 4 || type == 5 || type == 9;
    if (n + (header ? 4 : 0) > length)
        return CMP_BAD_PARAMETER;
    std::vector<uint8_t> log;
    if (type == 1) {
        log.assign(260, 0);
        for (int c = 0; c < storage::kChannels; c++)
            for (int t = 0; t < storage::kTargets; t++)
                if (ad.scsi[c][t].pfa)
                    log[6 + 64 * c + 4 * t] |= 0x80;
    } else if (auto it = ad.eventLogs.find(type); it != ad.eventLogs.end()) {
        log = it->second;
    }
    std::memset(data, 0, length);
    uint8_t* at = data;
    if (header) {
        uint32_t size = (uint32_t)log.size();
        data[0] = (uint8_t)(size >> 24);
        data[1] = (uint8_t)(size >> 16);
        data[2] = (uint8_t)(size >> 8);
        data[3] = (uint8_t)size;
        at += 4;
    }
    std::memcpy(at, log.data(), std::min<size_t>(n, log.size()));
    return CMP_OK;
}

// Command 0x58 with byte 3 = 0x50: the configuration kept on the first device of channel
// byte 2 that keeps one becomes the adapter's.
uint16_t configFromDevice(Adapter& ad, const uint8_t* cmd, uint8_t* data, uint32_t length) {
    uint8_t c = cmd[2];
    if (c >= storage::kChannels || !data || length < kConfigBytes)
        return CMP_BAD_PARAMETER;
    for (int t = 0; t < storage::kTargets; t++) {
        const ScsiDevice& d = ad.scsi[c][t];
        if (!d.present || d.storedConfig.size() != kConfigBytes)
            continue;
        uint8_t image[16] = {0x06, 0, 0, 0};
        std::vector<uint8_t> stored = d.storedConfig;
        return writeConfig(ad, image, stored.data(), kConfigBytes);
    }
    return CMP_BAD_STATE;
}

uint16_t execute(Adapter& ad, const uint8_t* cmd, uint8_t* data, uint32_t length) {
    switch (cmd[0]) {
    case 0x02:
    case 0x03: return readWrite(ad, cmd, data, length);
    case 0x04: return passThrough(ad, data, length);
    case 0x05:
        return cmd[3] == 0x65 ? copyOut(data, length, ad.battery.data(), 200)
                              : copyOut(data, length, ad.info.data(), 196);
    case 0x06: return writeConfig(ad, cmd, data, length);
    case 0x0C: return progress(ad, cmd, data, length);
    case 0x0F: {
        uint8_t d = cmd[2], mode = cmd[3];
        if (!data || length < 4096 || (mode != 0 && mode != 1 && mode != 0x80 && mode != 0x81))
            return CMP_BAD_PARAMETER;
        std::memset(data, 0, 4096);
        if (mode == 0x80)
            return CMP_OK;
        if (d >= storage::kMaxLogicalDrives || !defined(ad.drive(d)) ||
            (levelOf(ad.drive(d)) != 1 && levelOf(ad.drive(d)) != 5))
            return CMP_BAD_STATE;
        startTask(ad, 0x0F, d);
        return CMP_OK;
    }
    case 0x16: return rebuild(ad, cmd, data, length);
    case 0x10: {
        uint8_t c = cmd[2], t = cmd[3];
        if (c >= storage::kChannels || t >= storage::kTargets || !data || length < kConfigBytes)
            return CMP_BAD_PARAMETER;
        if (!ad.scsi[c][t].present || ad.dev(c, t).bInitiator)
            return CMP_BAD_STATE;
        ad.dev(c, t).bState = cmd[14];
        return CMP_OK;
    }
    case 0x14: {
        uint8_t c = cmd[2], t = cmd[3];
        if (c >= storage::kChannels || t >= storage::kTargets || !data || length < 36)
            return CMP_BAD_PARAMETER;
        std::memset(data, 0, 36);
        const ScsiDevice& d = ad.scsi[c][t];
        if (d.present) {
            data[1] = d.type;
            data[3] = 0x80;   // the device answers selection
        }
        return CMP_OK;
    }
    case 0x17: return eventLog(ad, cmd, data, length);
    case 0x37: {
        uint8_t c = cmd[2], t = cmd[3];
        if (c >= storage::kChannels || t >= storage::kTargets || !data || length < kConfigBytes)
            return CMP_BAD_PARAMETER;
        const ScsiDevice& d = ad.scsi[c][t];
        if (!d.present || d.storedConfig.size() != kConfigBytes)
            return CMP_BAD_STATE;
        std::memcpy(data, d.storedConfig.data(), kConfigBytes);
        return CMP_OK;
    }
    case 0x48:
        if (data && length == 4) {
            std::memcpy(data, &ad.postValue, 4);
            return CMP_OK;
        }
        if (!data || length != 32)
            return CMP_BAD_PARAMETER;
        for (VirtDrvParms& r : ad.config.oVirtDrv) {
            r = VirtDrvParms{};
            r.bStripeSize = 6;
        }
        recount(ad);
        ad.configResets++;
        std::memset(data, 0, 32);
        return CMP_OK;
    case 0xBE:
        return cmd[3] == 1 ? copyOut(data, length, ad.statistics.data(), 2308) : (uint16_t)CMP_BAD_PARAMETER;
    case 0xC5: return copyOut(data, length, ad.driveFru.data(), 768);
    case 0xD8:
        if (cmd[1] != 0x77 || cmd[5] != 4 || cmd[12] != 0xF0)
            return CMP_BAD_PARAMETER;
        return copyOut(data, length, ad.adapterFru.data(), 1024);
    case 0xD6: {
        std::array<uint8_t, 16> c;
        std::memcpy(c.data(), cmd, 16);
        ad.identifies.push_back(c);
        return CMP_OK;
    }
    case 0x18: return changeDrive(ad, cmd, data, length);
    case 0x38: return copyOut(data, length, &ad.config, kConfigBytes);
    case 0x40: return copyOut(data, length, ad.features.data(), 512);
    case 0x58: {
        if (cmd[3] == 0x50)
            return configFromDevice(ad, cmd, data, length);
        if ((cmd[3] != 0x80 && cmd[3] != 0x90) || !data || length < kRecordBytes)
            return CMP_BAD_PARAMETER;
        std::array<uint8_t, 16> c;
        std::memcpy(c.data(), cmd, 16);
        ad.merges.push_back(c);
        return CMP_OK;
    }
    case 0xBB: return migrate(ad, cmd, data, length);
    case 0xBC: {
        uint8_t page = cmd[2];
        if (page < 4 || page > 6 || cmd[3] > 1 || !data || length < 128)
            return CMP_BAD_PARAMETER;
        if (cmd[3] == 1) {
            std::memcpy(ad.pages[page].data(), data, 128);
        } else {
            std::memcpy(data, ad.pages[page].data(), 128);
            if (page == 6)
                for (uint32_t i = 0; i < 128; i++)
                    data[i] |= ad.dmaStuckBits;
        }
        return CMP_OK;
    }
    case 0xC4: {
        uint32_t l = cmd[4] | cmd[5] << 8 | cmd[6] << 16 | (uint32_t)cmd[7] << 24;
        if (cmd[2] != 2 || !data || length < 4 || l != length)
            return CMP_BAD_PARAMETER;
        std::vector<uint8_t> table = ad.driveTable();
        std::memcpy(data, table.data(), std::min<size_t>(length, table.size()));
        return CMP_OK;
    }
    case 0xD7: {
        const uint8_t* b = cmd;
        if (b[4] > 59 || b[5] > 59 || b[6] > 23 || b[7] < 1 || b[7] > 31 || b[12] < 1 ||
            b[12] > 12 || b[14] > 99)
            return CMP_BAD_PARAMETER;
        std::memcpy(ad.timeStamp.data(), cmd, 16);
        ad.stamped = true;
        return CMP_OK;
    }
    default: return CMP_BAD_COMMAND;
    }
}

const Fault* takeFault(uint8_t command) {
    for (Fault& f : machine.faults) {
        if (f.times == 0 || (f.command >= 0 && f.command != command))
            continue;
        if (f.times > 0)
            f.times--;
        return &f;
    }
    return nullptr;
}

OrxRc handle(void*, uint32_t category, uint32_t function, void* parm, uint32_t,
             uint32_t* parmLen, void*, uint32_t, uint32_t*) {
    std::lock_guard<std::recursive_mutex> g(lock);
    if (category != 0x82 || function != 0 || !parm || !parmLen)
        return ORX_ERROR_INVALID_PARAMETER;
    uint8_t* block = static_cast<uint8_t*>(parm);
    Request req{};
    std::memcpy(req.block, block, 40);
    uint32_t length = req.length();
    uint32_t address;
    std::memcpy(&address, block + 36, 4);
    auto* data = reinterpret_cast<uint8_t*>((uintptr_t)address);
    if (data)
        req.data.assign(data, data + std::min(length, kMaxLogged));
    req.mutexHeld = callerHoldsMutex();

    uint16_t completion = CMP_OK, status = 0;
    OrxRc rc = ORX_NO_ERROR;
    if (const Fault* f = takeFault(req.command())) {
        rc = f->ioctlRc;
        status = f->driverStatus;
        completion = f->completion >= 0 ? (uint16_t)f->completion : block[4] | block[5] << 8;
    } else if (req.function() == 0x2301) {
        completion = data && length >= 4096 ? (std::memset(data, 0, 4096), CMP_OK) : CMP_BAD_PARAMETER;
    } else if (req.function() != 10 || (block[12] | block[13] << 8) != 45) {
        completion = CMP_BAD_COMMAND;
    } else if (req.ordinal() >= machine.adapters.size()) {
        status = DRV_NO_ADAPTER;
    } else {
        completion = execute(machine.adapters[req.ordinal()], block + 20, data, length);
    }
    if (rc == ORX_NO_ERROR) {
        block[4] = (uint8_t)completion;
        block[5] = (uint8_t)(completion >> 8);
        block[6] = (uint8_t)status;
        block[7] = (uint8_t)(status >> 8);
    }
    req.rc = rc;
    req.completion = completion;
    req.driverStatus = status;
    machine.log.push_back(std::move(req));
    return rc;
}

}  // namespace

uint32_t Request::length() const {
    uint32_t l;
    std::memcpy(&l, block, 4);
    return l;
}

void Adapter::addDevice(int c, int t, uint32_t size, uint8_t state) {
    DevState& d = config.oDevState[c][t];
    d = DevState{};
    d.bState = state;
    d.iBlockCount = size;
    d.bParameters = 0x40;   // a wide disk
    std::memcpy(d.bDeviceId, "SIMDISK", 7);
    ScsiDevice& s = scsi[c][t];
    s = ScsiDevice{};
    s.present = true;
    s.type = TYPE_DISK;
    s.capacity = size + 2048;   // the adapter keeps its own blocks behind the reported ones
    s.inquiry[0] = TYPE_DISK;
    s.inquiry[2] = 3;           // SCSI-3
    s.inquiry[4] = 251;
    s.inquiry[7] = 0x20;        // 16 bits wide
    std::memcpy(s.inquiry.data() + 8, "SIMVENDRSIMDISK 4GB     0001", 28);
    s.vpd[1] = 1;
    s.vpd[3] = 69;
    // The caching page: header byte, length, 18 bytes of fields.
    std::vector<uint8_t> caching(20, 0);
    caching[0] = 0x80 | 0x08;
    caching[1] = 18;
    caching[2] = 0x04;   // write cache on
    s.modePages[0x08] = caching;
}

void Adapter::addNewDevice(int c, int t, uint32_t size) {
    addDevice(c, t, size, DEV_NONE);
}

ScsiDevice& Adapter::addEnclosure(int c, int t, bool safte) {
    DevState& d = config.oDevState[c][t];
    d = DevState{};
    d.bState = 1;
    d.bParameters = safte ? TYPE_PROCESSOR : TYPE_ENCLOSURE;
    std::memcpy(d.bDeviceId, "SIMENCL", 7);
    ScsiDevice& s = scsi[c][t];
    s = ScsiDevice{};
    s.present = true;
    s.type = d.bParameters;
    s.safte = safte;
    s.inquiry[0] = s.type;
    s.inquiry[2] = 2;
    s.inquiry[4] = 251;
    std::memcpy(s.inquiry.data() + 8, "SIMVENDRSIMENCLOSURE    0001", 28);
    if (safte)
        std::memcpy(s.inquiry.data() + 44, "SAF-TE", 6);
    s.vpd[1] = 1;
    s.vpd[3] = 69;
    s.sesPage[0] = 7;
    return s;
}

void Adapter::finishTasks() {
    for (int d = 0; d < storage::kMaxLogicalDrives; d++) {
        VirtDrvParms& r = config.oVirtDrv[d];
        if (r.bState == 5 || r.bState == 20)
            r.bState = 3;
        todo[d] = 0;
    }
    for (auto& row : config.oDevState)
        for (DevState& dev : row)
            if (dev.bState == DEV_REBUILDING)
                dev.bState = DEV_ONLINE;
    task = Task{};
}

std::vector<uint8_t> Adapter::driveTable() const {
    int records = std::clamp(tableRecords, 0, storage::kMaxLogicalDrives);
    std::vector<uint8_t> t(4 + records * kRecordBytes);
    uint32_t size = (uint32_t)t.size();
    std::memcpy(t.data(), &size, 4);
    std::memcpy(t.data() + 4, config.oVirtDrv, records * kRecordBytes);
    return t;
}

void install() {
    std::lock_guard<std::recursive_mutex> g(lock);
    orxRegisterDevice(kDeviceName, handle, nullptr);
    reset();
}

void reset() {
    std::lock_guard<std::recursive_mutex> g(lock);
    machine.adapters.clear();
    machine.faults.clear();
    machine.log.clear();
}

Adapter& addAdapter(int channels) {
    std::lock_guard<std::recursive_mutex> g(lock);
    Adapter& ad = machine.adapters.emplace_back();
    AdapterConfig& c = ad.config;
    for (int ch = 0; ch < storage::kChannels; ch++) {
        c.bInitId[ch] = 7 | (2 << 5);   // own ID 7, speed code 2
        c.oDevState[ch][7].bInitiator = 1;
    }
    c.oHardwareDesc.bNoChanType = (uint8_t)channels;
    std::memcpy(c.oHardwareDesc.bBoardDesc, "SIMRAID ", 8);
    for (VirtDrvParms& r : c.oVirtDrv)
        r.bStripeSize = 6;   // the adapter's default stripe of 32
    ad.info[1] = 0x02;       // write-back cache available
    std::memcpy(ad.info.data() + 8, "SIMFW1.0", 8);
    ad.info[57] = (uint8_t)(channels * 15);
    ad.pages[5] = {0x99, 0xBB, 0xDD, 0xFF, 0, 0xFF, 7};
    std::memcpy(ad.pages[5].data() + 8, "SIMBIOS1", 8);
    return ad;
}

Adapter& adapter(int ordinal) {
    std::lock_guard<std::recursive_mutex> g(lock);
    return machine.adapters.at(ordinal);
}

int adapterCount() {
    std::lock_guard<std::recursive_mutex> g(lock);
    return (int)machine.adapters.size();
}

void inject(const Fault& f) {
    std::lock_guard<std::recursive_mutex> g(lock);
    machine.faults.push_back(f);
}

void clearFaults() {
    std::lock_guard<std::recursive_mutex> g(lock);
    machine.faults.clear();
}

const std::vector<Request>& log() { return machine.log; }

void clearLog() {
    std::lock_guard<std::recursive_mutex> g(lock);
    machine.log.clear();
}

std::vector<uint8_t> commands() {
    std::lock_guard<std::recursive_mutex> g(lock);
    std::vector<uint8_t> c;
    for (const Request& r : machine.log)
        c.push_back(r.command());
    return c;
}

void useVirtualClock(const OrxDateTime& start) {
    std::lock_guard<std::recursive_mutex> g(lock);
    clockStart = start;
    clockMs = 0;
    sleepLog.clear();
    orxSetSleepHook(virtualSleep);
    orxSetLocalTimeHook(virtualTime);
}

void useHostClock() {
    orxSetSleepHook(nullptr);
    orxSetLocalTimeHook(nullptr);
}

const std::vector<uint32_t>& sleeps() { return sleepLog; }

}  // namespace raidsim
