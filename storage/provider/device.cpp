// The device layer: driver open, adapter discovery, the cached configurations and the
// request gateway, every request sent under the system-wide driver mutex.
#include "device.h"

#include "orx.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace corvath {

namespace {

constexpr const char* kMutexName = "\\sem32\\QZTRAID";
constexpr uint32_t kIOCtlCategory = 0x82;
constexpr uint32_t kProbeBytes = 156;

alignas(DeviceContext) unsigned char contextStorage[sizeof(DeviceContext)];
DeviceContext* context = nullptr;
OrxHMtx driverMutex = 0;

void resetStatus(AdapterStatusWords& s) { s = AdapterStatusWords{{1, 0, 1, 0, 0, 0}}; }

// Takes the driver mutex. A holder that died while holding it leaves it to us.
OrxRc takeMutex() {
    OrxRc rc = OrxRequestMutexSem(driverMutex, ORX_SEM_INDEFINITE_WAIT);
    return rc == ORX_ERROR_SEM_OWNER_DIED ? (OrxRc)ORX_NO_ERROR : rc;
}

// The pass-through probe: an INQUIRY the adapter either takes or refuses.
void probePassThrough(uint16_t adapter, uint16_t ordinal) {
    auto* probe = static_cast<uint8_t*>(std::calloc(1, kProbeBytes));
    if (!probe)
        return;
    probe[1] = 0xE0;
    probe[8] = 0x86;
    probe[12] = 0x12;   // INQUIRY, bytes 13-17 zero
    uint8_t cmd[16] = {0x04};
    StorageReturn r = QueryDevice(kFunctionAdapter, ordinal, cmd, probe, kProbeBytes, 2);
    uint32_t completion = (uint32_t)r.iAPIReturnCode & 0xFFFF;
    bool refused = ((completion >> 8) & 0xF) == 5 && (completion & 0xFF) == 0x55;
    context->passThrough[adapter] = refused ? 0 : 1;
    std::free(probe);
}

}  // namespace

DeviceContext& device() { return *context; }

int32_t mapAdapterStatus(uint32_t value) {
    uint32_t v = value & 0xFFF;
    if (v == 0 || (v >= 0x103 && v <= 0x10E))
        return 0;
    switch (v) {
    case 0x300: return storage::STOR_NOT_FOUND;
    case 0x900: return storage::STOR_INVALID;
    case 0xA00: return storage::STOR_NO_PROVIDER;
    case 0xC6F: return storage::STOR_REQUEST_FAILED;
    case 0xE00: return storage::STOR_BUSY;
    default: return -10000;
    }
}

bool completedWithoutError(uint32_t value) {
    return (value & 0xFFFF0FFFu) == 0 || ((value >> 8) & 0xF) == 1;
}

StorageReturn QueryDevice(uint16_t function, uint16_t ordinal, const uint8_t* command,
                          void* data, uint32_t length, uint16_t retries) {
    StorageReturn result(storage::STOR_INVALID);
    if (!command)
        return result;
    int limit = retries < kMinRetries ? kMinRetries : retries;
    RequestBlock block{};
    block.dataLength = length;
    block.completion = 0x0F00;
    block.function = function;
    block.ordinal = ordinal;
    block.constant45 = 45;
    std::memcpy(block.command, command, sizeof block.command);
    block.dataAddress = (uint32_t)(uintptr_t)data;
    uint32_t handle = driverHandle(ordinal);
    if (!handle)
        return code(storage::STOR_NO_PROVIDER);

    for (int i = 0;;) {
        OrxRc rc = takeMutex();
        if (rc == ORX_NO_ERROR) {
            block.driverStatus = 0;
            uint32_t parmLen = 4, dataLen = 4;
            rc = OrxDevIOCtl(handle, kIOCtlCategory, 0, &block, 1, &parmLen, &block, 1, &dataLen);
            OrxReleaseMutexSem(driverMutex);
        }
        if (rc != ORX_NO_ERROR)
            return StorageReturn(storage::STOR_REQUEST_FAILED, 0, (int32_t)rc, 0, 0, 0);
        uint32_t value = ((uint32_t)block.driverStatus << 16) | block.completion;
        result = StorageReturn(0, (int32_t)value, 0, i, 0, 0);
        if (block.driverStatus == DRIVER_FAILED)
            return code(storage::STOR_REQUEST_FAILED);
        if (block.driverStatus == DRIVER_BUSY) {
            OrxSleep(kBusySleepMs);
            if (++i < limit)
                continue;
            result.iReturnCode = storage::STOR_BUSY;
            return result;
        }
        bool passThroughAccepted = command[0] == 0x04 && ((block.completion >> 8) & 0xF) == 0xF &&
                                   (block.completion & 0xFF) == 0xF2;
        if (!completedWithoutError(value) && !passThroughAccepted)
            result.iReturnCode = storage::STOR_ADAPTER_ERROR;
        return result;
    }
}

StorageReturn DiscoverAdapters() {
    DeviceContext& c = *context;
    if (c.adaptersFound)
        return code(0);
    if (c.driver) {
        OrxClose(c.driver);
        c.driver = 0;
    }
    for (int k = 0; k < storage::kMaxAdapters; k++) {
        c.config[k] = nullptr;
        c.ordinalOf[k] = kNone;
        c.adapterOf[k] = kNone;
        resetStatus(c.status[k]);
    }
    OrxHFile h = 0;
    uint32_t action = 0;
    if (OrxOpen(c.deviceName, &h, &action, 0, 0, ORX_OPEN_ACTION_OPEN_IF_EXISTS,
                ORX_OPEN_SHARE_DENYNONE, nullptr) != ORX_NO_ERROR) {
        c.driver = 0;
        c.state = (int32_t)kStateNoDriver;
        c.initialising = 0;
        return code(storage::STOR_NO_PROVIDER);
    }
    c.driver = h;
    // The enumeration addresses every adapter number as an ordinal: hand the handle out
    // for all of them also when discovery runs again after construction.
    c.initialising = 1;
    std::memset(c.passThrough, 0, sizeof c.passThrough);
    for (uint16_t k = 0; k < storage::kMaxAdapters; k++) {
        c.config[k] = &c.configBuffer[k];
        std::memset(c.config[k], 0, kConfigBytes);
        uint8_t cmd[16] = {0x38};
        StorageReturn r = QueryDevice(kFunctionAdapter, k, cmd, c.config[k], kConfigBytes, 100);
        c.status[k].word[4] = r.iAPIReturnCode;
        if (r.iReturnCode == 0) {
            c.status[k].word[0] = 0;
            uint16_t ordinal = c.adapterCount;
            c.ordinalOf[k] = ordinal;
            c.adapterOf[ordinal] = k;
            probePassThrough(k, ordinal);
            c.adapterCount++;
            c.adaptersFound++;
        } else if ((uint32_t)r.iAPIReturnCode & 0x10000) {
            c.config[k] = nullptr;
            c.status[k].word[0] = 1;
        } else {
            c.status[k].word[0] = mapAdapterStatus((uint32_t)r.iAPIReturnCode);
        }
    }
    c.initialising = 0;
    return code(0);
}

StorageReturn ReadAdapterConfig(uint16_t adapter, void* out) {
    DeviceContext& c = *context;
    if (adapter >= storage::kMaxAdapters)
        return code(storage::STOR_INVALID);
    if (!c.config[adapter]) {
        c.config[adapter] = &c.configBuffer[adapter];
        std::memset(c.config[adapter], 0, kConfigBytes);
    }
    uint8_t cmd[16] = {0x38};
    StorageReturn r = QueryDevice(kFunctionAdapter, c.ordinalOf[adapter], cmd, c.config[adapter],
                                  kConfigBytes, 0);
    AdapterStatusWords& s = c.status[adapter];
    s.word[4] = r.iAPIReturnCode;
    if (r.iReturnCode != 0) {
        if (s.word[0] != storage::STOR_ADAPTER_ERROR)
            s.word[0] = mapAdapterStatus((uint32_t)r.iAPIReturnCode);
        if ((uint32_t)r.iAPIReturnCode & 0x10000) {
            c.config[adapter] = nullptr;
            s.word[0] = 1;
        }
    } else {
        s.word[0] = mapAdapterStatus((uint32_t)r.iAPIReturnCode);
        if (out)
            std::memcpy(out, c.config[adapter], kConfigBytes);
    }
    return r;
}

StorageReturn WriteAdapterConfig(const StorageAddress& a, void* data, uint32_t length,
                                 uint16_t kind) {
    uint16_t adapter = a.iAdapterID;
    if (adapter >= storage::kMaxAdapters)
        return code(storage::STOR_INVALID);
    if ((kind == 0 || kind == 3) && length < kConfigBytes)
        return code(storage::STOR_INVALID);
    if (kind == 1 && length < 36)
        return code(storage::STOR_INVALID);
    uint8_t cmd[16] = {0x06, 0, 0, (uint8_t)kind};
    StorageReturn r = QueryDevice(kFunctionAdapter, context->ordinalOf[adapter], cmd, data,
                                  length, 0);
    if (r.iReturnCode == 0)
        ReadAdapterConfig(adapter, nullptr);
    return r;
}

StorageReturn ReadAdapterInfoPage(uint16_t ordinal, void* page128) {
    uint8_t cmd[16] = {0xBC, 0, 5, 0};
    return QueryDevice(kFunctionAdapter, ordinal, cmd, page128, 128, 0);
}

StorageReturn configOf(uint16_t adapter, storage::AdapterConfig** out) {
    *out = nullptr;
    if (adapter >= storage::kMaxAdapters)
        return code(storage::STOR_INVALID);
    *out = context->config[adapter];
    return code(*out ? 0 : storage::STOR_NOT_FOUND);
}

StorageReturn ordinalOf(uint16_t adapter, uint16_t* out) {
    if (adapter >= storage::kMaxAdapters)
        return code(storage::STOR_INVALID);
    *out = context->ordinalOf[adapter];
    return code(0);
}

StorageReturn adapterOfOrdinal(uint16_t ordinal, uint16_t* out) {
    if (ordinal >= context->adapterCount)
        return code(storage::STOR_INVALID);
    *out = context->adapterOf[ordinal];
    return code(0);
}

uint32_t driverHandle(uint16_t ordinal) {
    if (!context)
        return 0;
    return ordinal < context->adapterCount || context->initialising ? context->driver : 0;
}

StorageReturn readStatus(uint16_t adapter, AdapterStatusWords* out) {
    if (adapter >= storage::kMaxAdapters)
        return code(storage::STOR_INVALID);
    *out = context->status[adapter];
    return code(0);
}

StorageReturn writeStatus(uint16_t adapter, const AdapterStatusWords& in) {
    if (adapter >= storage::kMaxAdapters)
        return code(storage::STOR_INVALID);
    context->status[adapter] = in;
    return code(0);
}

void deviceConstruct() {
    if (context)
        return;
    context = new (contextStorage) DeviceContext();
    for (int k = 0; k < storage::kMaxAdapters; k++) {
        context->config[k] = nullptr;
        context->ordinalOf[k] = kNone;
        context->adapterOf[k] = kNone;
        resetStatus(context->status[k]);
    }
    // Create the driver mutex, or open it when another process has it. The other process
    // may close it in between: then it is created again.
    bool have = false;
    for (int attempt = 0; attempt < 50 && !have; attempt++) {
        have = OrxCreateMutexSem(kMutexName, &driverMutex, 0, 0) == ORX_NO_ERROR ||
               OrxOpenMutexSem(kMutexName, &driverMutex) == ORX_NO_ERROR;
    }
    if (!have) {
        driverMutex = 0;
        return;
    }
    if (DiscoverAdapters().iReturnCode == 0) {
        context->state = 0;
        context->ready = 1;
        context->initialising = 0;
    }
}

void deviceDestroy() {
    if (!context)
        return;
    for (auto& p : context->config)
        p = nullptr;
    if (context->driver)
        OrxClose(context->driver);
    context->driver = 0;
    if (driverMutex)
        OrxCloseMutexSem(driverMutex);
    driverMutex = 0;
    context->~DeviceContext();
    context = nullptr;
}

}  // namespace corvath
