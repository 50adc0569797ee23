// Device commands and enclosures: SCSI commands to the devices behind an adapter, wrapped
// in pass-through blocks (adapter command 0x04), and the device records and device states
// the adapter keeps.
#include "provider.h"

#include <algorithm>
#include <cstring>

namespace corvath {

namespace {

constexpr uint32_t kBlockBytes = 4096;
constexpr uint32_t kMaxTransfer = 3840;
constexpr uint32_t kDataOffset = 156, kSenseOffset = 24, kCdbOffset = 12;
constexpr uint32_t kMaxCdb = 12, kMaxSense = 64;
constexpr int kPassThroughAttempts = 5;
constexpr int kUnitAttentionAttempts = 3;
constexpr uint32_t kSenseBytes = 256;

enum Direction : uint8_t { NO_DATA = 0, FROM_DEVICE = 1, TO_DEVICE = 2 };

bool badDevice(const A& a) { return a.iPhysDevID >= kTargets || a.iChannelID >= kChannels; }

uint8_t timeoutClass(uint32_t seconds) {
    return seconds <= 10 ? 0x10 : seconds <= 60 ? 0x20 : seconds <= 1200 ? 0x30 : 0x00;
}

bool retriedStatus(uint8_t basic) {
    switch (basic) {
    case 0xF1: case 0xF3: case 0xF5: case 0xF9: case 0xFB: case 0xFC: case 0xFF: return true;
    default: return false;
    }
}

// Fixed-format sense data of the given key and additional sense code.
bool fixedSense(const uint8_t* s) { return (s[0] & 0x70) == 0x70 && (s[0] & 0x0F) <= 1; }
uint8_t senseKey(const uint8_t* s) { return s[2] & 0x0F; }

// One SCSI command as the device operations send it: through the object's ExecDeviceCmnd,
// with a sense buffer of the calling operation.
struct Scsi {
    uint8_t sense[kSenseBytes] = {};
    uint32_t received = 0, sent = 0, senseLength = 0;

    // Data from the device into in (inLength bytes), or to it from out.
    StorageReturn from(const A& a, const uint8_t* cdb, uint32_t cdbLength, void* in,
                       uint32_t inLength, uint32_t senseBytes = kSenseBytes,
                       uint32_t timeout = 60) {
        std::memset(sense, 0, sizeof sense);
        return provider->ExecDeviceCmnd(a, cdb, cdbLength, &received, &sent, &senseLength, in,
                                        inLength, nullptr, 0, sense, senseBytes, timeout, 0, 1, 1);
    }
    StorageReturn to(const A& a, const uint8_t* cdb, uint32_t cdbLength, void* out,
                     uint32_t outLength, uint32_t senseBytes = kSenseBytes,
                     uint32_t timeout = 60) {
        std::memset(sense, 0, sizeof sense);
        return provider->ExecDeviceCmnd(a, cdb, cdbLength, &received, &sent, &senseLength,
                                        nullptr, 0, out, outLength, sense, senseBytes, timeout, 0,
                                        0, 1);
    }
    // A command sent again while the device reports the unit attention of a power-on or
    // reset.
    StorageReturn fromAfterReset(const A& a, const uint8_t* cdb, uint32_t cdbLength, void* in,
                                 uint32_t inLength) {
        StorageReturn r;
        for (int i = 0; i < kUnitAttentionAttempts; i++) {
            r = from(a, cdb, cdbLength, in, inLength);
            if (r.iReturnCode == 0 || !unitAttention())
                break;
        }
        return r;
    }
    bool unitAttention() const {
        return fixedSense(sense) && senseKey(sense) == 6 && sense[12] == 0x29;
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Pass-through.

StorageReturn RaidProvider::ExecDeviceCmnd(A a, const uint8_t* cdb, uint32_t cdbLength,
                                           uint32_t* received, uint32_t* sent,
                                           uint32_t* senseLength, void* in, uint32_t inLength,
                                           void* out, uint32_t outLength, void* sense,
                                           uint32_t senseBytes, uint32_t timeout,
                                           uint32_t retries, uint32_t direction,
                                           uint32_t autoSense) {
    if (a.iAdapterID >= kMaxAdapters || !device().passThrough[a.iAdapterID])
        return code(STOR_NOT_SUPPORTED);
    bool withSense = autoSense == 1 && senseBytes && sense;
    Direction dir = direction == 1 && in && inLength    ? FROM_DEVICE
                    : direction == 0 && out && outLength ? TO_DEVICE
                                                         : NO_DATA;
    uint8_t control = (uint8_t)(0x80 | (withSense ? 0 : 0x40) | timeoutClass(timeout) | dir);
    Buffer<> buffer = zeroed(kBlockBytes);
    if (!buffer)
        return code(STOR_NO_PROVIDER);
    uint8_t* block = buffer.get();
    StorageReturn r;
    for (int attempt = 1;; attempt++) {
        std::memset(block, 0, kBlockBytes);
        uint16_t transfer = 0;
        if (dir == FROM_DEVICE) {
            if (inLength > kMaxTransfer)
                return code(STOR_INVALID);
            transfer = (uint16_t)inLength;
        } else if (dir == TO_DEVICE) {
            if (outLength > kMaxTransfer)
                return code(STOR_INVALID);
            transfer = (uint16_t)outLength;
            std::memcpy(block + kDataOffset, out, outLength);
        }
        block[0] = (uint8_t)(a.iChannelID * 16 + a.iPhysDevID);
        block[1] = control;
        std::memcpy(block + 2, &transfer, 2);
        if (cdbLength > kMaxCdb || !cdb)
            return code(STOR_INVALID);
        block[8] = (uint8_t)(cdbLength | 0x80);
        block[9] = (uint8_t)std::min(senseBytes, kMaxSense);
        std::memcpy(block + kCdbOffset, cdb, cdbLength);
        uint16_t ordinal;
        r = ordinalLookup(a, &ordinal);
        if (r.iReturnCode)
            return r;
        uint8_t cmd[16] = {0x04};
        r = QueryDevice(kFunctionAdapter, ordinal, cmd, block, kBlockBytes, (uint16_t)retries);

        uint32_t completion = (uint32_t)r.iAPIReturnCode & 0xFFFF;
        uint8_t cls = (completion >> 8) & 0xF, basic = completion & 0xFF;
        uint16_t moved;
        std::memcpy(&moved, block + 2, 2);
        bool fits = dir == FROM_DEVICE && moved <= inLength;
        if (cls == 0xF && basic == 0xF2 && fits)
            r.iunSignedReturnValue = moved;
        if (r.iReturnCode == 0 && fits) {
            std::memcpy(in, block + kDataOffset, inLength);
            if (received)
                *received = moved;
        }
        if (r.iReturnCode == 0 && dir == TO_DEVICE && sent)
            *sent = moved;
        if (cls == 0xF && basic == 0xFF && withSense && senseBytes >= block[9]) {
            // The adapter never returns more than the block's room for sense data.
            uint8_t n = std::min<uint8_t>(block[9], kMaxSense);
            std::memcpy(sense, block + kSenseOffset, n);
            if (senseLength)
                *senseLength = n;
        }
        if (r.iReturnCode == 0 || cls != 0xF || !retriedStatus(basic) ||
            attempt >= kPassThroughAttempts)
            return r;
    }
}

// ---------------------------------------------------------------------------------------
// Mode pages.

StorageReturn RaidProvider::ReadModePageCmnd(A a, uint32_t* received, void* buffer,
                                             uint32_t length, uint8_t page) {
    if (!buffer)
        return code(STOR_INVALID);
    uint8_t cdb[6] = {0x1A, 0, page, 0, (uint8_t)(length >= 256 ? 255 : length), 0};
    Scsi s;
    StorageReturn r = s.from(a, cdb, 6, buffer, length);
    if (received)
        *received = s.received;
    return r;
}

StorageReturn RaidProvider::WriteModePageCmnd(A a, uint32_t* sent, void* buffer, uint32_t length,
                                              uint8_t page) {
    if (!buffer || length >= 256)
        return code(STOR_INVALID);
    uint8_t* b = static_cast<uint8_t*>(buffer);
    // The page header lies behind the block descriptors, inside the data sent.
    uint32_t p = b[3] + 4u;
    if (length < 4 || p >= length || (b[p] & 0x3F) != page)
        return code(STOR_INVALID);
    uint8_t dataLength = b[0], pageByte = b[p];
    b[0] = 0;
    b[p] &= 0x3F;
    uint8_t cdb[6] = {0x15, 1, 0, 0, (uint8_t)length, 0};
    Scsi s;
    StorageReturn r = s.to(a, cdb, 6, buffer, length);
    if (sent)
        *sent = s.sent;
    b[0] = dataLength;
    b[p] = pageByte;
    return r;
}

// ---------------------------------------------------------------------------------------
// The adapter's records of a device.

namespace {

// The adapter's 36-byte record of the device (command 0x14).
StorageReturn readDeviceRecord(const A& a, uint8_t (&block)[36]) {
    CORVATH_ADAPTER(r, a, cfg, ordinal);
    uint8_t cmd[16] = {0x14, 0, (uint8_t)a.iChannelID, (uint8_t)a.iPhysDevID};
    return send(ordinal, cmd, block, sizeof block);
}

}  // namespace

StorageReturn RaidProvider::GetDeviceBlock(A a, uint32_t* flag) {
    if (badDevice(a))
        return code(STOR_INVALID);
    uint8_t block[36] = {};
    StorageReturn r = readDeviceRecord(a, block);
    if (r.iReturnCode == 0 && flag)
        *flag = block[3] & 0x80 ? 128 : 0;
    return r;
}

StorageReturn RaidProvider::DeviceType(A a, uint16_t* type) {
    if (a.iPhysDevID > 15 || !type)
        return code(STOR_INVALID);
    uint8_t block[36] = {};
    StorageReturn r = readDeviceRecord(a, block);
    if (r.iReturnCode == 0)
        *type = block[1] & 0x1F;
    return r;
}

namespace {

uint16_t reportedState(uint8_t state) {
    switch (state) {
    case 0: return 1;
    case 1: return 4;
    case 4: return 2;
    case 5: return 9;
    case 8: return 3;
    case 0x81: return 5;
    case 0x85: return 6;
    case 0x89: return 7;
    case 0x8B: return 8;
    default: return 0;
    }
}

// Inquiry data as far as the adapter's device record knows it.
void inquiryFromRecord(storage::DeviceInfo& info, const DevState& dev) {
    const uint8_t* rec = reinterpret_cast<const uint8_t*>(&dev);
    std::memcpy(info.oDevInq + 8, rec + 8, 16);
    std::memcpy(info.oDevInq + 32, rec + 24, 12);
    info.sDevWidth = dev.bParameters & 0x40 ? 16 : 8;
}

}  // namespace

StorageReturn RaidProvider::DeviceInfo(A a, storage::DeviceInfo* info) {
    if (!info)
        return code(STOR_INVALID);
    CORVATH_CONFIG(r, a, cfg);
    if (a.iChannelID >= kChannels || a.iPhysDevID > 15)
        return code(STOR_INVALID);
    const DevState& dev = cfg->oDevState[a.iChannelID][a.iPhysDevID];
    info->blInqDataValid = 0;
    info->sDevType = dev.bParameters & 0x1F;
    info->sDevState = reportedState(dev.bState);
    info->sSerialNumSize = info->sResv = 0;
    info->lDevParms = info->lDevFirmSize = 0;
    info->oDevFirmVers.iMajorVersion = info->oDevFirmVers.iMinorVersion =
        info->oDevFirmVers.iMaintVersion = 0;
    info->oDevFirmVers.b3MValid = 3;
    info->oDevFirmVers.bTextValid = 0;
    info->oDevAddr = a;
    info->oDevSize = DeviceSize{dev.iBlockCount, 512, 1};
    if (info->sDevState <= 3) {
        inquiryFromRecord(*info, dev);
    } else {
        uint8_t inquiry[256] = {};
        uint8_t cdb[6] = {0x12, 0, 0, 0, 255, 0};
        Scsi s;
        if (s.from(a, cdb, 6, inquiry, 255).iReturnCode) {
            inquiryFromRecord(*info, dev);
        } else {
            std::memcpy(info->oDevInq, inquiry, 255);
            info->sDevWidth = inquiry[7] & 0x20 ? 16 : inquiry[7] & 0x40 ? 32 : 8;
        }
    }
    info->blInqDataValid = 1;
    return code(0);
}

StorageReturn RaidProvider::ChannelInfo(A a, ChannelInfoRecord* info) {
    if (a.iChannelID >= kChannels || !info)
        return code(STOR_INVALID);
    CORVATH_CONFIG(r, a, cfg);
    uint8_t b = cfg->bInitId[a.iChannelID];
    info->iChannel = a.iChannelID;
    info->iInitiatorId = b & 0x1F;
    info->iResv1 = 0;
    info->iTargets = kTargets;
    static constexpr int16_t speeds[8] = {10, 20, 5, 40, 0, 0, -1, 0};
    uint8_t speed = b >> 5;
    if (speed != 4 && speed != 5)
        info->iBusSpeed = speeds[speed];
    info->iDevices = info->iDirectAccess = info->iDefunct = 0;
    for (const DevState& dev : cfg->oDevState[a.iChannelID]) {
        if (!dev.bState)
            continue;
        info->iDevices++;
        if ((dev.bParameters & 0x0F) == 0)
            info->iDirectAccess++;
        if (dev.bState == 8)
            info->iDefunct++;
    }
    info->iResv2 = 0;
    if (GetSafteCount(a, &info->iEnclosures, nullptr, 0).iReturnCode)
        info->iEnclosures = 0;
    return code(0);
}

// ---------------------------------------------------------------------------------------
// Enclosures.

StorageReturn RaidProvider::GetSafteCount(A a, uint16_t* count, StorageAddress* list,
                                          uint32_t listBytes) {
    if (!count)
        return code(STOR_INVALID);
    *count = 0;
    if (a.iChannelID >= kChannels)
        return code(STOR_INVALID);
    CORVATH_CONFIG(r, a, cfg);
    for (uint16_t t = 0; t < kTargets; t++) {
        const DevState& dev = cfg->oDevState[a.iChannelID][t];
        uint8_t type = dev.bParameters & 0x0F;
        if (dev.bState != 1 || (type != 3 && type != 13))
            continue;
        Buffer<> inquiry = zeroed(256);
        if (!inquiry)
            return code(STOR_NO_PROVIDER);
        A at = a;
        at.iPhysDevID = t;
        uint8_t cdb[6] = {0x12, 0, 0, 0, 255, 0};
        Scsi s;
        r = s.from(at, cdb, 6, inquiry.get(), 255);
        if (r.iReturnCode)
            return r;
        if (std::memcmp(inquiry.get() + 44, "SAF-TE", 6) == 0) {
            if (list && listBytes >= 40u * (*count + 1u))
                list[*count] = at;
            (*count)++;
        }
    }
    return code(0);
}

StorageReturn RaidProvider::GetSafteConfig(A a, EnclosureConfig* config) {
    if (a.iChannelID >= kChannels || !config)
        return code(STOR_INVALID);
    uint8_t reply[64] = {};
    uint8_t cdb[10] = {0x3C, 1, 0, 0, 0, 0, 0, 0, 64, 0};
    Scsi s;
    StorageReturn r = s.fromAfterReset(a, cdb, 10, reply, 64);
    if (r.iReturnCode)
        return r;
    std::memcpy(config, reply, 64);
    return code(0);
}

StorageReturn RaidProvider::GetSafteStatus(A a, EnclosureStatus* status) {
    if (!status)
        return code(STOR_INVALID);
    uint8_t c[64] = {};
    StorageReturn r = GetSafteConfig(a, reinterpret_cast<EnclosureConfig*>(c));
    if (r.iReturnCode)
        return r;
    if (a.iChannelID >= kChannels)
        return code(STOR_INVALID);
    uint8_t reply[28] = {};
    uint8_t cdb[10] = {0x3C, 1, 1, 0, 0, 0, 0, 0, 28, 0};
    Scsi s;
    r = s.fromAfterReset(a, cdb, 10, reply, 28);
    if (r.iReturnCode)
        return r;
    uint8_t fans = c[0], supplies = c[1], slots = c[2], sensors = c[4];
    if (fans > 3 || supplies > 3 || slots > 14 || sensors > 2)
        return code(STOR_ENCLOSURE_OVERFLOW);
    uint8_t* out = reinterpret_cast<uint8_t*>(status);
    int k = 0;
    std::memcpy(out + 0, reply + k, fans);
    k += fans;
    std::memcpy(out + 3, reply + k, supplies);
    k += supplies;
    std::memcpy(out + 6, reply + k, slots);
    k += slots;
    out[20] = reply[k];
    out[21] = reply[k + 1];
    k += 2;
    std::memcpy(out + 22, reply + k, sensors);
    k += sensors;
    out[24] = reply[k];
    out[25] = reply[k + 1];
    out[26] = reply[k + 2];
    k += 3;
    out[27] = reply[k >= 17 ? k : 17];
    return code(0);
}

StorageReturn RaidProvider::GetSesElementDesc(A a, ElementDescPage* page) {
    if (a.iChannelID >= kChannels || !page)
        return code(STOR_INVALID);
    CORVATH_CONFIG(r, a, cfg);
    Buffer<> reply = zeroed(sizeof(ElementDescPage));
    if (!reply)
        return code(STOR_NO_PROVIDER);
    uint8_t cdb[6] = {0x1C, 1, 7, 440 >> 8, 440 & 0xFF, 0};
    Scsi s;
    r = s.fromAfterReset(a, cdb, 6, reply.get(), 440);
    if (r.iReturnCode)
        return r;
    const uint8_t* p = reply.get();
    if (p[0] != 7)
        return code(STOR_NOT_FOUND);
    std::memcpy(page, p, 440);
    page->sPageLength = (uint16_t)(p[2] << 8 | p[3]);
    return code(0);
}

StorageReturn RaidProvider::GetSystemVPD(A a, void* page) {
    if (a.iChannelID >= kChannels || !page)
        return code(STOR_INVALID);
    CORVATH_CONFIG(r, a, cfg);
    uint8_t reply[73] = {};
    uint8_t cdb[6] = {0x12, 1, 1, 0, 73, 0};
    Scsi s;
    r = s.fromAfterReset(a, cdb, 6, reply, 73);
    if (r.iReturnCode)
        return r;
    std::memcpy(page, reply, 73);
    return code(0);
}

// ---------------------------------------------------------------------------------------
// Self-tests.

StorageReturn RaidProvider::StartStopDevice(A a, uint8_t value) {
    if (a.iPhysDevID > 15 || a.iChannelID >= kChannels)
        return code(STOR_INVALID);
    uint8_t cdb[6] = {0x1B, 0, 0, 0, value, 0};
    Scsi s;
    StorageReturn r = s.from(a, cdb, 6, nullptr, 0, 64, 120);
    if (r.iReturnCode == 0 && value == 1) {
        uint8_t ready[6] = {0x00};
        r = s.from(a, ready, 6, nullptr, 0, 64, 60);
    }
    return r;
}

namespace {

// Whether the device keeps a self-test results log: its inquiry version, readiness and
// the supported log pages.
StorageReturn selfTestSupport(RaidProvider& p, const A& a) {
    Scsi s;
    uint8_t inquiry[256] = {};
    uint8_t inq[6] = {0x12, 0, 0, 0, 255, 0};
    if (s.from(a, inq, 6, inquiry, 255).iReturnCode || (inquiry[2] & 7) < 3)
        return code(STOR_NOT_SUPPORTED);
    uint8_t ready[6] = {0x00};
    if (s.from(a, ready, 6, nullptr, 0).iReturnCode && fixedSense(s.sense) &&
        senseKey(s.sense) == 2 && s.sense[12] == 4 && p.StartStopDevice(a, 1).iReturnCode)
        return code(STOR_NOT_FOUND);
    uint8_t pages[256] = {};
    uint8_t head[10] = {0x4D, 0, 0x40, 0, 0, 0, 0, 0, 4, 0};
    if (s.from(a, head, 10, pages, 4).iReturnCode)
        return code(STOR_NOT_SUPPORTED);
    uint32_t listed = (uint32_t)pages[2] << 8 | pages[3];
    // The header and the list, rounded up to an even count: rounding down would leave the
    // last page of an odd-length list unread.
    uint8_t n = (uint8_t)(listed % 2 ? listed + 5 : listed + 4);
    uint8_t all[10] = {0x4D, 0, 0x40, 0, 0, 0, 0, 0, n, 0};
    StorageReturn r = s.from(a, all, 10, pages, n);
    if (r.iReturnCode)
        return code(STOR_NOT_SUPPORTED);
    uint32_t end = std::min<uint32_t>({3 + listed, n ? n - 1u : 0u, 67});
    for (uint32_t i = 4; i <= end; i++) {
        if (pages[i] == 0x10) {
            r.iunSignedReturnValue = 3;
            return r;
        }
    }
    return code(STOR_NOT_SUPPORTED);
}

}  // namespace

StorageReturn RaidProvider::DriveSelfTest(A a, uint16_t operation, uint16_t kind,
                                          uint16_t foreground) {
    if (a.iPhysDevID > 15)
        return code(STOR_INVALID);
    uint8_t testCode;
    switch (operation) {
    case 0:
        switch (kind) {
        case 0: testCode = 0x04; break;
        case 1: testCode = foreground ? 0xA0 : 0x20; break;
        case 2: testCode = foreground ? 0xC0 : 0x40; break;
        default: return code(STOR_INVALID);
        }
        break;
    case 1:
        if (foreground)
            return code(STOR_NOT_SUPPORTED);
        testCode = 0x80;
        break;
    case 2: return code(STOR_NOT_SUPPORTED);
    case 3: return selfTestSupport(*this, a);
    default: return code(STOR_INVALID);
    }
    uint8_t cdb[6] = {0x1D, testCode};
    Scsi s;
    if (s.from(a, cdb, 6, nullptr, 0, 64).iReturnCode == 0)
        return code(0);
    if (senseKey(s.sense) != 2)
        return code(STOR_NOT_FOUND);
    if (s.sense[12] == 4 && s.sense[13] == 9)   // a self-test is running
        return code(0);
    GetDeviceBlock(a, nullptr);
    if (StartStopDevice(a, 1).iReturnCode)
        return code(STOR_NOT_FOUND);
    return code(s.from(a, cdb, 6, nullptr, 0, 64).iReturnCode ? STOR_NOT_FOUND : 0);
}

StorageReturn RaidProvider::CheckDriveSelfTestProgress(A a, uint16_t* percent) {
    if (a.iPhysDevID >= kTargets || !percent)
        return code(STOR_INVALID);
    *percent = 0;
    Buffer<> reply = zeroed(256);
    if (!reply)
        return code(STOR_NO_PROVIDER);
    uint8_t cdb[6] = {0x03, 0, 0, 0, 18, 0};
    Scsi s;
    StorageReturn r = s.from(a, cdb, 6, reply.get(), 18);
    if (r.iReturnCode)
        return r;
    const uint8_t* b = reply.get();
    uint8_t key = b[2] & 0x0F;
    if ((key != 0 && key != 2) || !(b[15] & 0x80))
        *percent = 100;
    else
        *percent = (uint16_t)((b[16] * 256u + b[17]) * 100u / 65536u);
    return r;
}

StorageReturn RaidProvider::GetDriveSelfTestLog(A a, void* buffer, uint16_t* result,
                                                uint32_t length) {
    if (a.iPhysDevID >= kTargets)
        return code(STOR_INVALID);
    constexpr uint32_t kLogBytes = 404;
    Buffer<> log = zeroed(kLogBytes);
    if (!log)
        return code(STOR_NO_PROVIDER);
    uint8_t cdb[10] = {0x4D, 0, 0x50, 0, 0, 0, 0, kLogBytes >> 8, kLogBytes & 0xFF, 0};
    Scsi s;
    StorageReturn r = s.from(a, cdb, 10, log.get(), kLogBytes);
    if (r.iReturnCode == 0) {
        if (buffer)
            std::memcpy(buffer, log.get(), std::min(length, kLogBytes));
        if (result)
            *result = log.get()[8] & 0x0F;
    } else if (buffer) {
        std::memset(buffer, 0, length);
    }
    return r;
}

// ---------------------------------------------------------------------------------------
// Device configuration and states.

StorageReturn RaidProvider::ClearDeviceRaidConfig(A a) {
    CORVATH_CONFIG(r, a, cfg);
    if (badDevice(a))
        return code(STOR_INVALID);
    // The adapter keeps its configuration on each device behind the blocks it reports.
    uint32_t size = cfg->oDevState[a.iChannelID][a.iPhysDevID].iBlockCount;
    uint8_t zeros[512] = {};
    for (uint32_t i = 0; i < 15; i++) {
        uint32_t block = size + 255 + i;
        uint8_t cdb[10] = {0x2A, 0, (uint8_t)(block >> 24), (uint8_t)(block >> 16),
                           (uint8_t)(block >> 8), (uint8_t)block, 0, 0, 1, 0};
        Scsi s;
        r = s.to(a, cdb, 10, zeros, sizeof zeros, kSenseBytes, 10);
        if (r.iReturnCode)
            return r;
    }
    return code(0);
}

namespace {

bool changeAllowed(uint8_t from, uint8_t to) {
    auto in = [from](std::initializer_list<uint8_t> states) {
        return std::find(states.begin(), states.end(), from) != states.end();
    };
    switch (to) {
    case 0: return in({1, 4, 0x81});
    case 1: return in({0, 1, 0x81});
    case 4: return in({5, 0x85});
    case 5:
    case 0x85: return in({1, 4, 5, 0x81, 0x85});
    case 8: return in({0x89, 0x8B});
    case 0x81: return in({0, 1, 0x81, 0x85});
    case 0x89: return in({8, 0x89, 0x8B});
    case 0x8B: return in({8, 0x8B});
    default: return false;
    }
}

}  // namespace

StorageReturn RaidProvider::SetPhysDevState(A a, uint8_t state) {
    if (badDevice(a))
        return code(STOR_INVALID);
    uint8_t current = 0;
    if (GetPhysDevState(a, &current).iReturnCode)
        return code(STOR_NOT_FOUND);
    if (!changeAllowed(current, state))
        return code(STOR_INVALID);
    AdapterConfig* cfg;
    uint16_t ordinal;
    if (adapterLookup(a, &cfg, &ordinal).iReturnCode)
        return code(STOR_NOT_FOUND);
    uint8_t cmd[16] = {0x10, 0, (uint8_t)a.iChannelID, (uint8_t)a.iPhysDevID};
    cmd[14] = state;
    StorageReturn r = send(ordinal, cmd, cfg, kConfigBytes);
    if (r.iReturnCode == 0) {
        cfg->oDevState[a.iChannelID][a.iPhysDevID].bState = state;
        refresh(a);
    }
    return r;
}

StorageReturn RaidProvider::AdapterDeviceScan(A a, uint16_t* count) {
    if (!count)
        return code(STOR_INVALID);
    *count = 0;
    if (a.iAdapterID >= kMaxAdapters)
        return code(STOR_INVALID);
    for (uint16_t c = 0; c < kChannels; c++) {
        for (uint16_t t = 0; t < kTargets; t++) {
            A at = a;
            at.iChannelID = c;
            at.iPhysDevID = t;
            uint8_t state = 0;
            if (GetPhysDevState(at, &state).iReturnCode)
                return code(STOR_NOT_FOUND);
            if (state == 0 && SetPhysDevState(at, 0x81).iReturnCode == 0)
                (*count)++;
        }
    }
    return code(0);
}

}  // namespace corvath
