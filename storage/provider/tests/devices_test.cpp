// Device commands through the exported procedures: the pass-through blocks the adapter
// receives (checked against the block layout byte by byte), the SCSI devices' answers,
// retries, sense data, enclosures, self-tests and device states.
#include "provider_fixture.h"

#include <map>
#include <set>

namespace corvath_test {
namespace {

void expectCode(const StorageReturn& r, int code) {
    EXPECT_EQ(r.iReturnCode, code);
    EXPECT_EQ(r.iIOCTLReturnCode, 0);
}

// A pass-through block as the adapter received it.
struct Block {
    const std::vector<uint8_t>& b;
    uint8_t address() const { return b[0]; }
    uint8_t control() const { return b[1]; }
    uint16_t transfer() const { return (uint16_t)(b[2] | b[3] << 8); }
    uint8_t cdbLength() const { return b[8]; }
    uint8_t senseLength() const { return b[9]; }
    std::vector<uint8_t> cdb(int n) const { return std::vector<uint8_t>(b.begin() + 12, b.begin() + 12 + n); }
    const uint8_t* data() const { return b.data() + 156; }
};

std::vector<Block> blocks() {
    std::vector<Block> out;
    for (const raidsim::Request* r : requestsOf(0x04)) {
        EXPECT_EQ(r->length(), 4096u);
        EXPECT_EQ(commandOf(*r), cmd16({0x04}));
        out.push_back(Block{r->data});
    }
    return out;
}

// The fixture's machine, and a second adapter that takes no pass-through blocks. Channel 2:
// a defunct disk at target 0, SAF-TE processors at 5 and 8, an enclosure-services device
// at 6. Channel 3: two disks not configured yet at targets 0 and 1.
class Devices : public Provider {
protected:
    void prepare() override {
        Provider::prepare();
        raidsim::Adapter& a = ad();
        a.addDevice(2, 0, kDeviceBlocks, raidsim::DEV_DEFUNCT);
        a.addEnclosure(2, 5, true);
        a.addEnclosure(2, 6, false);
        a.addEnclosure(2, 8, true);
        a.addNewDevice(3, 0, kDeviceBlocks);
        a.addNewDevice(3, 1, kDeviceBlocks);
        raidsim::addAdapter().passThrough = false;
    }
    raidsim::ScsiDevice& scsi(int c, int t) { return ad().scsi[c][t]; }
    // The provider's cache follows the adapter after a configuration read.
    void refreshCache() {
        std::vector<uint8_t> image(3996);
        uint32_t n;
        ASSERT_EQ(PROC(GetAdapterRaidConfig)(addr(), image.data(), 3996, &n, 0).iReturnCode, 0);
        raidsim::clearLog();
    }
    StorageReturn exec(StorageAddress a, std::vector<uint8_t> cdb, void* in, uint32_t inLength,
                       void* out, uint32_t outLength, void* sense, uint32_t senseBytes,
                       uint32_t timeout, uint32_t direction, uint32_t autoSense) {
        received = sent = senseLength = 0xDEAD;
        return PROC(ExecDeviceCmnd)(a, cdb.data(), (uint32_t)cdb.size(), &received, &sent,
                                    &senseLength, in, inLength, out, outLength, sense, senseBytes,
                                    timeout, 0, direction, autoSense);
    }
    uint32_t received = 0, sent = 0, senseLength = 0;
};

// ---------------------------------------------------------------------------------------
// Pass-through.

TEST_F(Devices, PassThroughBlockCarriesTheCommandAndReturnsTheData) {
    uint8_t inquiry[255] = {}, sense[256] = {};
    StorageReturn r = exec(addr(0, 0, 0, 1, 1), {0x12, 0, 0, 0, 255, 0}, inquiry, 255, nullptr, 0,
                           sense, 256, 60, 1, 1);
    expectCode(r, 0);
    EXPECT_EQ(r.iunSignedReturnValue, 255u);
    EXPECT_EQ(received, 255u);
    EXPECT_EQ(sent, 0xDEADu);
    EXPECT_EQ(std::memcmp(inquiry, scsi(1, 1).inquiry.data(), 255), 0);
    auto b = blocks();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].address(), 0x11);
    EXPECT_EQ(b[0].control(), 0x80 | 0x20 | 1);
    EXPECT_EQ(b[0].transfer(), 255);
    EXPECT_EQ(b[0].cdbLength(), 0x86);
    EXPECT_EQ(b[0].senseLength(), 64) << "at most 64";
    EXPECT_EQ(b[0].cdb(12), (std::vector<uint8_t>{0x12, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0}));

    // Control byte by time-out, direction and sense mode.
    struct Case {
        uint32_t timeout, direction, autoSense, senseBytes;
        bool inBuffer, outBuffer;
        uint8_t control;
    };
    const Case cases[] = {
        {10, 1, 1, 256, true, false, 0x80 | 0x10 | 1},
        {11, 1, 1, 256, true, false, 0x80 | 0x20 | 1},
        {61, 1, 1, 256, true, false, 0x80 | 0x30 | 1},
        {1200, 1, 1, 256, true, false, 0x80 | 0x30 | 1},
        {1201, 1, 1, 256, true, false, 0x80 | 0x00 | 1},
        {60, 1, 0, 256, true, false, 0x80 | 0x40 | 0x20 | 1},    // no automatic sense
        {60, 1, 1, 0, true, false, 0x80 | 0x40 | 0x20 | 1},      // no room for it
        {60, 1, 2, 256, true, false, 0x80 | 0x40 | 0x20 | 1},    // mode other than 1
        {60, 0, 1, 256, false, true, 0x80 | 0x20 | 2},
        {60, 1, 1, 256, false, true, 0x80 | 0x20 | 0},          // in named, no in buffer
        {60, 0, 1, 256, true, false, 0x80 | 0x20 | 0},
    };
    uint8_t page[18] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.timeout << " " << c.direction << " " << c.autoSense);
        raidsim::clearLog();
        // REQUEST SENSE reads; WRITE(10) of one block sends.
        bool out = c.direction == 0;
        std::vector<uint8_t> data(512, 0);
        std::vector<uint8_t> cdb = out ? std::vector<uint8_t>{0x2A, 0, 0, 0, 0, 9, 0, 0, 1, 0}
                                       : std::vector<uint8_t>{0x03, 0, 0, 0, 18, 0};
        exec(addr(0, 0, 0, 1, 1), cdb, c.inBuffer ? page : nullptr, c.inBuffer ? 18 : 0,
             c.outBuffer ? data.data() : nullptr, c.outBuffer ? 512 : 0, sense, c.senseBytes,
             c.timeout, c.direction, c.autoSense);
        auto sentBlocks = blocks();
        ASSERT_FALSE(sentBlocks.empty());
        EXPECT_EQ(sentBlocks[0].control(), c.control);
    }
    EXPECT_EQ(sent, 0xDEADu) << "the write without its data direction moved nothing";
}

TEST_F(Devices, PassThroughRefusalsSendNothing) {
    uint8_t big[4000] = {}, sense[64];
    std::vector<uint8_t> cdb13(13, 0);
    expectCode(exec(addr(), cdb13, big, 18, nullptr, 0, sense, 64, 60, 1, 1), STOR_INVALID);
    expectCode(exec(addr(), {0x12, 0, 0, 0, 255, 0}, big, 3841, nullptr, 0, sense, 64, 60, 1, 1),
               STOR_INVALID);
    expectCode(exec(addr(), {0x2A}, nullptr, 0, big, 3841, sense, 64, 60, 0, 1), STOR_INVALID);
    // The second adapter refused the pass-through probe.
    expectCode(exec(addr(1), {0x00}, nullptr, 0, nullptr, 0, sense, 64, 60, 1, 1),
               STOR_NOT_SUPPORTED);
    expectCode(exec(addr(20), {0x00}, nullptr, 0, nullptr, 0, sense, 64, 60, 1, 1),
               STOR_NOT_SUPPORTED);
    EXPECT_TRUE(raidsim::log().empty());
    // 3840 bytes is the most a block carries.
    expectCode(exec(addr(), {0x12, 0, 0, 0, 255, 0}, big, 3840, nullptr, 0, sense, 64, 60, 1, 1), 0);
    EXPECT_EQ(received, 255u);
}

TEST_F(Devices, RetriedStatusesAndCheckConditions) {
    struct Case {
        int completion;
        size_t attempts;
    };
    const Case cases[] = {{0x0FF1, 5}, {0x0FF3, 5}, {0x0FF5, 5}, {0x0FF9, 5}, {0x0FFB, 5},
                          {0x0FFC, 5}, {0x0FFF, 5}, {0x0FF0, 1}, {0x0FF4, 1}, {0x0EF1, 1}};
    uint8_t sense[256];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.completion);
        raidsim::clearLog();
        raidsim::inject(raidsim::Fault{0x04, -1, 0, 0, c.completion});
        StorageReturn r = exec(addr(), {0x00}, nullptr, 0, nullptr, 0, sense, 256, 60, 1, 1);
        raidsim::clearFaults();
        EXPECT_EQ(r.iReturnCode, STOR_ADAPTER_ERROR);
        EXPECT_EQ(r.iAPIReturnCode, c.completion);
        EXPECT_EQ(blocks().size(), c.attempts);
    }
    // Two unit attentions, then the command gets through on the third attempt.
    raidsim::clearLog();
    scsi(0, 1).unitAttentions = 2;
    expectCode(exec(addr(0, 0, 0, 0, 1), {0x00}, nullptr, 0, nullptr, 0, sense, 256, 60, 1, 1), 0);
    EXPECT_EQ(blocks().size(), 3u);
    // No device at the address: not retried.
    raidsim::clearLog();
    StorageReturn r = exec(addr(0, 0, 0, 0, 12), {0x00}, nullptr, 0, nullptr, 0, sense, 256, 60, 1, 1);
    EXPECT_EQ(r.iAPIReturnCode, raidsim::CMP_NO_DEVICE);
    EXPECT_EQ(blocks().size(), 1u);
}

TEST_F(Devices, SenseDataReachesTheCallerOnlyWhenItFits) {
    scsi(0, 1).started = false;
    uint8_t sense[256];
    std::memset(sense, 0xEE, sizeof sense);
    StorageReturn r = exec(addr(0, 0, 0, 0, 1), {0x00}, nullptr, 0, nullptr, 0, sense, 256, 60, 1, 1);
    EXPECT_EQ(r.iReturnCode, STOR_ADAPTER_ERROR);
    EXPECT_EQ(r.iAPIReturnCode, raidsim::CMP_CHECK_CONDITION);
    EXPECT_EQ(senseLength, 18u);
    EXPECT_EQ(sense[0], 0x70);
    EXPECT_EQ(sense[2], 2) << "not ready";
    EXPECT_EQ(sense[12], 4);
    EXPECT_EQ(sense[13], 2);
    EXPECT_EQ(sense[18], 0xEE);

    // The adapter returns more sense data than the caller's buffer holds: none is copied.
    ad().fullSense = true;
    std::memset(sense, 0xEE, sizeof sense);
    raidsim::clearLog();
    exec(addr(0, 0, 0, 0, 1), {0x00}, nullptr, 0, nullptr, 0, sense, 8, 60, 1, 1);
    EXPECT_EQ(blocks()[0].senseLength(), 8);
    EXPECT_EQ(senseLength, 0xDEADu);
    EXPECT_EQ(sense[0], 0xEE);
    ad().fullSense = false;

    // Without automatic sense the device keeps it for REQUEST SENSE.
    exec(addr(0, 0, 0, 0, 1), {0x00}, nullptr, 0, nullptr, 0, sense, 256, 60, 1, 0);
    EXPECT_EQ(senseLength, 0xDEADu);
    EXPECT_EQ(sense[0], 0xEE);
    uint8_t reply[18] = {};
    expectCode(exec(addr(0, 0, 0, 0, 1), {0x03, 0, 0, 0, 18, 0}, reply, 18, nullptr, 0, sense, 256,
                    60, 1, 1), 0);
    EXPECT_EQ(reply[2], 2);
    EXPECT_EQ(reply[12], 4);
}

// ---------------------------------------------------------------------------------------
// Mode pages.

TEST_F(Devices, ModePageReadChangedAndWrittenBack) {
    uint8_t page[64];
    std::memset(page, 0xEE, sizeof page);
    uint32_t got = 0;
    expectCode(PROC(ReadModePageCmnd)(addr(0, 0, 0, 0, 2), &got, page, 24, 0x08), 0);
    EXPECT_EQ(got, 24u);
    EXPECT_EQ(blocks().back().cdb(6), (std::vector<uint8_t>{0x1A, 0, 0x08, 0, 24, 0}));
    const uint8_t expect[24] = {23, 0, 0, 0, 0x88, 18, 0x04};
    EXPECT_EQ(std::memcmp(page, expect, 24), 0);
    EXPECT_EQ(page[24], 0xEE);

    // The caching page with the write cache off: the device takes it only with a zero
    // data length and the saveable bit clear, and the caller's bytes come back unchanged.
    page[6] = 0;
    std::vector<uint8_t> before(page, page + 24);
    uint32_t put = 0;
    raidsim::clearLog();
    expectCode(PROC(WriteModePageCmnd)(addr(0, 0, 0, 0, 2), &put, page, 24, 0x08), 0);
    EXPECT_EQ(put, 24u);
    EXPECT_EQ(std::vector<uint8_t>(page, page + 24), before);
    Block b = blocks().at(0);
    EXPECT_EQ(b.cdb(6), (std::vector<uint8_t>{0x15, 1, 0, 0, 24, 0}));
    EXPECT_EQ(b.control() & 3, 2);
    EXPECT_EQ(b.data()[0], 0);
    EXPECT_EQ(b.data()[4], 0x08);
    EXPECT_EQ(scsi(0, 2).modePages[0x08][2], 0) << "the device took the change";

    // A header naming another page, or a buffer the command byte cannot count.
    raidsim::clearLog();
    expectCode(PROC(WriteModePageCmnd)(addr(0, 0, 0, 0, 2), &put, page, 24, 0x0A), STOR_INVALID);
    page[3] = 30;   // block descriptors past the buffer
    expectCode(PROC(WriteModePageCmnd)(addr(0, 0, 0, 0, 2), &put, page, 24, 0x08), STOR_INVALID);
    page[3] = 0;
    expectCode(PROC(WriteModePageCmnd)(addr(0, 0, 0, 0, 2), &put, page, 256, 0x08), STOR_INVALID);
    expectCode(PROC(WriteModePageCmnd)(addr(0, 0, 0, 0, 2), &put, nullptr, 24, 0x08), STOR_INVALID);
    expectCode(PROC(ReadModePageCmnd)(addr(0, 0, 0, 0, 2), &got, nullptr, 24, 0x08), STOR_INVALID);
    EXPECT_TRUE(raidsim::log().empty());
    EXPECT_EQ(std::vector<uint8_t>(page, page + 24), before);

    std::vector<uint8_t> large(300);
    expectCode(PROC(ReadModePageCmnd)(addr(0, 0, 0, 0, 2), &got, large.data(), 300, 0x3F), 0);
    EXPECT_EQ(blocks().back().cdb(6)[4], 255);
}

// ---------------------------------------------------------------------------------------
// Device records.

TEST_F(Devices, DeviceTypeAndInformation) {
    uint16_t type = 99;
    expectCode(PROC(DeviceType)(addr(0, 0, 0, 2, 5), &type), 0);
    EXPECT_EQ(type, raidsim::TYPE_PROCESSOR);
    EXPECT_EQ(commandOf(raidsim::log().back()), cmd16({0x14, 0, 2, 5}));
    EXPECT_EQ(raidsim::log().back().length(), 36u);
    expectCode(PROC(DeviceType)(addr(0, 0, 0, 2, 16), &type), STOR_INVALID);

    // Reported states, and INQUIRY only for the states reported above 3.
    struct Case {
        uint8_t state;
        uint16_t reported;
    };
    const Case cases[] = {{0, 1}, {1, 4}, {4, 2}, {5, 9}, {8, 3}, {0x81, 5},
                          {0x85, 6}, {0x89, 7}, {0x8B, 8}, {0x42, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        ad().dev(1, 1).bState = c.state;
        refreshCache();
        storage::DeviceInfo info;
        std::memset(&info, 0xEE, sizeof info);
        StorageAddress at = addr(0, 3, 1, 1, 1);
        expectCode(PROC(DeviceInfo)(at, &info), 0);
        EXPECT_EQ(info.sDevState, c.reported);
        EXPECT_EQ(info.sDevType, 0);
        EXPECT_EQ(info.blInqDataValid, 1u);
        EXPECT_EQ(info.oDevFirmVers.b3MValid, 3);
        EXPECT_EQ(info.oDevFirmVers.iMajorVersion, 0);
        EXPECT_EQ(info.sDevSpeed, 0xEEEE) << "not written";
        EXPECT_EQ(std::memcmp(&info.oDevAddr, &at, 40), 0);
        EXPECT_EQ(info.oDevSize.lSectorCount, kDeviceBlocks);
        bool asked = c.reported > 3;
        EXPECT_EQ(blocks().size(), asked ? 1u : 0u);
        EXPECT_EQ(info.sDevWidth, 16);
        if (asked)
            EXPECT_EQ(std::memcmp(info.oDevInq, scsi(1, 1).inquiry.data(), 255), 0);
        else
            EXPECT_EQ(std::memcmp(info.oDevInq + 8, "SIMDISK\0\0", 9), 0);
    }
    // A failed INQUIRY: the record's identification text, at inquiry bytes 8-23 and 32-43.
    ad().dev(1, 1).bState = 0x81;
    std::memcpy(ad().dev(1, 1).bDeviceId, "VENDOR01PRODUCT-NAME-16REV-AND-SN", 28);
    refreshCache();
    raidsim::inject(raidsim::Fault{0x04, 1, 0, 0, 0x0201});
    storage::DeviceInfo info;
    std::memset(&info, 0, sizeof info);
    expectCode(PROC(DeviceInfo)(addr(0, 0, 0, 1, 1), &info), 0);
    EXPECT_EQ(std::memcmp(info.oDevInq + 8, "VENDOR01PRODUCT-", 16), 0);
    EXPECT_EQ(std::memcmp(info.oDevInq + 32, "NAME-16REV-A", 12), 0);
    EXPECT_EQ(info.oDevInq[24], 0);
    EXPECT_EQ(info.blInqDataValid, 1u);
    expectCode(PROC(DeviceInfo)(addr(0, 0, 0, 4, 1), &info), STOR_INVALID);
}

TEST_F(Devices, ChannelInformationCountsDevicesAndEnclosures) {
    ChannelInfoRecord rec;
    std::memset(&rec, 0xEE, sizeof rec);
    expectCode(PROC(ChannelInfo)(addr(0, 0, 0, 2), &rec), 0);
    EXPECT_EQ(rec.iChannel, 2);
    EXPECT_EQ(rec.iInitiatorId, 7);
    EXPECT_EQ(rec.iResv1, 0);
    EXPECT_EQ(rec.iTargets, 16);
    EXPECT_EQ(rec.iBusSpeed, 5) << "speed code 2";
    EXPECT_EQ(rec.iDevices, 4);
    EXPECT_EQ(rec.iDirectAccess, 1);
    EXPECT_EQ(rec.iDefunct, 1);
    EXPECT_EQ(rec.iEnclosures, 2);
    EXPECT_EQ(rec.iResv2, 0);

    // Bus speeds by code; codes 4 and 5 leave the caller's value.
    const int16_t speeds[8] = {10, 20, 5, 40, 0x1234, 0x1234, -1, 0};
    for (uint8_t code = 0; code < 8; code++) {
        ad().config.bInitId[1] = (uint8_t)(code << 5 | 7);
        refreshCache();
        rec.iBusSpeed = 0x1234;
        expectCode(PROC(ChannelInfo)(addr(0, 0, 0, 1), &rec), 0);
        EXPECT_EQ(rec.iBusSpeed, speeds[code]) << (int)code;
        EXPECT_EQ(rec.iEnclosures, 0);
    }
    expectCode(PROC(ChannelInfo)(addr(0, 0, 0, 4), &rec), STOR_INVALID);
}

// ---------------------------------------------------------------------------------------
// Enclosures.

TEST_F(Devices, SafteEnclosuresAreCountedPastAShortList) {
    uint16_t count = 0;
    StorageAddress list[2];
    std::memset(list, 0xEE, sizeof list);
    expectCode(PROC(GetSafteCount)(addr(0, 1, 0, 2), &count, list, 40), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(list[0].iPhysDevID, 5);
    EXPECT_EQ(list[0].iVirtDevID, 1);
    EXPECT_EQ(list[1].iPhysDevID, 0xEEEE);
    // Only the processor and enclosure-services devices are asked.
    for (const Block& b : blocks())
        EXPECT_TRUE(b.address() == 0x25 || b.address() == 0x26 || b.address() == 0x28);
    expectCode(PROC(GetSafteCount)(addr(0, 1, 0, 2), &count, list, 80), 0);
    EXPECT_EQ(list[1].iPhysDevID, 8);
    raidsim::inject(raidsim::Fault{0x04, 1, 0, 0, 0x0201});
    expectCode(PROC(GetSafteCount)(addr(0, 1, 0, 2), &count, nullptr, 0), STOR_ADAPTER_ERROR);
    expectCode(PROC(GetSafteCount)(addr(0, 1, 0, 4), &count, nullptr, 0), STOR_INVALID);
    EXPECT_EQ(count, 0);
}

TEST_F(Devices, SafteStatusUnpackedByTheConfiguredCounts) {
    raidsim::ScsiDevice& enc = scsi(2, 5);
    enc.safteConfig = {2, 1, 4, 0, 1};   // fans, supplies, slots, -, sensors
    for (int i = 0; i < 28; i++)
        enc.safteStatus[i] = (uint8_t)(0x10 + i);
    EnclosureConfig cfg;
    expectCode(PROC(GetSafteConfig)(addr(0, 0, 0, 2, 5), &cfg), 0);
    EXPECT_EQ(cfg.sFanCount, 2);
    EXPECT_EQ(cfg.sTempSensorCount, 1);
    EXPECT_EQ(blocks().back().cdb(10), (std::vector<uint8_t>{0x3C, 1, 0, 0, 0, 0, 0, 0, 64, 0}));

    uint8_t st[64];
    std::memset(st, 0xEE, sizeof st);
    raidsim::clearLog();
    expectCode(PROC(GetSafteStatus)(addr(0, 0, 0, 2, 5), reinterpret_cast<EnclosureStatus*>(st)), 0);
    EXPECT_EQ(blocks().back().cdb(10), (std::vector<uint8_t>{0x3C, 1, 1, 0, 0, 0, 0, 0, 28, 0}));
    // Reply bytes in order: 2 fans, 1 supply, 4 slots, door and speaker, 1 sensor, 3 flag
    // bytes; byte 27 takes reply byte 17 while fewer than 17 were used.
    const std::pair<int, int> placed[] = {{0, 0},   {1, 1},   {3, 2},   {6, 3},  {7, 4},
                                          {8, 5},   {9, 6},   {20, 7},  {21, 8}, {22, 9},
                                          {24, 10}, {25, 11}, {26, 12}, {27, 17}};
    std::vector<uint8_t> expect(64, 0xEE);
    for (auto [at, from] : placed)
        expect[at] = (uint8_t)(0x10 + from);
    EXPECT_EQ(std::vector<uint8_t>(st, st + 64), expect);

    enc.safteConfig[0] = 4;   // more fans than the record holds
    expectCode(PROC(GetSafteStatus)(addr(0, 0, 0, 2, 5), reinterpret_cast<EnclosureStatus*>(st)),
               STOR_ENCLOSURE_OVERFLOW);
    // Only processors answer READ BUFFER.
    expectCode(PROC(GetSafteConfig)(addr(0, 0, 0, 0, 1), &cfg), STOR_ADAPTER_ERROR);
}

TEST_F(Devices, EnclosureReadsOutlastAResetUnitAttention) {
    raidsim::ScsiDevice& enc = scsi(2, 5);
    enc.safteConfig = {1, 1, 1};
    EnclosureConfig cfg;
    // Five attentions use up the first command's attempts; the second command gets through.
    enc.unitAttentions = 5;
    expectCode(PROC(GetSafteConfig)(addr(0, 0, 0, 2, 5), &cfg), 0);
    EXPECT_EQ(blocks().size(), 6u);
    EXPECT_EQ(cfg.sFanCount, 1);
    // Three commands at most.
    raidsim::clearLog();
    enc.unitAttentions = 20;
    StorageReturn r = PROC(GetSafteConfig)(addr(0, 0, 0, 2, 5), &cfg);
    EXPECT_EQ(r.iReturnCode, STOR_ADAPTER_ERROR);
    EXPECT_EQ(blocks().size(), 15u);
    // Another sense is not retried beyond the pass-through's own attempts.
    raidsim::clearLog();
    enc.unitAttentions = 0;
    enc.safte = false;
    PROC(GetSafteConfig)(addr(0, 0, 0, 2, 5), &cfg);
    EXPECT_EQ(blocks().size(), 5u);

    // The element descriptor page, its length in host order.
    raidsim::ScsiDevice& ses = scsi(2, 6);
    ses.sesPage[2] = 0x01;
    ses.sesPage[3] = 0xB4;
    ses.sesPage[439] = 0x77;
    ses.unitAttentions = 5;
    ElementDescPage page;
    raidsim::clearLog();
    expectCode(PROC(GetSesElementDesc)(addr(0, 0, 0, 2, 6), &page), 0);
    EXPECT_EQ(blocks().back().cdb(6), (std::vector<uint8_t>{0x1C, 1, 7, 0x01, 0xB8, 0}));
    EXPECT_EQ(page.bPageCode, 7);
    EXPECT_EQ(page.sPageLength, 436);
    EXPECT_EQ(page.caVpdData[431], 0x77);
    ses.sesPage[0] = 2;
    expectCode(PROC(GetSesElementDesc)(addr(0, 0, 0, 2, 6), &page), STOR_NOT_FOUND);

    // Vital product data page 1.
    uint8_t vpd[80];
    std::memset(vpd, 0xEE, sizeof vpd);
    scsi(0, 3).vpd[72] = 0x5A;
    raidsim::clearLog();
    expectCode(PROC(GetSystemVPD)(addr(0, 0, 0, 0, 3), vpd), 0);
    EXPECT_EQ(blocks().back().cdb(6), (std::vector<uint8_t>{0x12, 1, 1, 0, 73, 0}));
    EXPECT_EQ(vpd[1], 1);
    EXPECT_EQ(vpd[72], 0x5A);
    EXPECT_EQ(vpd[73], 0xEE);
    expectCode(PROC(GetSystemVPD)(addr(0, 0, 0, 4, 3), vpd), STOR_INVALID);
}

// ---------------------------------------------------------------------------------------
// Self-tests.

TEST_F(Devices, SelfTestCodesByOperationKindAndForeground) {
    struct Case {
        uint16_t op, kind, fg;
        int code;        // the result
        int sent;        // SEND DIAGNOSTIC byte 1, -1 none
    };
    const Case cases[] = {{0, 0, 0, 0, 0x04},  {0, 1, 0, 0, 0x20},   {0, 1, 1, 0, 0xA0},
                          {0, 2, 0, 0, 0x40},  {0, 2, 1, 0, 0xC0},   {0, 3, 0, STOR_INVALID, -1},
                          {1, 0, 0, 0, 0x80},  {1, 0, 1, STOR_NOT_SUPPORTED, -1},
                          {2, 0, 0, STOR_NOT_SUPPORTED, -1}, {4, 0, 0, STOR_INVALID, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.op << "/" << c.kind << "/" << c.fg);
        raidsim::clearLog();
        raidsim::ScsiDevice& d = scsi(0, 1);
        d.diagnostics.clear();
        d.finishTest(0);
        expectCode(PROC(DriveSelfTest)(addr(0, 0, 0, 0, 1), c.op, c.kind, c.fg), c.code);
        if (c.sent < 0) {
            EXPECT_TRUE(raidsim::log().empty());
            continue;
        }
        EXPECT_EQ(d.diagnostics, std::vector<uint8_t>{(uint8_t)c.sent});
        Block b = blocks().at(0);
        EXPECT_EQ(b.cdb(6), (std::vector<uint8_t>{0x1D, (uint8_t)c.sent, 0, 0, 0, 0}));
        EXPECT_EQ(b.senseLength(), 64);
        EXPECT_EQ(b.control() & 3, 0);
    }
    expectCode(PROC(DriveSelfTest)(addr(0, 0, 0, 0, 16), 0, 0, 0), STOR_INVALID);

    // A background test already running: the new one is taken as started.
    raidsim::ScsiDevice& d = scsi(0, 1);
    d.diagnostics.clear();
    expectCode(PROC(DriveSelfTest)(addr(0, 0, 0, 0, 1), 0, 1, 0), 0);
    expectCode(PROC(DriveSelfTest)(addr(0, 0, 0, 0, 1), 0, 2, 0), 0);
    EXPECT_EQ(d.runningTest, 0x20);
    d.finishTest(0);

    // A stopped device is started, then asked again.
    d.started = false;
    d.diagnostics.clear();
    raidsim::clearLog();
    expectCode(PROC(DriveSelfTest)(addr(0, 0, 0, 0, 1), 0, 2, 1), 0);
    EXPECT_EQ(d.startStops, std::vector<uint8_t>{1});
    EXPECT_EQ(d.diagnostics, std::vector<uint8_t>{0xC0});
    EXPECT_EQ(requestsOf(0x14).size(), 1u) << "the device block is read first";
    std::vector<uint8_t> order;
    for (const Block& b : blocks())
        order.push_back(b.cdb(1)[0]);
    EXPECT_EQ(order, (std::vector<uint8_t>{0x1D, 0x1D, 0x1D, 0x1D, 0x1D, 0x1B, 0x00, 0x1D}));
}

TEST_F(Devices, SelfTestSupportFromTheLogPages) {
    struct Case {
        std::vector<uint8_t> pages;
        uint8_t version;
        int code;
        uint8_t secondLength;
    };
    const Case cases[] = {
        {{0x00, 0x10}, 3, 0, 6},               // two pages listed: 2 + 4
        {{0x00, 0x0D, 0x10}, 3, 0, 8},         // three: 3 + 5, the last page read too
        {{0x00, 0x0D, 0x2F, 0x30, 0x10}, 3, 0, 10},
        {{0x00, 0x0D}, 3, STOR_NOT_SUPPORTED, 6},
        {{0x00, 0x10}, 2, STOR_NOT_SUPPORTED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages.size());
        raidsim::ScsiDevice& d = scsi(0, 1);
        d.logPages = c.pages;
        d.inquiry[2] = c.version;
        raidsim::clearLog();
        StorageReturn r = PROC(DriveSelfTest)(addr(0, 0, 0, 0, 1), 3, 0, 0);
        EXPECT_EQ(r.iReturnCode, c.code);
        EXPECT_EQ(r.iunSignedReturnValue, c.code == 0 ? 3u : 0u);
        std::vector<std::vector<uint8_t>> logSense;
        for (const Block& b : blocks())
            if (b.cdb(1)[0] == 0x4D)
                logSense.push_back(b.cdb(10));
        if (!c.secondLength) {
            EXPECT_TRUE(logSense.empty());
            continue;
        }
        ASSERT_EQ(logSense.size(), 2u);
        EXPECT_EQ(logSense[0], (std::vector<uint8_t>{0x4D, 0, 0x40, 0, 0, 0, 0, 0, 4, 0}));
        EXPECT_EQ(logSense[1], (std::vector<uint8_t>{0x4D, 0, 0x40, 0, 0, 0, 0, 0, c.secondLength, 0}));
    }
}

TEST_F(Devices, SelfTestProgressAndLog) {
    raidsim::ScsiDevice& d = scsi(0, 1);
    uint16_t percent = 99;
    expectCode(PROC(CheckDriveSelfTestProgress)(addr(0, 0, 0, 0, 1), &percent), 0);
    EXPECT_EQ(percent, 100) << "no test running";
    EXPECT_EQ(blocks().back().cdb(6), (std::vector<uint8_t>{0x03, 0, 0, 0, 18, 0}));
    expectCode(PROC(DriveSelfTest)(addr(0, 0, 0, 0, 1), 0, 2, 0), 0);
    d.testProgress = 0x8000;
    expectCode(PROC(CheckDriveSelfTestProgress)(addr(0, 0, 0, 0, 1), &percent), 0);
    EXPECT_EQ(percent, 50);
    d.testProgress = 0xFFFF;
    expectCode(PROC(CheckDriveSelfTestProgress)(addr(0, 0, 0, 0, 1), &percent), 0);
    EXPECT_EQ(percent, 99) << "truncated";

    uint8_t log[500];
    std::memset(log, 0xEE, sizeof log);
    uint16_t result = 99;
    raidsim::clearLog();
    expectCode(PROC(GetDriveSelfTestLog)(addr(0, 0, 0, 0, 1), log, &result, 100), 0);
    EXPECT_EQ(blocks().back().cdb(10), (std::vector<uint8_t>{0x4D, 0, 0x50, 0, 0, 0, 0, 0x01, 0x94, 0}));
    EXPECT_EQ(result, 0x0F) << "in progress";
    EXPECT_EQ(log[0], 0x10);
    EXPECT_EQ(log[8], 0x4F);
    EXPECT_EQ(log[100], 0xEE);
    d.finishTest(1);
    expectCode(PROC(GetDriveSelfTestLog)(addr(0, 0, 0, 0, 1), log, &result, 500), 0);
    EXPECT_EQ(result, 1) << "aborted";
    EXPECT_EQ(log[404], 0xEE);
    std::memset(log, 0xEE, sizeof log);
    raidsim::inject(raidsim::Fault{0x04, 1, 0, 0, 0x0201});
    expectCode(PROC(GetDriveSelfTestLog)(addr(0, 0, 0, 0, 1), log, &result, 300), STOR_ADAPTER_ERROR);
    EXPECT_EQ(log[0], 0);
    EXPECT_EQ(log[299], 0);
    EXPECT_EQ(log[300], 0xEE);
    expectCode(PROC(CheckDriveSelfTestProgress)(addr(0, 0, 0, 0, 16), &percent), STOR_INVALID);
}

// ---------------------------------------------------------------------------------------
// Device configuration and states.

TEST_F(Devices, ClearingADevicesConfigurationWritesItsFifteenBlocks) {
    raidsim::ScsiDevice& d = scsi(0, 2);
    std::array<uint8_t, 512> junk;
    junk.fill(0xA5);
    for (uint32_t b = kDeviceBlocks + 250; b < kDeviceBlocks + 275; b++)
        d.blocks[b] = junk;
    expectCode(PROC(ClearDeviceRaidConfig)(addr(0, 0, 0, 0, 2)), 0);
    auto b = blocks();
    ASSERT_EQ(b.size(), 15u);
    for (uint32_t i = 0; i < 15; i++) {
        uint32_t block = kDeviceBlocks + 255 + i;
        EXPECT_EQ(b[i].cdb(10), (std::vector<uint8_t>{0x2A, 0, (uint8_t)(block >> 24), (uint8_t)(block >> 16),
                                                      (uint8_t)(block >> 8), (uint8_t)block, 0, 0, 1, 0}));
        EXPECT_EQ(b[i].control(), 0x80 | 0x10 | 2);
        EXPECT_EQ(b[i].transfer(), 512);
    }
    for (uint32_t blk = kDeviceBlocks + 250; blk < kDeviceBlocks + 275; blk++) {
        bool cleared = blk >= kDeviceBlocks + 255 && blk < kDeviceBlocks + 270;
        EXPECT_EQ(d.blocks[blk][0], cleared ? 0 : 0xA5) << blk;
    }
    // The first failure ends it.
    raidsim::clearLog();
    raidsim::inject(raidsim::Fault{0x04, 3, 0, 0, 0x0FF2});
    raidsim::inject(raidsim::Fault{0x04, 1, 0, 0, 0x0201});
    expectCode(PROC(ClearDeviceRaidConfig)(addr(0, 0, 0, 0, 2)), STOR_ADAPTER_ERROR);
    EXPECT_EQ(blocks().size(), 4u);
    expectCode(PROC(ClearDeviceRaidConfig)(addr(0, 0, 0, 0, 16)), STOR_INVALID);
}

TEST_F(Devices, DeviceStateChangesFollowTheTransitionTable) {
    const uint8_t states[] = {0, 1, 4, 5, 8, 0x81, 0x85, 0x89, 0x8B};
    // The allowed current states for each new state.
    const std::map<uint8_t, std::set<uint8_t>> allowed = {
        {0, {1, 4, 0x81}},       {1, {0, 1, 0x81}},          {4, {5, 0x85}},
        {5, {1, 4, 5, 0x81, 0x85}}, {0x85, {1, 4, 5, 0x81, 0x85}}, {8, {0x89, 0x8B}},
        {0x81, {0, 1, 0x81, 0x85}}, {0x89, {8, 0x89, 0x8B}},  {0x8B, {8, 0x8B}},
    };
    for (uint8_t from : states) {
        for (uint8_t to : states) {
            SCOPED_TRACE(testing::Message() << std::hex << (int)from << " -> " << (int)to);
            ad().dev(1, 1).bState = from;
            refreshCache();
            StorageReturn r = PROC(SetPhysDevState)(addr(0, 0, 0, 1, 1), to);
            bool ok = allowed.at(to).count(from) > 0;
            EXPECT_EQ(r.iReturnCode, ok ? 0 : STOR_INVALID);
            auto sets = requestsOf(0x10);
            ASSERT_EQ(sets.size(), ok ? 1u : 0u);
            if (ok) {
                EXPECT_EQ(commandOf(*sets[0]), cmd16({0x10, 0, 1, 1}, {{14, to}}));
                EXPECT_EQ(sets[0]->length(), 3996u);
                EXPECT_EQ(ad().dev(1, 1).bState, to);
                EXPECT_EQ(raidsim::commands().back(), 0x38);
            }
        }
    }
    expectCode(PROC(SetPhysDevState)(addr(0, 0, 0, 4, 1), 1), STOR_INVALID);
    expectCode(PROC(SetPhysDevState)(addr(3, 0, 0, 1, 1), 1), STOR_NOT_FOUND);
}

TEST_F(Devices, ScanMakesTheNewDevicesReady) {
    uint16_t count = 99;
    expectCode(PROC(AdapterDeviceScan)(addr(), &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ad().dev(3, 0).bState, raidsim::DEV_READY);
    EXPECT_EQ(ad().dev(3, 1).bState, raidsim::DEV_READY);
    // Every target in state 0 was asked, none in another state.
    for (const raidsim::Request* r : requestsOf(0x10)) {
        EXPECT_EQ(r->byte(14), 0x81);
        EXPECT_NE(r->byte(2) * 16 + r->byte(3), 0x01) << "channel 0 target 1 is a ready disk";
    }
    count = 99;
    expectCode(PROC(AdapterDeviceScan)(addr(), &count), 0);
    EXPECT_EQ(count, 0);
    expectCode(PROC(AdapterDeviceScan)(addr(20), &count), STOR_INVALID);
    expectCode(PROC(AdapterDeviceScan)(addr(3), &count), STOR_NOT_FOUND);
}

}  // namespace
}  // namespace corvath_test
