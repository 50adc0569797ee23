// The provider wrapper and its module.
#include "provider_dll.h"

#include "orx.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace stavrin {

namespace {

// The procedure names in the order they are looked up.
const char* const kLookupOrder[kProcedures] = {
    "ConstructorOK", "GetDLLType", "GetDLLVersion", "GetDLLIntfVersion", "GetAddressScheme",
    "GetMaxValues", "GetDeviceDriverVersion", "GetClusterDllVersion", "IsStoragePresent",
    "GetStorageIntfVersion", "ExecuteAdapterDiagnostics", "AdapterDMATest", "GetAdapterPostConfig",
    "SetAdapChanInitID", "BatteryBackupCache", "SetBiosMappingMode", "MaxSimultaneousDevSpinUp",
    "ExecuteDeviceDiagnostics", "DriveSelfTest", "CheckDriveSelfTestProgress", "GetDriveSelfTestLog",
    "FormatDevice", "SetDevXferSpeed", "SupportedAdapterCount", "SendEventToOSEventLog",
    "AdapterStatus", "AdapterInfo", "ChannelInfo", "UpdateAdapterBios", "UpdateAdapterFirmWare",
    "ExecAdapterCmnd", "ChannelDeviceCount", "AdapterDeviceCount", "DeviceType", "DeviceCapacity",
    "DeviceInfo", "UpdateDeviceFirmWare", "PFADevice", "ExecDeviceCmnd", "ReadModePageCmnd",
    "WriteModePageCmnd", "ReadDevice", "WriteDevice", "ReadPhysDisk", "WritePhysDisk",
    "MonitorAdapterStatistics", "MonitorDeviceStatistics", "GetAdapterStatistics",
    "GetDeviceStatistics", "GetSafteCount", "GetSafteConfig", "GetSafteStatus", "GetSystemVPD",
    "GetSesElementDesc", "PlayAlarm", "IsRaidPresent", "GetRaidIntfVersion", "SetRebuildPriority",
    "SetAttendanceMode", "SetReadAheadMode", "SetStripeSliceSize", "GetAdapterRaidConfig",
    "GetVirtDevLdTable", "ResetAdapterRaidConfig", "SetAdapterRaidConfig",
    "SetAdapterRaidConfigFromDevice", "SetWritePolicy", "DuplicateVirtDev", "RaidAdapterInfo",
    "GetAdapterEventLog", "EraseAdapterEventLog", "CreateArray", "DeleteArray", "GetArrayCount",
    "GetArrayVirtDevCount", "GetArrayPhysDevCount", "ArrayInfo", "HotSwapRebuild",
    "AdapterDeviceScan", "SetHostConfigId", "ClearClusterPartnerId", "SetClusterPartnerId",
    "GetClusterPartnerId", "SetSharedDeviceId", "GetSharedDeviceId", "GetSupportedFeatures",
    "GetSlotPowerState", "SetSlotPowerState", "FindHotPCISlots", "SetHotSwapState",
    "GetFailoverInfo", "BlockBadAdapter", "UnblockGoodAdapter", "ResetNewAdapter",
    "SetAdapterDefective", "GetInitiatorIDs", "TimeStampFirmware", "CheckCodeVersions",
    "GetAdapterFruData", "GetExtendedBatteryData", "GetVirtDevCount", "GetFirstVirtDev",
    "GetLastVirtDev", "CreateVirtDev", "CreateVirtDevHld", "DeleteVirtDev", "DeleteVirtDevOption",
    "SynchronizeVirtDev", "CheckSynchronizeVirtDevProgress", "InitializeVirtDev",
    "CheckInitializeVirtDevProgress", "MigrateVirtDev", "CheckMigrateVirtDevProgress",
    "IncreaseArraySize", "ModifyArrayRaidLevel", "IncreaseVirtDevSizes", "ModifyVirtDevRaidLevel",
    "RestartMigration", "FailActiveToPassive", "GetVirtDevSize", "GetVirtDevInfo", "UnBlockVirtDev",
    "MergeVirtDev", "UnMergeVirtDev", "ClearMergeGroupId", "SetMergeGroupId", "ReadVirtDevice",
    "WriteVirtDevice", "AddPhysDev", "RemovePhysDev", "ReplacePhysDev", "StartPhysDev",
    "StopPhysDev", "GetDriveFruData", "GetPhysDevState", "SetPhysDevState",
    "ClearDeviceRaidConfig", "RebuildPhysDev", "RebuildPhysDevToOtherDev", "CheckRebuildProgress",
    "CheckProgress", "CheckVendraskProgress", "GetPhysDevEventLog", "ErasePhysDevEventLog",
    "IdentifyPhysicalDrive", "MonitorRaidStatistics", "GetRaidStatistics", "GetVirtDevStatistics",
    "IsSubSystemPresent", "GetSubSysIntfVersion", "GetSubSystemConfig", "SetSubSystemConfig",
    "ExecuteSubSystemDiagnostics", "SupportedSubSystemCount", "SubSystemStatus", "SubSystemInfo",
    "LoopInfo", "UpdateSubSystemBios", "UpdateSubSystemFirmWare", "GetSubSystemEventLog",
    "EraseSubSystemEventLog", "ExecSubSystemCmnd", "SubSystemDeviceType",
    "SubSystemDeviceCapacity", "SubSystemDeviceInfo", "MonitorSubSystemStatistics",
    "GetSubSystemStatistics",
};

// The procedure names by slot (slot 2 first).
const char* const kBySlot[kProcedures] = {
#define STAVRIN_NAME(slot, name, ...) #name,
#define STORAGE_PROC STAVRIN_NAME
#define RAID_PROC STAVRIN_NAME
#define SUBSYS_PROC STAVRIN_NAME
#include "storage/procedures.def"
#undef STAVRIN_NAME
};

int slotIndex(const char* name) {
    for (int i = 0; i < kProcedures; i++)
        if (std::strcmp(kBySlot[i], name) == 0)
            return i;
    return -1;
}

void fillVersion(Version* v) {
    std::memset(v, 0, sizeof *v);
    v->iMajorVersion = 0;
    v->iMinorVersion = 6;
    v->iMaintVersion = 0;
}

bool bareName(const char* name) {
    size_t n = std::strlen(name);
    if (n == 0 || n > 64)
        return false;
    for (size_t i = 0; i < n; i++) {
        char c = name[i];
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

const char* providerFile(const char* name, char* buf, uint32_t len) {
    if (!buf || len == 0)
        return buf;
    buf[0] = 0;
    if (!name || !bareName(name))
        return buf;
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&providerFile), &info) || !info.dli_fname)
        return buf;
    // Built in place: the natives call this, and nothing may throw through their frames.
    const char* slash = std::strrchr(info.dli_fname, '/');
    const char* dir = slash ? info.dli_fname : ".";
    int dirLength = slash ? (int)(slash - info.dli_fname) : 1;
    int n = std::snprintf(buf, len, "%.*s/lib%s.so", dirLength, dir, name);
    if (n < 0 || (uint32_t)n + 1 > len)
        buf[0] = 0;
    return buf;
}

int32_t StorageProvider::GetStorageIntfVersion(Version* v) {
    fillVersion(v);
    return 0;
}

int32_t ProviderInterface::GetRaidIntfVersion(Version* v) {
    fillVersion(v);
    v->b3MValid = 3;
    v->bTextValid = 0;
    return 0;
}

int32_t ProviderInterface::GetSubSysIntfVersion(Version* v) {
    fillVersion(v);
    v->b3MValid = 3;
    v->bTextValid = 0;
    return 0;
}

// ---------------------------------------------------------------------------------------
// DllModule

DllModule::DllModule(const char* n) {
    size_t len = std::strlen(n);
    name = new (std::nothrow) char[len + 1];
    if (name)
        std::memcpy(name, n, len + 1);
    load();
}

DllModule::~DllModule() {
    delete[] name;
    if (handle)
        OrxFreeModule(handle);
}

int DllModule::load() {
    if (handle) {
        uses++;
        return 1;
    }
    char file[1024];
    char failed[128];
    OrxHModule h = 0;
    if (!name || !*providerFile(name, file, sizeof file) ||
        OrxLoadModule(failed, sizeof failed, file, &h) != 0 || h == 0) {
        uses = 0;
        return 0;
    }
    handle = h;
    uses = 1;
    return 1;
}

int DllModule::unload() {
    if (!handle)
        return 1;
    if (--uses != 0)
        return 1;
    OrxRc rc = OrxFreeModule(handle);
    handle = 0;
    return rc == 0 ? 1 : 0;
}

void* DllModule::procedure(const char* procName) const {
    void* addr = nullptr;
    if (!handle || OrxQueryProcAddr(handle, 0, procName, &addr) != 0)
        return nullptr;
    return addr;
}

void* DllModule::procedure(uint32_t ordinal) const {
    void* addr = nullptr;
    if (!handle || OrxQueryProcAddr(handle, ordinal, nullptr, &addr) != 0)
        return nullptr;
    return addr;
}

// ---------------------------------------------------------------------------------------
// ProviderDll

ProviderDll::ProviderDll(const char* libraryName) : module(libraryName) {
    if (!module.handle) {
        loadStatus = (int32_t)kNotLoaded;
        return;
    }
    for (const char* n : kLookupOrder) {
        int i = slotIndex(n);
        if (i >= 0)
            procs[i] = module.procedure(n);
    }
    loadStatus = 0;
    loaded = 1;
}

// A missing procedure: -3, except ConstructorOK, whose status word tells a library that did
// not load from one that lacks the procedure.
int32_t ProviderDll::missing(uint32_t* status) {
    *status = loaded ? kNoConstructorOK : (uint32_t)loadStatus;
    return 0;
}

#define STAVRIN_CALL_SR(fn, args) return fn args;
#define STAVRIN_CALL_INT(fn, args) return fn args;
#define STAVRIN_CALL_VOID(fn, args) \
    fn args;                        \
    return 0;
#define STAVRIN_MISSING_SR(args) return StorageReturn(storage::STOR_NO_PROVIDER);
#define STAVRIN_MISSING_INT(args) return missing args;
#define STAVRIN_MISSING_VOID(args) return 0;
#define STAVRIN_FORWARD(slot, name, ret, params, args, kind, exp)               \
    STAVRIN_RET_##ret ProviderDll::name params {                                 \
        auto fn = reinterpret_cast<storage::name##Fn*>(procs[slot - 2]);         \
        if (!fn) {                                                               \
            STAVRIN_MISSING_##ret(args)                                          \
        }                                                                        \
        STAVRIN_CALL_##ret(fn, args)                                             \
    }
#define STORAGE_PROC STAVRIN_FORWARD
#define RAID_PROC STAVRIN_FORWARD
#define SUBSYS_PROC STAVRIN_FORWARD
#include "storage/procedures.def"

}  // namespace stavrin
