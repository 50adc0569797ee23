// The frame every storage native follows and the call patterns built on it.
#pragma once

#include "marshaller.h"
#include "provider_dll.h"

#include <jni.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

#define STAVRIN_NATIVE(result, name) \
    extern "C" JNIEXPORT result JNICALL Java_com_varden_sysmgt_storage_base_StorageDLL_##name

namespace stavrin {

// The wrapper of a StorageDLL object (its iCppDllPtr field), or null.
ProviderDll* wrapperOf(JNIEnv* env, jobject self);
// A Java long as the provider gets it: its low 32 bits.
inline uint32_t low(jlong v) { return (uint32_t)(uint64_t)v; }
// A record address as a 32-bit procedure word.
inline uint32_t word(const void* p) { return (uint32_t)(uintptr_t)p; }

// Calls a wrapper method with each argument converted to the procedure's parameter type:
// addresses of records to the 32-bit words of procedures that take plain words.
template <class Fn>
struct Params;
template <class R, class... Ps>
struct Params<R(Ps...)> {
    using tuple = std::tuple<Ps...>;
};
template <class T, class X>
T convert(X x) {
    if constexpr (std::is_pointer_v<T> && std::is_pointer_v<X>)
        return (T)x;
    else if constexpr (std::is_pointer_v<X> || std::is_pointer_v<T>)
        return (T)(uintptr_t)x;
    else
        return (T)x;
}
template <class Fn, class M, size_t... I, class... X>
auto invokeWith(ProviderDll& p, M method, std::index_sequence<I...>, X... x) {
    return (p.*method)(convert<std::tuple_element_t<I, typename Params<Fn>::tuple>>(x)...);
}
template <class Fn, class M, class... X>
auto invoke(ProviderDll& p, M method, X... x) {
    return invokeWith<Fn>(p, method, std::index_sequence_for<X...>{}, x...);
}
#define STAVRIN_CALL(p, name, ...) \
    ::stavrin::invoke<storage::name##Fn>(p, &ProviderDll::name, __VA_ARGS__)

inline void report(JNIEnv* env, jobject storRet, const StorageReturn& r) {
    marshaller->storRetOut(env, storRet, r);
}
inline void report(JNIEnv* env, jobject storRet, int32_t code) {
    report(env, storRet, StorageReturn(code));
}

// Output records live in zeroed room at least this large, whatever the record's Java image
// mirrors: providers write their own record sizes (up to 1024 bytes for the FRU data).
constexpr size_t kRecordRoom = 4096;
struct alignas(8) Room {
    uint8_t bytes[kRecordRoom] = {};
    template <class T>
    T* as() {
        static_assert(sizeof(T) <= kRecordRoom);
        return reinterpret_cast<T*>(bytes);
    }
};
// Room on the heap; null without memory (nothing may throw through a native's frame).
inline std::unique_ptr<Room> newRoom() { return std::unique_ptr<Room>(new (std::nothrow) Room); }

// Wrapper and address of a return-record native; false (StorRet written with -3) when the
// object has no wrapper.
inline bool begin(JNIEnv* env, jobject self, jobject storRet, ProviderDll** p) {
    *p = wrapperOf(env, self);
    if (!*p) {
        report(env, storRet, storage::STOR_NO_PROVIDER);
        return false;
    }
    return true;
}

inline StorageAddress addressOf(JNIEnv* env, jobject addr) {
    StorageAddress a{};
    marshaller->storAddrIn(env, addr, &a);
    return a;
}

// plain: address and values in, nothing out.
template <class Call>
void plain(JNIEnv* env, jobject self, jobject ret, jobject addr, Call call) {
    ProviderDll* p;
    if (!begin(env, self, ret, &p))
        return;
    StorageAddress a = addressOf(env, addr);
    report(env, ret, call(*p, a));
}

// The record natives' first steps: the wrapper, the address and zeroed room for the record;
// without memory for the room -3 is reported and `body` (the procedure's call and what follows
// it) not run.
template <class Body>
void withRoom(JNIEnv* env, jobject self, jobject ret, jobject addr, Body body) {
    ProviderDll* p;
    if (!begin(env, self, ret, &p))
        return;
    StorageAddress a = addressOf(env, addr);
    std::unique_ptr<Room> room = newRoom();
    if (!room) {
        report(env, ret, storage::STOR_NO_PROVIDER);
        return;
    }
    body(*p, a, room->bytes);
}

// record out: the procedure fills zeroed room, the conversion fills the Java object on 0.
// `before`: the object is filled ahead of StorRet.
template <class Call, class Out>
void recordOut(JNIEnv* env, jobject self, jobject ret, jobject addr, Call call, Out out,
               bool before = false) {
    withRoom(env, self, ret, addr, [&](ProviderDll& p, StorageAddress a, uint8_t* room) {
        StorageReturn r = call(p, a, room);
        if (!before)
            report(env, ret, r);
        if (r.iReturnCode == 0)
            out(room);
        if (before)
            report(env, ret, r);
    });
}

// When a value-out native hands its values to the holders: after StorRet on code 0, ahead
// of StorRet on code 0, or ahead of StorRet whatever the code.
enum class Holders { after, before, always };

// value out: zeroed 32-bit words for the procedure to write; the setters get the values.
template <class Call, class Out>
void valueOut(JNIEnv* env, jobject self, jobject ret, jobject addr, Call call, Out out,
              Holders when = Holders::after) {
    ProviderDll* p;
    if (!begin(env, self, ret, &p))
        return;
    StorageAddress a = addr ? addressOf(env, addr) : StorageAddress{};
    uint32_t v1 = 0, v2 = 0;
    StorageReturn r = call(*p, a, &v1, &v2);
    bool ok = r.iReturnCode == 0;
    if (when == Holders::always || (when == Holders::before && ok))
        out(v1, v2);
    report(env, ret, r);
    if (when == Holders::after && ok)
        out(v1, v2);
}

// A data buffer converted from its Java object, freed when it goes.
struct Buffer {
    uint8_t* data = nullptr;
    uint32_t block = 0, xfer = 0;
    int code = 0;
    Buffer() = default;
    Buffer(JNIEnv* env, jobject o) {
        if (o)
            code = marshaller->bufferIn(env, o, &data, &block, &xfer);
    }
    ~Buffer() { delete[] data; }
    // The buffer's size in bytes: the provider takes its lengths in bytes, the Java object
    // gives the block length in 4-byte units.
    uint32_t bytes() const { return 4 * block; }
    // What goes back to Java: the transfer length the provider reports, but never more than
    // the buffer holds.
    uint32_t returned() const { return std::min(xfer, bytes()); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
};

// The buffer natives' first steps: the wrapper, the address and the buffer converted from its
// Java object; a buffer that did not convert is reported and `body` (the procedure's call and
// what follows it) not run.
template <class Body>
void withBuffer(JNIEnv* env, jobject self, jobject ret, jobject addr, jobject buf, Body body) {
    ProviderDll* p;
    if (!begin(env, self, ret, &p))
        return;
    StorageAddress a = addressOf(env, addr);
    Buffer b(env, buf);
    if (b.code) {
        report(env, ret, b.code);
        return;
    }
    body(*p, a, b);
}

// buffer in: address, buffer, transfer length.
template <class Call>
void bufferIn(JNIEnv* env, jobject self, jobject ret, jobject addr, jobject buf, Call call) {
    withBuffer(env, self, ret, addr, buf,
               [&](ProviderDll& p, StorageAddress a, Buffer& b) { report(env, ret, call(p, a, b)); });
}

// buffer in-out: the procedure leaves the transfer length; copied back on 0 (or always).
template <class Call>
void bufferInOut(JNIEnv* env, jobject self, jobject ret, jobject addr, jobject buf, Call call,
                 bool always = false) {
    withBuffer(env, self, ret, addr, buf, [&](ProviderDll& p, StorageAddress a, Buffer& b) {
        StorageReturn r = call(p, a, b);
        report(env, ret, r);
        if (r.iReturnCode == 0 || always)
            marshaller->bufferOut(env, buf, b.data, b.returned());
    });
}

// The two calls of a count-list procedure: the counting call, then the list call into room
// for that many records. *records holds what the list call left and *n their number (never
// more than were made room for, whatever the list call reports). The counting call's error is
// returned as it is; no memory for the records is -3.
template <class Call>
StorageReturn listRecords(ProviderDll& p, const StorageAddress& a, Call call,
                          std::unique_ptr<StorageAddress[]>& records, uint32_t* n) {
    uint32_t count = 0;
    StorageReturn r = call(p, a, reinterpret_cast<uint16_t*>(&count), nullptr, 0);
    if (r.iReturnCode != 0)
        return r;
    count &= 0xFFFF;
    records.reset(new (std::nothrow) StorageAddress[count + 1]());
    if (!records)
        return StorageReturn(storage::STOR_NO_PROVIDER);
    uint32_t room = count;
    r = call(p, a, reinterpret_cast<uint16_t*>(&count), records.get(),
             room * (uint32_t)sizeof(StorageAddress));
    *n = std::min(count & 0xFFFF, room);
    return r;
}

// count list: the AddrList filled on 0.
template <class Call>
void countList(JNIEnv* env, jobject self, jobject ret, jobject addr, jobject list, Call call) {
    ProviderDll* p;
    if (!begin(env, self, ret, &p))
        return;
    StorageAddress a = addressOf(env, addr);
    std::unique_ptr<StorageAddress[]> records;
    uint32_t n = 0;
    StorageReturn r = listRecords(*p, a, call, records, &n);
    report(env, ret, r);
    if (r.iReturnCode == 0)
        marshaller->addrListOut(env, list, records.get(), n);
}

// An address list converted from its Java object for `count` addresses (or, with count -1,
// for as many as the list holds).
struct AddrList {
    StorageAddress* data = nullptr;
    uint32_t bytes = 0, count = 0;
    int code = 0;
    AddrList(JNIEnv* env, jobject o, jint wanted);
    ~AddrList() { delete[] data; }
    AddrList(const AddrList&) = delete;
    AddrList& operator=(const AddrList&) = delete;
};

// list in: the list converted first; its failure is reported and the procedure not called.
template <class Call>
void listIn(JNIEnv* env, jobject self, jobject ret, jobject addr, jobject list, jint count,
            Call call) {
    ProviderDll* p;
    if (!begin(env, self, ret, &p))
        return;
    StorageAddress a = addressOf(env, addr);
    AddrList l(env, list, count);
    if (l.code) {
        report(env, ret, l.code);
        return;
    }
    report(env, ret, call(*p, a, l));
}

// query: the procedure's own result; the record filled on 0.
template <class Call, class Out>
jint query(JNIEnv* env, jobject self, Call call, Out out) {
    ProviderDll* p = wrapperOf(env, self);
    std::unique_ptr<Room> room = p ? newRoom() : nullptr;
    if (!room)
        return storage::STOR_NO_PROVIDER;
    int32_t rc = call(*p, room->bytes);
    if (rc == 0)
        out(room->bytes);
    return rc;
}

}  // namespace stavrin
