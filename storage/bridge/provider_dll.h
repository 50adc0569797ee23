// The provider wrapper: one loaded provider library with its procedures resolved by name,
// one virtual method per procedure that forwards its arguments unchanged.
#pragma once

#include "storage/provider_api.h"

#include <cstdint>

namespace stavrin {

using storage::StorageAddress;
using storage::StorageReturn;
using storage::Version;
using storage::DllType;
using storage::MaxValues;
using storage::DeviceSize;
using storage::ChannelInfoRecord;
using storage::EnclosureConfig;
using storage::EnclosureStatus;
using storage::ElementDescPage;
using storage::VirtDevInfo;
using A = storage::StorageAddress;

// Load status of a wrapper whose library did not load.
constexpr uint32_t kNotLoaded = 0x77770000;
// ConstructorOK status when the library lacks that procedure.
constexpr uint32_t kNoConstructorOK = 0x77770001;
constexpr int kProcedures = 167;

// A loaded module with a use count.
class DllModule {
public:
    explicit DllModule(const char* name);
    ~DllModule();
    DllModule(const DllModule&) = delete;
    DllModule& operator=(const DllModule&) = delete;

    int load();     // 1 loaded, 0 failed
    int unload();   // 1 done, 0 the host refused
    void* procedure(const char* name) const;
    void* procedure(uint32_t ordinal) const;

    uint32_t handle = 0;
    char* name = nullptr;
    int32_t uses = 0;
};

// The file a provider name stands for: a bare library name (letters, digits, '_' and '-')
// found in the bridge's own directory. Anything else (a path, "..", a separator, an empty
// or overlong name) gives "" and is not loaded.
const char* providerFile(const char* name, char* buf, uint32_t len);

// Wrapper results: a StorageReturn, a 32-bit value, and the alarm's 0.
#define STAVRIN_RET_SR StorageReturn
#define STAVRIN_RET_INT int32_t
#define STAVRIN_RET_VOID int32_t

// The general storage operations.
class StorageProvider {
public:
    virtual ~StorageProvider() = default;
#define STAVRIN_DECLARE_OWN(name, ret, params) virtual STAVRIN_RET_##ret name params = 0;
#define STAVRIN_DECLARE_NOSUP STAVRIN_DECLARE_OWN
#define STAVRIN_DECLARE_NONE STAVRIN_DECLARE_OWN
#define STAVRIN_DECLARE_BASE(name, ret, params) virtual STAVRIN_RET_##ret name params;
#define STAVRIN_DECLARE(slot, name, ret, params, args, kind, exp) STAVRIN_DECLARE_##kind(name, ret, params)
#define STORAGE_PROC STAVRIN_DECLARE
#include "storage/procedures.def"
};

// The RAID and sub-system operations after the general ones.
class ProviderInterface : public StorageProvider {
public:
#define RAID_PROC STAVRIN_DECLARE
#define SUBSYS_PROC STAVRIN_DECLARE
#include "storage/procedures.def"
};

class ProviderDll : public ProviderInterface {
public:
    explicit ProviderDll(const char* libraryName);
    ~ProviderDll() override = default;

#define STAVRIN_OVERRIDE(slot, name, ret, params, args, kind, exp) \
    STAVRIN_RET_##ret name params override;
#define STORAGE_PROC STAVRIN_OVERRIDE
#define RAID_PROC STAVRIN_OVERRIDE
#define SUBSYS_PROC STAVRIN_OVERRIDE
#include "storage/procedures.def"
#undef STAVRIN_OVERRIDE

    DllModule module;
    uint32_t loaded = 0;
    int32_t loadStatus = -1;
    void* procs[kProcedures] = {};   // by slot: procs[slot - 2]

private:
    int32_t missing(uint32_t* status);
    template <class... T>
    int32_t missing(T...) {
        return storage::STOR_NO_PROVIDER;
    }
};

}  // namespace stavrin
