// Small provider libraries for the wrapper's tests: STUB_TYPE_ONLY exports GetDLLType alone;
// otherwise the three procedures whose slots lie apart from their places in the look-up
// order, each leaving its name where the caller can see it.
#include "storage/provider_api.h"

#include <cstring>

using namespace storage;

#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

STUB_EXPORT int32_t GetDLLType(DllType* t) {
    std::memset(t, 0, sizeof *t);
    std::memcpy(t->baDllName, "STUB    ", 8);
    return 42;
}

#ifndef STUB_TYPE_ONLY
STUB_EXPORT StorageReturn GetAdapterFruData(A a, void* buffer) {
    std::strcpy(static_cast<char*>(buffer), "GetAdapterFruData");
    return StorageReturn(0, 27, 0, 0, a.iAdapterID, 0);
}

STUB_EXPORT StorageReturn GetDriveFruData(A a, void* buffer) {
    std::strcpy(static_cast<char*>(buffer), "GetDriveFruData");
    return StorageReturn(0, 32, 0, 0, a.iAdapterID, 0);
}

STUB_EXPORT int32_t GetClusterDllVersion(A a, void* v) {
    std::strcpy(static_cast<char*>(v), "GetClusterDllVersion");
    return 53 + a.iAdapterID;
}

STUB_EXPORT int32_t ConstructorOK(uint32_t* status) {
    *status = 0x1234;
    return 7;
}
#endif
