// Records shared by the storage bridge and its provider libraries. The two are built
// apart and meet only through the provider's exported procedures, so every record here is
// a binary format: little-endian, byte-packed, offsets fixed (checked below).
#pragma once

#include <cstddef>
#include <cstdint>

namespace storage {

// Return codes of StorageReturn::iReturnCode.
enum : int32_t {
    STOR_OK = 0,
    STOR_NOT_SUPPORTED = -1,
    STOR_INVALID = -2,               // bad argument or state
    STOR_NO_PROVIDER = -3,           // no object, procedure or memory
    STOR_REQUEST_FAILED = -4,        // the driver refused the request
    STOR_ADAPTER_ERROR = -5,         // the adapter reported an error status
    STOR_BUSY = -6,                  // the adapter stayed busy through every retry
    STOR_ENCLOSURE_OVERFLOW = -8,
    STOR_NOT_FOUND = -9,             // adapter, configuration, ordinal or space not found
    STOR_WRONG_STATE = -10,          // iSignedReturnValue: REASON_STATE or REASON_LEVEL
};
enum : int32_t { STOR_REASON_STATE = -1, STOR_REASON_LEVEL = -2 };

// The result of nearly every provider procedure, returned by value through a hidden
// pointer to the caller's 28 bytes.
class StorageReturn {
public:
    StorageReturn() = default;                       // StorageReturn_clear
    StorageReturn(int32_t code, int32_t api, int32_t ioctl, int32_t retry, uint32_t u,
                  int32_t s)                         // StorageReturn_init
        : iReturnCode(code), iAPIReturnCode(api), iIOCTLReturnCode(ioctl), iRetryNumber(retry),
          iunSignedReturnValue(u), iSignedReturnValue(s) {}
    explicit StorageReturn(int32_t code) : iReturnCode(code) {}
    StorageReturn(const StorageReturn&) = default;   // StorageReturn_copy
    StorageReturn& operator=(const StorageReturn&) = default;   // StorageReturn_assign
    virtual ~StorageReturn() = default;
    virtual void set(int32_t code, int32_t api, int32_t ioctl, int32_t retry, uint32_t u,
                     int32_t s) {                    // StorageReturn_set
        iReturnCode = code;
        iAPIReturnCode = api;
        iIOCTLReturnCode = ioctl;
        iRetryNumber = retry;
        iunSignedReturnValue = u;
        iSignedReturnValue = s;
    }

    int32_t iReturnCode = 0;
    int32_t iAPIReturnCode = 0;
    int32_t iIOCTLReturnCode = 0;
    int32_t iRetryNumber = 0;
    uint32_t iunSignedReturnValue = 0;
    int32_t iSignedReturnValue = 0;
};

#pragma pack(push, 1)

struct StorageAddress {
    uint16_t iSystemID, iEnclosureID, iSubSysID, iLoopID, iAdapterID, iVirtDevID, iArrayID,
        iChannelID, iPhysDevID, iLunID, iResv1, iResv2, iResv3, iResv4;
    uint32_t lMap;
    uint8_t cDllName[8];   // one byte per character, not terminated
};

struct Version {
    int32_t iMajorVersion, iMinorVersion, iMaintVersion;
    uint8_t baTextVersion[16];   // not terminated
    uint8_t b3MValid, bTextValid;
    int16_t sResv;
};

// Maximum values: laid out like the identifiers of StorageAddress (no map).
struct MaxValues {
    uint16_t iMaxSystem, maxEnclosure, iMaxSubSys, iMaxLoop, iMaxAdapter, iMaxVirtDev,
        iMaxArray, iMaxChannel, iMaxPhysDev, iMaxLun, iMaxResv1, iMaxResv2, iMaxResv3, iMaxResv4;
};

struct AdapterType {
    uint8_t sCmndType, sResv1;
    uint16_t iResv2;
    uint8_t cScsiVendorId[8];
    uint32_t lArchitecture, lFamily, lImplementation;
};

struct DllType {
    uint8_t sCmndType, sResv1;
    uint16_t iResv2;
    uint8_t cScsiVendorId[8];
    uint8_t baDllName[8];
    uint32_t lArchitecture, lFamily, lImplementation;
};

struct AdapterInfo {
    uint16_t iAdapNum, iAdapLocTyp, iAdapLocNum, iAdapChanCount;
    uint32_t lAdapBIOSSize, lAdapFirmSize;
    Version oAdapVers, oAdapBIOSVers, oAdapFirmVers;
    AdapterType oAdapType;
    StorageAddress oAdapAddr;
};

struct RaidAdapterInfo {
    AdapterInfo info;
    uint16_t iVirtDevCount;
};

struct AdapterStatus {
    uint32_t iAdapStatus, iStatusQual, iAdapState, iStateQual, lDetectedRC, lAdapMisc;
};

struct DeviceSize {
    uint32_t lSectorCount, lSectorSize, lMultiplier;
};

// Device information: 361 bytes used; the inquiry-valid flag is written as a 32-bit word.
struct DeviceInfo {
    uint16_t sDevType, sDevWidth, sDevSpeed, sDevState, sSerialNumSize, sResv;
    uint32_t lDevParms, lDevFirmSize;
    Version oDevFirmVers;
    StorageAddress oDevAddr;
    DeviceSize oDevSize;
    uint8_t oDevInq[256];
    uint32_t blInqDataValid;
};

struct ElementDescPage {
    uint8_t bPageCode, bResv1;
    uint16_t sPageLength;
    uint32_t iGenerationCode;
    uint8_t caVpdData[432];
};

// One channel of an adapter as ChannelInfo reports it (no counterpart on the Java side).
struct ChannelInfoRecord {
    uint16_t iChannel, iInitiatorId, iResv1, iTargets;
    int16_t iBusSpeed;
    uint16_t iDevices, iDirectAccess, iDefunct, iEnclosures, iResv2;
};

struct EnclosureConfig {
    uint8_t sFanCount, sPowerSupplyCount, sDeviceSlotCount, sDoorLockPresent, sTempSensorCount,
        sAudibleAlarmPresent;
    uint8_t bReserved[57];
    uint8_t sVendorUniqueBytes;
};

struct EnclosureStatus {
    uint8_t bFanStatus[3], bPowerSupplyStatus[3], bSlotScsiId[14];
    uint8_t bDoorLockStatus, bSpeakerStatus;
    uint8_t bTempSensorStatus[2];
    uint8_t bTempOutOfRangeFlag1, bTempOutOfRangeFlag2, bVendorUniqueByteCount;
    uint8_t bVendorUniqueBytes[37];
};

// One member of a logical drive.
struct ChunkEntry {
    uint8_t bChannel, bTarget;   // for a spanned drive the target is the member drive
    uint16_t iReserved;
    uint32_t iStartSect, iNoOfSect;
};

// Logical-drive record (VirtDrvParms), as the adapter keeps it and as it is sent with the
// create, change and migrate commands.
struct VirtDrvParms {
    uint16_t sUserField;       // bits 0-4 month, 5-7 array, 8-15 day of creation
    uint8_t bState;            // 0 none, 3 ready, 5 and 20 migrating
    uint8_t bRaidCacheParam;   // bits 0-2 level, bit 3 spanned-array member, bit 7 write-back
    uint8_t bNoOfChunkUnits;   // member entries in use
    uint8_t bStripeSize;       // 4..7 for 8..64
    uint8_t bParams;           // option bits
    uint8_t bYear;             // year of creation - 1900
    uint32_t lVirtDriveSize;   // 512-byte blocks, filled by the adapter
    ChunkEntry chunk[16];
};

struct UserOpts {
    uint16_t sCfgDriveUpdateCount;
    uint8_t spinUp;        // bits 0-3 bStartupDelay, 4-7 bConcurDriveStartCount
    uint8_t flags;         // bit 1 bDataScrubDisable, 2 bHotSwapRebuild, 3 bStage, 4 bCluster,
                           // 5 bBiosCompat, 7 bAutoRearrange
    uint16_t sUserField;
    uint8_t bRebuildRate;
    uint8_t bReserved;
};

struct HardwareDesc {
    uint8_t bBoardDesc[8], bProcessor[8];
    uint8_t bNoChanType, bNoHostIntType, bCompression, bNvramType;
    uint8_t nvramSize[4];
};

struct DevState {
    uint8_t bInitiator;    // 1 on the adapter's own ID
    uint8_t bParameters, bMiscFlag;
    uint8_t bState;
    uint32_t iBlockCount;
    uint8_t bDeviceId[28];
};

constexpr int kMaxAdapters = 20;
constexpr int kMaxLogicalDrives = 8;
constexpr int kMaxArrays = 8;
constexpr int kChannels = 4;
constexpr int kTargets = 16;
constexpr int kMaxMembers = 16;

// The adapter's RAID configuration.
struct AdapterConfig {
    uint8_t bNoOfVirtDrives, bDateD, bDateM, bDateY;
    uint8_t bInitId[4];    // per channel: bits 0-4 own ID, 5-7 speed code
    uint8_t bHostId[12];
    uint8_t bTimeSign[8];
    UserOpts oUserOpts;
    HardwareDesc oHardwareDesc;
    VirtDrvParms oVirtDrv[kMaxLogicalDrives];
    DevState oDevState[kChannels][kTargets];
};

struct EventRecord {
    uint16_t eventType;
    uint32_t eventCode;
    char eventString[512];
    uint32_t eventTime;
    char fru[32];
};

struct AdapterFru {
    uint8_t bWhoAmI, bPad1[15], bPartNum[16], bEC[16], bSN[16], bManufacture[16], bCardFru[16],
        bBatteryFru[16], bPad2[80];
};

struct ExtendedBattery {
    uint8_t adapterData[196];
    uint8_t iTemperature, iAbnormalTemperature, iPercentCharged, unused;
};

struct InitiatorRecord {
    uint32_t bNumChannels, baInitiators[4], bFriendlySlotNumber, bAdapterType, bStripeSize;
};

struct FailoverRecord {
    uint32_t lClusterBit, lFailoverPair, lFailoverBackup;
    uint8_t baHostId[13];
    uint8_t baPartnerHostId[13];
};

// Logical-drive information as GetVirtDevInfo writes it.
struct VirtDevInfo {
    uint8_t state, level, members, reserved;
    uint32_t flags;
    uint32_t stripeSize;
    uint32_t size;
    StorageAddress addr;
    DeviceSize capacity;
};

#pragma pack(pop)

// Logical-drive record fields that lie inside member entries.
inline uint16_t& ldTemplateWord(VirtDrvParms& r) { return r.chunk[2].iReserved; }    // bytes 38-39
inline uint16_t& ldMigrationType(VirtDrvParms& r) { return r.chunk[3].iReserved; }   // bytes 50-51
inline uint16_t& ldMarkWord(VirtDrvParms& r) { return r.chunk[5].iReserved; }        // bytes 74-75

// Migration types kept in a logical-drive record.
enum : uint16_t {
    MIG_ARRAY_EXPANSION = 1,
    MIG_MEMBERS_ADDED = 2,
    MIG_RAID0_TO_5 = 3,
    MIG_TO_RAID0 = 4,
    MIG_RAID1_TO_5 = 5,
    MIG_RAID5_TO_5E = 6,
    MIG_5E_TO_RAID5 = 7,
};

// Offsets of the device-state record of channel c, target t in the configuration.
constexpr size_t devStateOffset(int c, int t) { return 1692 + 576 * c + 36 * t; }

// The class pointer, then the six values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(StorageReturn) == 28 && offsetof(StorageReturn, iReturnCode) == 4 &&
              offsetof(StorageReturn, iSignedReturnValue) == 24);
#pragma GCC diagnostic pop
static_assert(sizeof(StorageAddress) == 40 && offsetof(StorageAddress, lMap) == 28 &&
              offsetof(StorageAddress, cDllName) == 32 && offsetof(StorageAddress, iAdapterID) == 8);
static_assert(sizeof(Version) == 32 && offsetof(Version, b3MValid) == 28);
static_assert(sizeof(MaxValues) == 28 && offsetof(MaxValues, iMaxAdapter) == 8);
static_assert(sizeof(AdapterType) == 24 && offsetof(AdapterType, lArchitecture) == 12);
static_assert(sizeof(DllType) == 32 && offsetof(DllType, baDllName) == 12 &&
              offsetof(DllType, lImplementation) == 28);
static_assert(sizeof(AdapterInfo) == 176 && offsetof(AdapterInfo, oAdapVers) == 16 &&
              offsetof(AdapterInfo, oAdapType) == 112 && offsetof(AdapterInfo, oAdapAddr) == 136);
static_assert(sizeof(RaidAdapterInfo) == 178 && offsetof(RaidAdapterInfo, iVirtDevCount) == 176);
static_assert(offsetof(AdapterInfo, oAdapType) + offsetof(AdapterType, lImplementation) == 132);
static_assert(sizeof(AdapterStatus) == 24 && sizeof(DeviceSize) == 12);
static_assert(offsetof(DeviceInfo, oDevFirmVers) == 20 && offsetof(DeviceInfo, oDevAddr) == 52 &&
              offsetof(DeviceInfo, oDevSize) == 92 && offsetof(DeviceInfo, oDevInq) == 104 &&
              offsetof(DeviceInfo, blInqDataValid) == 360);
static_assert(offsetof(ElementDescPage, caVpdData) == 8 && sizeof(ElementDescPage) == 440);
static_assert(sizeof(ChannelInfoRecord) == 20 && offsetof(ChannelInfoRecord, iBusSpeed) == 8 &&
              offsetof(ChannelInfoRecord, iEnclosures) == 16);
static_assert(sizeof(EnclosureConfig) == 64 && offsetof(EnclosureConfig, sVendorUniqueBytes) == 63);
static_assert(offsetof(EnclosureStatus, bPowerSupplyStatus) == 3 &&
              offsetof(EnclosureStatus, bSlotScsiId) == 6 &&
              offsetof(EnclosureStatus, bDoorLockStatus) == 20 &&
              offsetof(EnclosureStatus, bTempSensorStatus) == 22 &&
              offsetof(EnclosureStatus, bTempOutOfRangeFlag1) == 24 &&
              offsetof(EnclosureStatus, bVendorUniqueBytes) == 27);
static_assert(sizeof(ChunkEntry) == 12 && sizeof(VirtDrvParms) == 204 &&
              offsetof(VirtDrvParms, lVirtDriveSize) == 8 && offsetof(VirtDrvParms, chunk) == 12);
static_assert(offsetof(VirtDrvParms, chunk[2].iReserved) == 38 &&
              offsetof(VirtDrvParms, chunk[3].iReserved) == 50 &&
              offsetof(VirtDrvParms, chunk[5].iReserved) == 74);
static_assert(sizeof(UserOpts) == 8 && sizeof(HardwareDesc) == 24 && sizeof(DevState) == 36);
static_assert(sizeof(AdapterConfig) == 3996 && offsetof(AdapterConfig, bInitId) == 4 &&
              offsetof(AdapterConfig, bHostId) == 8 && offsetof(AdapterConfig, oUserOpts) == 28 &&
              offsetof(AdapterConfig, oHardwareDesc) == 36 &&
              offsetof(AdapterConfig, oVirtDrv) == 60 && offsetof(AdapterConfig, oDevState) == 1692);
static_assert(offsetof(AdapterConfig, oUserOpts.spinUp) == 30 &&
              offsetof(AdapterConfig, oUserOpts.flags) == 31 &&
              offsetof(AdapterConfig, oUserOpts.bRebuildRate) == 34 &&
              offsetof(AdapterConfig, oHardwareDesc.bNoChanType) == 52);
static_assert(offsetof(AdapterConfig, oDevState[2][5]) == devStateOffset(2, 5) &&
              devStateOffset(2, 5) == 3024);
static_assert(offsetof(EventRecord, eventString) == 6 && offsetof(EventRecord, eventTime) == 518 &&
              offsetof(EventRecord, fru) == 522);
static_assert(sizeof(AdapterFru) == 192 && offsetof(AdapterFru, bPartNum) == 16 &&
              offsetof(AdapterFru, bPad2) == 112);
static_assert(sizeof(ExtendedBattery) == 200 && offsetof(ExtendedBattery, iTemperature) == 196);
static_assert(sizeof(InitiatorRecord) == 32);
static_assert(offsetof(FailoverRecord, baHostId) == 12 &&
              offsetof(FailoverRecord, baPartnerHostId) == 25);
static_assert(sizeof(VirtDevInfo) == 68 && offsetof(VirtDevInfo, flags) == 4 &&
              offsetof(VirtDevInfo, size) == 12 && offsetof(VirtDevInfo, addr) == 16 &&
              offsetof(VirtDevInfo, capacity) == 56);

}  // namespace storage
