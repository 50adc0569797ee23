// The device layer: the one path from the provider to the RAID adapter driver.
#pragma once

#include "storage/records.h"

#include <cstdint>

namespace corvath {

using storage::StorageAddress;
using storage::StorageReturn;

constexpr uint16_t kFunctionAdapter = 10;
constexpr uint16_t kFunctionFailover = 0x2301;
constexpr uint32_t kConfigBytes = sizeof(storage::AdapterConfig);   // 3996
constexpr uint32_t kStateNoDriver = 0x10000;
constexpr uint16_t kNone = 0xFFFF;
constexpr int kMinRetries = 120;
constexpr uint32_t kBusySleepMs = 500;

// The request block handed to the driver as both of its packets.
#pragma pack(push, 1)
struct RequestBlock {
    uint32_t dataLength;
    uint16_t completion;      // in 0x0F00; out bits 0-7 basic status, 8-11 class
    uint16_t driverStatus;    // out: 0x0D busy, 0x0F failed, bit 0 adapter absent
    uint16_t function;
    uint16_t ordinal;
    uint16_t constant45;
    uint16_t zero14;
    uint32_t zero16;
    uint8_t command[16];
    uint32_t dataAddress;
};
#pragma pack(pop)
static_assert(sizeof(RequestBlock) == 40 && __builtin_offsetof(RequestBlock, command) == 20 &&
              __builtin_offsetof(RequestBlock, dataAddress) == 36);

enum : uint16_t { DRIVER_BUSY = 0x0D, DRIVER_FAILED = 0x0F };

// Status record of one adapter number (six words).
struct AdapterStatusWords {
    int32_t word[6];
};

struct DeviceContext {
    int32_t initialising = 1;
    int32_t ready = 0;
    int32_t state = -1;
    uint16_t adapterCount = 0;
    uint32_t driver = 0;
    uint16_t ordinalOf[storage::kMaxAdapters];       // by adapter number
    uint16_t adapterOf[storage::kMaxAdapters];       // by ordinal
    storage::AdapterConfig configBuffer[storage::kMaxAdapters];
    storage::AdapterConfig* config[storage::kMaxAdapters];
    char deviceName[9] = "QZTRAID$";
    int32_t adaptersFound = 0;
    AdapterStatusWords status[storage::kMaxAdapters];
    uint8_t passThrough[storage::kMaxAdapters];      // the adapter takes pass-through blocks
};

// The process-wide context; constructed by the library's load hook.
DeviceContext& device();
void deviceConstruct();
void deviceDestroy();

StorageReturn QueryDevice(uint16_t function, uint16_t ordinal, const uint8_t* command,
                          void* data, uint32_t length, uint16_t retries);
StorageReturn DiscoverAdapters();
StorageReturn ReadAdapterConfig(uint16_t adapter, void* out);
StorageReturn WriteAdapterConfig(const StorageAddress& a, void* data, uint32_t length,
                                 uint16_t kind);
StorageReturn ReadAdapterInfoPage(uint16_t ordinal, void* page128);

// Accessors: code 0 and the value, or the code of the failure.
StorageReturn configOf(uint16_t adapter, storage::AdapterConfig** out);
StorageReturn ordinalOf(uint16_t adapter, uint16_t* out);
StorageReturn adapterOfOrdinal(uint16_t ordinal, uint16_t* out);
uint32_t driverHandle(uint16_t ordinal);
StorageReturn readStatus(uint16_t adapter, AdapterStatusWords* out);
StorageReturn writeStatus(uint16_t adapter, const AdapterStatusWords& in);

// Status value of a configuration read (low 12 bits) to a return code.
int32_t mapAdapterStatus(uint32_t value);
// True when an iAPIReturnCode value reports no error.
bool completedWithoutError(uint32_t value);

inline StorageReturn code(int32_t c) { return StorageReturn(c); }

}  // namespace corvath
