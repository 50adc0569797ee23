// The provider object, the library's load hook, the constant answers and the exported
// procedures, each of which forwards to the object's operation of the same name.
#include "provider.h"

#include "orx.h"

#include <cstring>
#include <new>

namespace corvath {

RaidProvider* provider = nullptr;
uint32_t moduleHandle = 0;

namespace {

constexpr char kVendor[8] = {'V', 'A', 'R', 'D', 'E', 'N', ' ', ' '};

void setVersion(Version* v, int32_t major, int32_t minor, int32_t maint) {
    v->iMajorVersion = major;
    v->iMinorVersion = minor;
    v->iMaintVersion = maint;
}

}  // namespace

RaidProvider::RaidProvider() {
    DeviceContext& c = device();
    if (c.ready) {
        state = 0;
        ready = 1;
    } else {
        state = (int32_t)kStateNoDriver;
        ready = 0;
    }
}

int32_t StorageProvider::GetStorageIntfVersion(Version* v) {
    setVersion(v, 0, 6, 0);
    return 0;
}

int32_t RaidStorageProvider::GetRaidIntfVersion(Version* v) {
    setVersion(v, 0, 6, 0);
    v->b3MValid = 3;
    v->bTextValid = 0;
    return 0;
}

int32_t RaidProvider::ConstructorOK(uint32_t* status) {
    *status = (uint32_t)state;
    return ready;
}

int32_t RaidProvider::GetDLLType(DllType* t) {
    t->sCmndType = 2;
    std::memcpy(t->cScsiVendorId, kVendor, 8);
    std::memcpy(t->baDllName, kLibraryName, 8);
    t->lArchitecture = 1;
    t->lFamily = 1;
    t->lImplementation = 0;
    return 0;
}

int32_t RaidProvider::GetDLLVersion(Version* v) {
    setVersion(v, 4, 0, 0);
    v->b3MValid = 3;
    v->bTextValid = 0;
    return 0;
}

int32_t RaidProvider::GetDLLIntfVersion(Version* v) { return GetDLLVersion(v); }

int32_t RaidProvider::GetAddressScheme(StorageAddress* s) {
    uint16_t enclosure = s->iEnclosureID;
    std::memset(s, 0, offsetof(StorageAddress, lMap));
    s->iEnclosureID = enclosure;
    s->lMap = 0x770;
    std::memcpy(s->cDllName, kLibraryName, 8);
    return 0;
}

int32_t RaidProvider::GetMaxValues(MaxValues* m) {
    uint16_t enclosure = m->maxEnclosure;
    *m = MaxValues{};
    m->maxEnclosure = enclosure;
    m->iMaxAdapter = kMaxAdapters;
    m->iMaxVirtDev = kMaxLogicalDrives;
    m->iMaxArray = kMaxArrays;
    m->iMaxChannel = kChannels;
    m->iMaxPhysDev = 15;
    m->iMaxLun = 8;
    return 0;
}

StorageReturn RaidProvider::IsStoragePresent(uint32_t* present) {
    *present = 0;
    return code(STOR_NOT_SUPPORTED);
}

StorageReturn RaidProvider::SendEventToOSEventLog(void*) { return code(0); }

int32_t RaidProvider::GetClusterDllVersion(A, void*) { return -1; }

// Operations this provider does not support: "not supported", nothing sent, no argument
// looked at.
#define CORVATH_ANSWER_SR return code(STOR_NOT_SUPPORTED);
#define CORVATH_ANSWER_INT return -1;
#define CORVATH_ANSWER_VOID return;
#define CORVATH_UNSUPPORTED(name, ret, params) \
    CORVATH_RESULT_##ret RaidProvider::name params { CORVATH_ANSWER_##ret }
#define CORVATH_BODY_NOSUP CORVATH_UNSUPPORTED
#define CORVATH_BODY_OWN(name, ret, params)
#define CORVATH_BODY_BASE(name, ret, params)
#define CORVATH_BODY(slot, name, ret, params, args, kind, exp) CORVATH_BODY_##kind(name, ret, params)
#define STORAGE_PROC CORVATH_BODY
#define RAID_PROC CORVATH_BODY
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "storage/procedures.def"
#pragma GCC diagnostic pop

}  // namespace corvath

// ---------------------------------------------------------------------------------------
// The exported procedures.

namespace {

using namespace corvath;

// The answer of a procedure called while no provider object exists: -3, except 0 from
// ConstructorOK (slot 2) and nothing at all from PlayAlarm.
template <class R>
R noProvider(int slot);
template <>
StorageReturn noProvider<StorageReturn>(int) { return code(STOR_NO_PROVIDER); }
template <>
int32_t noProvider<int32_t>(int slot) { return slot == 2 ? 0 : STOR_NO_PROVIDER; }
template <>
void noProvider<void>(int) {}

}  // namespace

#define CORVATH_EXPORT_EXPORTED(slot, name, ret, params, args)                             \
    extern "C" __attribute__((visibility("default"))) CORVATH_RESULT_##ret name params {  \
        if (!corvath::provider)                                                           \
            return noProvider<CORVATH_RESULT_##ret>(slot);                               \
        return corvath::provider->name args;                                              \
    }
#define CORVATH_EXPORT_INTERNAL(slot, name, ret, params, args)
#define CORVATH_EXPORT(slot, name, ret, params, args, kind, exp) \
    CORVATH_EXPORT_##exp(slot, name, ret, params, args)
#define STORAGE_PROC CORVATH_EXPORT
#define RAID_PROC CORVATH_EXPORT
namespace corvath_exports {
using namespace storage;
#include "storage/procedures.def"
}

// The host loader's library hook: flag 0 on load, 1 on unload.
extern "C" __attribute__((visibility("default"))) uint32_t CorvathInitTerm(uint32_t module,
                                                                           uint32_t flag) {
    switch (flag) {
    case 0:
        corvath::deviceConstruct();
        corvath::moduleHandle = module;
        if (!corvath::provider)
            corvath::provider = new (std::nothrow) corvath::RaidProvider();
        return 1;
    case 1:
        delete corvath::provider;
        corvath::provider = nullptr;
        corvath::deviceDestroy();
        return 1;
    default:
        return 0;
    }
}

__attribute__((constructor)) static void corvathLoad() { CorvathInitTerm(0, 0); }
__attribute__((destructor)) static void corvathUnload() { CorvathInitTerm(0, 1); }
