// The SCSI devices behind a simulated adapter: pass-through blocks are checked as the
// adapter checks them and the command block inside is carried out by the addressed device,
// which answers good status with data or a check condition with fixed-format sense data.
#include "raidsim.h"

#include <algorithm>
#include <cstring>

namespace raidsim {

namespace {

constexpr uint32_t kDataOffset = 156, kSenseOffset = 24, kCdbOffset = 12;
constexpr uint32_t kMaxTransfer = 3840;

struct Outcome {
    bool good = true;
    uint8_t key = 0, asc = 0, ascq = 0;
    uint32_t moved = 0;   // bytes transferred
};

Outcome check(uint8_t key, uint8_t asc, uint8_t ascq = 0) { return Outcome{false, key, asc, ascq, 0}; }
Outcome invalidField() { return check(5, 0x24); }

// Data from the device: at most the allocation length and the transfer length.
Outcome reply(uint8_t* data, uint32_t room, const void* from, uint32_t bytes) {
    uint32_t n = std::min(room, bytes);
    std::memcpy(data, from, n);
    return Outcome{true, 0, 0, 0, n};
}

uint16_t be16(const uint8_t* p) { return (uint16_t)(p[0] << 8 | p[1]); }

Outcome modeSense(ScsiDevice& d, const uint8_t* cdb, uint8_t* data, uint32_t room) {
    uint8_t page = cdb[2] & 0x3F;
    std::vector<uint8_t> r = {0, 0, 0, 0};
    for (auto& [code, bytes] : d.modePages)
        if (page == 0x3F || code == page)
            r.insert(r.end(), bytes.begin(), bytes.end());
    if (r.size() == 4)
        return invalidField();
    r[0] = (uint8_t)(r.size() - 1);
    return reply(data, std::min<uint32_t>(room, cdb[4]), r.data(), (uint32_t)r.size());
}

// MODE SELECT(6): page format, a zero mode data length, one page whose saveable bit is
// clear and whose length is the device's.
Outcome modeSelect(ScsiDevice& d, const uint8_t* cdb, const uint8_t* data, uint32_t moved) {
    uint32_t n = cdb[4];
    if (!(cdb[1] & 0x10 || cdb[1] & 1) || n != moved || n < 6)
        return invalidField();
    uint32_t p = 4u + data[3];
    if (data[0] != 0 || p + 2 > n || (data[p] & 0x80))
        return check(5, 0x26);
    auto it = d.modePages.find(data[p] & 0x3F);
    if (it == d.modePages.end() || it->second.size() != data[p + 1] + 2u || p + it->second.size() > n)
        return check(5, 0x26);
    std::memcpy(it->second.data() + 1, data + p + 1, it->second.size() - 1);
    return Outcome{true, 0, 0, 0, n};
}

Outcome sendDiagnostic(ScsiDevice& d, const uint8_t* cdb) {
    uint8_t code = cdb[1];
    if (!d.started)
        return check(2, 0x04, 0x02);
    d.diagnostics.push_back(code);
    if ((code >> 5) == 4) {   // abort the background test
        if (d.runningTest)
            d.finishTest(1);
        return Outcome{};
    }
    if (d.runningTest)
        return check(2, 0x04, 0x09);
    switch (code >> 5) {
    case 1:
    case 2:
        d.runningTest = code;
        d.testProgress = 0x4000;
        d.lastTest = code;
        d.lastResult = 0x0F;
        return Outcome{};
    case 5:
    case 6:
        d.lastTest = code;
        d.lastResult = 0;
        return Outcome{};
    case 0:
        return code & 0x04 ? Outcome{} : invalidField();
    default: return invalidField();
    }
}

Outcome requestSense(ScsiDevice& d, const uint8_t* cdb, uint8_t* data, uint32_t room) {
    std::array<uint8_t, 18> s{};
    s[0] = 0x70;
    s[7] = 10;
    if (d.runningTest) {
        s[15] = 0x80;   // progress indication
        s[16] = (uint8_t)(d.testProgress >> 8);
        s[17] = (uint8_t)d.testProgress;
    } else if (d.sense[0]) {
        s = d.sense;
        d.sense = {};
    }
    return reply(data, std::min<uint32_t>(room, cdb[4]), s.data(), 18);
}

Outcome logSense(ScsiDevice& d, const uint8_t* cdb, uint8_t* data, uint32_t room) {
    uint8_t page = cdb[2] & 0x3F;
    uint32_t alloc = be16(cdb + 7);
    if ((cdb[2] >> 6) != 1 ||
        std::find(d.logPages.begin(), d.logPages.end(), page) == d.logPages.end())
        return invalidField();
    std::vector<uint8_t> r;
    if (page == 0) {
        r = {0, 0, 0, (uint8_t)d.logPages.size()};
        r.insert(r.end(), d.logPages.begin(), d.logPages.end());
    } else {
        r.assign(404, 0);
        r[0] = 0x10;
        r[2] = 400 >> 8;
        r[3] = 400 & 0xFF;
        for (int i = 0; i < 20; i++) {   // twenty 20-byte entries, the newest first
            uint8_t* e = r.data() + 4 + 20 * i;
            e[1] = (uint8_t)(i + 1);
            e[2] = 0x03;
            e[3] = 0x10;
        }
        if (d.lastTest)
            r[8] = (uint8_t)((d.lastTest & 0xE0) | d.lastResult);
    }
    return reply(data, std::min(room, alloc), r.data(), (uint32_t)r.size());
}

Outcome write10(ScsiDevice& d, const uint8_t* cdb, const uint8_t* data, uint32_t moved) {
    uint32_t lba = (uint32_t)cdb[2] << 24 | cdb[3] << 16 | cdb[4] << 8 | cdb[5];
    uint32_t count = be16(cdb + 7);
    if (moved != count * 512)
        return invalidField();
    if ((uint64_t)lba + count > d.capacity)
        return check(5, 0x21);
    for (uint32_t i = 0; i < count; i++)
        std::memcpy(d.blocks[lba + i].data(), data + 512 * i, 512);
    return Outcome{true, 0, 0, 0, moved};
}

Outcome execute(ScsiDevice& d, const uint8_t* cdb, uint8_t* data, uint32_t room, uint8_t dir) {
    uint8_t op = cdb[0];
    // Every command but INQUIRY and REQUEST SENSE reports a pending unit attention.
    if (d.unitAttentions > 0 && op != 0x12 && op != 0x03) {
        d.unitAttentions--;
        return check(6, 0x29);
    }
    bool in = dir == 1, out = dir == 2;
    switch (op) {
    case 0x00: return d.started ? Outcome{} : check(2, 0x04, 0x02);
    case 0x03: return requestSense(d, cdb, data, in ? room : 0);
    case 0x12:
        if (cdb[1] & 1)
            return cdb[2] == 1 ? reply(data, std::min<uint32_t>(in ? room : 0, cdb[4]), d.vpd.data(), 73)
                               : invalidField();
        return reply(data, std::min<uint32_t>(in ? room : 0, cdb[4]), d.inquiry.data(), 255);
    case 0x15: return out ? modeSelect(d, cdb, data, room) : invalidField();
    case 0x1A: return modeSense(d, cdb, data, in ? room : 0);
    case 0x1B:
        d.startStops.push_back(cdb[4]);
        d.started = cdb[4] & 1;
        return Outcome{};
    case 0x1C:
        if (d.type != TYPE_ENCLOSURE || !(cdb[1] & 1) || cdb[2] != 7)
            return invalidField();
        return reply(data, std::min<uint32_t>(in ? room : 0, be16(cdb + 3)), d.sesPage.data(), 440);
    case 0x1D: return sendDiagnostic(d, cdb);
    case 0x2A: return out ? write10(d, cdb, data, room) : invalidField();
    case 0x3C: {
        uint32_t alloc = (uint32_t)cdb[6] << 16 | cdb[7] << 8 | cdb[8];
        if (!d.safte || (cdb[1] & 0x1F) != 1 || cdb[2] > 1)
            return invalidField();
        if (cdb[2] == 0)
            return reply(data, std::min(in ? room : 0, alloc), d.safteConfig.data(), 64);
        return reply(data, std::min(in ? room : 0, alloc), d.safteStatus.data(), 28);
    }
    case 0x4D: return logSense(d, cdb, data, in ? room : 0);
    default: return check(5, 0x20);
    }
}

}  // namespace

void ScsiDevice::finishTest(uint8_t result) {
    runningTest = 0;
    testProgress = 0;
    lastResult = result;
}

uint16_t passThrough(Adapter& ad, uint8_t* block, uint32_t length) {
    if (!block || length < kDataOffset)
        return CMP_BAD_PARAMETER;
    if (!ad.passThrough)
        return CMP_NO_PASS_THROUGH;
    uint8_t control = block[1], dir = control & 3;
    uint16_t transfer;
    std::memcpy(&transfer, block + 2, 2);
    uint8_t cdbLength = block[8] & 0x7F;
    if (!(control & 0x80) || !(block[8] & 0x80) || cdbLength == 0 || cdbLength > 12 ||
        dir == 3 || transfer > kMaxTransfer || length < kDataOffset + transfer ||
        (dir == 0 && transfer) || block[9] > 64)
        return CMP_BAD_PARAMETER;
    int c = block[0] >> 4, t = block[0] & 0x0F;
    if (c >= storage::kChannels || !ad.scsi[c][t].present)
        return CMP_NO_DEVICE;
    ScsiDevice& d = ad.scsi[c][t];
    uint8_t cdb[12] = {};
    std::memcpy(cdb, block + kCdbOffset, cdbLength);
    Outcome o = execute(d, cdb, block + kDataOffset, dir ? transfer : 0, dir);
    if (o.good) {
        uint16_t moved = (uint16_t)o.moved;
        std::memcpy(block + 2, &moved, 2);
        block[9] = 0;
        return CMP_PASS_THROUGH_ACCEPTED;
    }
    std::array<uint8_t, 18> s{};
    s[0] = 0x70;
    s[2] = o.key;
    s[7] = 10;
    s[12] = o.asc;
    s[13] = o.ascq;
    std::memset(block + 2, 0, 2);
    if (control & 0x40) {   // no automatic sense: the device keeps it for REQUEST SENSE
        d.sense = s;
        block[9] = 0;
    } else {
        uint8_t n = ad.fullSense ? 18 : std::min<uint8_t>(block[9], 18);
        std::memcpy(block + kSenseOffset, s.data(), n);
        block[9] = n;
    }
    return CMP_CHECK_CONDITION;
}

}  // namespace raidsim
