// A provider library whose replies do not fit what it was given, for the bridge's checks: it
// fills every buffer it gets with 0xAB and reports more bytes moved than the buffer holds, and
// its logical-drive table answers by selector:
//   1: 208 bytes, then a table whose count word is 2 (shorter than the word itself);
//   2: a size no process can hold;
//   3: 412 bytes (two records, every byte 0x42), the same again.
#include "storage/provider_api.h"

#include <cstring>

using namespace storage;

#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr uint32_t kReported = 0x10000;

void fill(void* buffer, uint32_t length, uint32_t* moved) {
    if (buffer)
        std::memset(buffer, 0xAB, length);
    if (moved)
        *moved = kReported;
}

}  // namespace

STUB_EXPORT int32_t ConstructorOK(uint32_t* status) {
    *status = 0;
    return 1;
}

STUB_EXPORT StorageReturn ReadModePageCmnd(A, uint32_t* received, void* buffer, uint32_t length, uint8_t) {
    fill(buffer, length, received);
    return StorageReturn(0);
}

// The transfer procedures' words: 5 to 7 the first buffer, its length and moved count; 8 the
// second buffer's moved count, 9 and 10 the second buffer and its length.
STUB_EXPORT StorageReturn ReadDevice(A, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t w5, uint32_t w6,
                                     uint32_t w7, uint32_t w8, uint32_t w9, uint32_t w10, uint32_t,
                                     uint32_t, uint32_t) {
    fill(reinterpret_cast<void*>(w5), w6, reinterpret_cast<uint32_t*>(w7));
    fill(reinterpret_cast<void*>(w9), w10, reinterpret_cast<uint32_t*>(w8));
    return StorageReturn(0);
}

STUB_EXPORT StorageReturn ExecDeviceCmnd(A, const uint8_t*, uint32_t, uint32_t* received, uint32_t* sent,
                                         uint32_t* senseLength, void* in, uint32_t inLength, void* out,
                                         uint32_t outLength, void* sense, uint32_t senseBytes, uint32_t,
                                         uint32_t, uint32_t, uint32_t) {
    fill(in, inLength, received);
    fill(out, outLength, sent);
    fill(sense, senseBytes, senseLength);
    return StorageReturn(0);
}

STUB_EXPORT StorageReturn GetVirtDevLdTable(A, uint32_t* count, void* buffer, uint32_t length,
                                            uint8_t selector) {
    if (length == 0) {
        *count = selector == 1 ? 208 : selector == 2 ? 0xFFFFFFF0u : 412;
        return StorageReturn(0);
    }
    std::memset(buffer, 0x42, length);
    *count = selector == 1 ? 2 : length;
    return StorageReturn(0);
}
