// The provider object: one virtual operation per storage request, in slot order.
#pragma once

#include "device.h"
#include "storage/provider_api.h"

#include <cstdlib>
#include <memory>

namespace corvath {

using namespace storage;

#define CORVATH_RESULT_SR StorageReturn
#define CORVATH_RESULT_INT int32_t
#define CORVATH_RESULT_VOID void

// Abstract base of every storage provider: the general storage operations.
class StorageProvider {
public:
    virtual ~StorageProvider() = default;
#define CORVATH_DECLARE_OWN(name, ret, params) virtual CORVATH_RESULT_##ret name params = 0;
#define CORVATH_DECLARE_NOSUP CORVATH_DECLARE_OWN
#define CORVATH_DECLARE_BASE(name, ret, params) virtual CORVATH_RESULT_##ret name params;
#define STORAGE_PROC(slot, name, ret, params, args, kind, exp) CORVATH_DECLARE_##kind(name, ret, params)
#include "storage/procedures.def"
};

// Abstract base of RAID providers: the RAID operations follow the general ones.
class RaidStorageProvider : public StorageProvider {
public:
#define RAID_PROC(slot, name, ret, params, args, kind, exp) CORVATH_DECLARE_##kind(name, ret, params)
#include "storage/procedures.def"
#undef CORVATH_DECLARE_OWN
#undef CORVATH_DECLARE_NOSUP
#undef CORVATH_DECLARE_BASE
};

// The provider of this library.
class RaidProvider : public RaidStorageProvider {
public:
    RaidProvider();
#define CORVATH_OVERRIDE(slot, name, ret, params, args, kind, exp) \
    CORVATH_OVERRIDE_##kind(name, ret, params)
#define CORVATH_OVERRIDE_OWN(name, ret, params) CORVATH_RESULT_##ret name params override;
#define CORVATH_OVERRIDE_NOSUP CORVATH_OVERRIDE_OWN
#define CORVATH_OVERRIDE_BASE(name, ret, params)
#define STORAGE_PROC CORVATH_OVERRIDE
#define RAID_PROC CORVATH_OVERRIDE
#include "storage/procedures.def"
    // Slot 150: the deletion every deleting operation goes through.
    virtual StorageReturn DeleteVirtDevCore(A a, uint8_t option);

    // Device operations other operations call on; no procedure of their own.
    StorageReturn GetDeviceBlock(A a, uint32_t* flag);
    StorageReturn StartStopDevice(A a, uint8_t value);

    int32_t discovered = 0;
    int32_t ready = 0;
    int32_t state = 0;
};

// The library's name as addresses carry it (not terminated).
constexpr char kLibraryName[8] = {'C', 'o', 'r', 'v', 'a', 't', 'h', ' '};

// The process-wide provider object (null before load and after unload).
extern RaidProvider* provider;

// Adapter services the drive operations call on (no procedure of their own).
StorageReturn RefreshClusterFlag(const A& a);
StorageReturn SetDefaultChannelSpeeds(const A& a);

// Common steps of the drive operations.
StorageReturn configLookup(const A& a, AdapterConfig** cfg);
StorageReturn ordinalLookup(const A& a, uint16_t* ordinal);
// Both, the configuration first.
StorageReturn adapterLookup(const A& a, AdapterConfig** cfg, uint16_t* ordinal);
// The opening most operations share: the result `r` of the look-up and what it found (the
// adapter's configuration record `cfg`, its driver ordinal `ordinal`, or both) declared and
// looked up; a failed look-up is the operation's answer as it is.
#define CORVATH_CONFIG(r, a, cfg)                            \
    AdapterConfig* cfg;                                      \
    StorageReturn r = ::corvath::configLookup(a, &cfg);      \
    if (r.iReturnCode)                                       \
        return r
#define CORVATH_ORDINAL(r, a, ordinal)                       \
    uint16_t ordinal;                                        \
    StorageReturn r = ::corvath::ordinalLookup(a, &ordinal); \
    if (r.iReturnCode)                                       \
        return r
#define CORVATH_ADAPTER(r, a, cfg, ordinal)                            \
    AdapterConfig* cfg;                                                \
    uint16_t ordinal;                                                  \
    StorageReturn r = ::corvath::adapterLookup(a, &cfg, &ordinal);     \
    if (r.iReturnCode)                                                 \
        return r
void refresh(const A& a);
StorageReturn send(uint16_t ordinal, const uint8_t (&cmd)[16], void* data, uint32_t length);
// One command of the adapter into the caller's buffer: -2 for an adapter number past the
// table or no buffer.
StorageReturn readInfo(const A& a, const uint8_t (&cmd)[16], void* buffer, uint32_t length);

// Work buffers of the operations: zeroed, freed when the operation ends; null when there is
// no memory (the operation then answers -3).
struct FreeBuffer {
    void operator()(void* p) const { std::free(p); }
};
template <class T = uint8_t>
using Buffer = std::unique_ptr<T, FreeBuffer>;
template <class T = uint8_t>
Buffer<T> zeroed(size_t bytes) { return Buffer<T>(static_cast<T*>(std::calloc(1, bytes))); }

}  // namespace corvath
