// A simulated RAID adapter driver: the device "QZTRAID$" with up to 20 adapters behind it,
// each keeping its RAID configuration, devices, logical drives, data blocks, pages and
// background tasks. It checks what it is asked as an adapter would, refuses what an
// adapter refuses, logs every request block, and can be told to answer busy, fail or
// complete with a given status.
//
// Driver ordinals are the present adapters in the order they were added; a request to an
// ordinal without an adapter answers driver status bit 0 (no adapter).
#pragma once

#include "orx.h"
#include "storage/records.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace raidsim {

constexpr const char* kDeviceName = "QZTRAID$";
constexpr const char* kMutexName = "\\sem32\\QZTRAID";

// Device states in the configuration's device records.
enum : uint8_t {
    DEV_NONE = 0x00,
    DEV_DEFUNCT = 0x08,
    DEV_READY = 0x81,
    DEV_HOT_SPARE = 0x85,
    DEV_ONLINE = 0x89,
    DEV_REBUILDING = 0x8B,
};

// Completion words the adapter answers (bits 8-11 class, 0-7 basic status).
enum : uint16_t {
    CMP_OK = 0x0000,
    CMP_BAD_COMMAND = 0x0201,
    CMP_BAD_PARAMETER = 0x0202,
    CMP_BAD_STATE = 0x0203,
    CMP_NO_SPACE = 0x0204,
    CMP_NO_PASS_THROUGH = 0x0555,
    CMP_NO_DEVICE = 0x0FF0,                // pass-through: nothing answers at the address
    CMP_PASS_THROUGH_ACCEPTED = 0x0FF2,
    CMP_CHECK_CONDITION = 0x0FFF,          // pass-through: the device returned sense data
};

// Peripheral device types.
enum : uint8_t { TYPE_DISK = 0, TYPE_PROCESSOR = 3, TYPE_ENCLOSURE = 13 };

// A SCSI device behind an adapter and what it answers to the commands passed through:
// INQUIRY, TEST UNIT READY, REQUEST SENSE, MODE SENSE/SELECT(6), START STOP UNIT, RECEIVE
// and SEND DIAGNOSTIC, WRITE(10), READ BUFFER (enclosure processors) and LOG SENSE.
struct ScsiDevice {
    bool present = false;
    uint8_t type = TYPE_DISK;
    std::array<uint8_t, 256> inquiry{};      // standard data; byte 0 the type
    std::array<uint8_t, 73> vpd{};           // vital product data page 1
    bool started = true;
    int unitAttentions = 0;                  // commands answered with power-on/reset (6/29)
    std::array<uint8_t, 18> sense{};         // sense of the last check condition
    // Mode pages by page code, each from its page-code byte (saveable bit set).
    std::map<uint8_t, std::vector<uint8_t>> modePages;
    std::vector<uint8_t> logPages = {0x00, 0x10};   // supported log pages
    // Self-tests: the background test running (its SEND DIAGNOSTIC byte 1, 0 none) and its
    // progress, and the newest log entry (byte 1 and result).
    uint8_t runningTest = 0;
    uint16_t testProgress = 0;
    uint8_t lastTest = 0, lastResult = 0;
    std::vector<uint8_t> diagnostics;        // SEND DIAGNOSTIC byte 1 of each command taken
    std::vector<uint8_t> startStops;         // START STOP UNIT byte 4 of each command taken
    std::array<uint8_t, 440> sesPage{};      // element descriptor page (enclosure services)
    bool safte = false;
    std::array<uint8_t, 64> safteConfig{};
    std::array<uint8_t, 28> safteStatus{};
    uint32_t capacity = 0;                   // blocks
    std::map<uint32_t, std::array<uint8_t, 512>> blocks;   // blocks written
    std::vector<uint8_t> storedConfig;       // the adapter configuration kept on the device
    bool pfa = false;                        // failure predicted

    // Ends the running self-test with the given result.
    void finishTest(uint8_t result);
};

// Driver status words.
enum : uint16_t { DRV_NO_ADAPTER = 0x0001, DRV_BUSY = 0x000D, DRV_FAILED = 0x000F };

// One I/O-control request as the driver received it, and its answer.
struct Request {
    uint8_t block[40];              // the request block on arrival
    std::vector<uint8_t> data;      // the data buffer on arrival (its first length bytes)
    bool mutexHeld;                 // the calling thread owned the driver mutex
    uint32_t rc;                    // the call's return code
    uint16_t completion, driverStatus;

    uint8_t command() const { return block[20]; }
    uint8_t byte(int i) const { return block[20 + i]; }
    uint16_t function() const { return (uint16_t)(block[8] | block[9] << 8); }
    uint16_t ordinal() const { return (uint16_t)(block[10] | block[11] << 8); }
    uint32_t length() const;
};

// An answer given instead of the adapter's, to the next matching requests.
struct Fault {
    int command = -1;         // command byte to match, -1 any
    int times = 1;            // matching requests it answers, -1 every one
    uint32_t ioctlRc = 0;     // non-zero: the I/O-control call fails with this code
    uint16_t driverStatus = 0;
    int completion = -1;      // a completion word, the adapter doing nothing
};

struct Task {
    uint8_t command = 0, drive = 0, phase = 0, state = 0;
};

struct Adapter {
    storage::AdapterConfig config{};
    std::array<uint8_t, 196> info{};        // command 0x05
    std::array<uint8_t, 200> battery{};     // command 0x05 with 0x65
    std::array<uint8_t, 512> features{};    // command 0x40
    std::array<std::array<uint8_t, 128>, 7> pages{};   // command 0xBC
    std::array<uint8_t, 512> slotProgress{};           // command 0x0C into 512 bytes
    bool passThrough = true;
    Task task;
    uint32_t total[storage::kMaxLogicalDrives] = {}, todo[storage::kMaxLogicalDrives] = {};
    uint8_t mergeGroup[storage::kMaxLogicalDrives] = {};
    uint8_t mergeFlag[storage::kMaxLogicalDrives] = {};
    std::vector<std::array<uint8_t, 16>> merges;      // 0x58 commands taken
    std::array<uint8_t, 16> timeStamp{};
    bool stamped = false;
    int tableRecords = storage::kMaxLogicalDrives;     // drive records command 0xC4 returns
    std::map<uint64_t, std::array<uint8_t, 512>> blocks;   // (drive << 32 | block)
    ScsiDevice scsi[storage::kChannels][storage::kTargets];
    std::map<uint8_t, std::vector<uint8_t>> eventLogs;    // by type 2-5, 7-9
    std::vector<std::array<uint8_t, 2>> erasures;          // channel, target of each erase
    std::array<uint8_t, 2308> statistics{};               // command 0xBE
    std::array<uint8_t, 768> driveFru{};                  // command 0xC5
    std::array<uint8_t, 1024> adapterFru{};               // command 0xD8
    uint32_t postValue = 0;                               // command 0x48 into 4 bytes
    int configResets = 0;                                 // command 0x48 into 32 bytes
    std::vector<std::array<uint8_t, 16>> identifies;      // commands 0xD6 taken
    uint8_t dmaStuckBits = 0;                             // set in every page 6 read back
    bool fullSense = false;   // pass-through returns all 18 sense bytes, whatever was asked

    // A disk on channel c, target t of the given size and state.
    void addDevice(int c, int t, uint32_t blocks, uint8_t state = DEV_READY);
    // A disk that is there but not configured yet (device state 0).
    void addNewDevice(int c, int t, uint32_t blocks);
    // An enclosure processor (SAF-TE) or an enclosure-services device on channel c, target t.
    ScsiDevice& addEnclosure(int c, int t, bool safte);
    storage::DevState& dev(int c, int t) { return config.oDevState[c][t]; }
    storage::VirtDrvParms& drive(int d) { return config.oVirtDrv[d]; }
    // Ends the background tasks: migrating drives become ready.
    void finishTasks();
    // The logical-drive table of command 0xC4 (selector 2): its byte count and records.
    std::vector<uint8_t> driveTable() const;
};

// A pass-through block (adapter command 0x04) carried out by the addressed device.
uint16_t passThrough(Adapter& ad, uint8_t* block, uint32_t length);

// Registers the driver with the kernel services and starts an empty machine.
void install();
// Back to an empty machine: no adapter, no fault, an empty log.
void reset();
// Adds a present adapter with the given channel count and returns it.
Adapter& addAdapter(int channels = 4);
Adapter& adapter(int ordinal);
int adapterCount();

void inject(const Fault& f);
void clearFaults();
const std::vector<Request>& log();
void clearLog();
// The commands logged since the last clearLog, in order.
std::vector<uint8_t> commands();

// A clock for the provider's sleeps and dates: sleeps are recorded and advance it.
void useVirtualClock(const OrxDateTime& start);
void useHostClock();
const std::vector<uint32_t>& sleeps();

}  // namespace raidsim
