// The record marshaller's conversions that no native calls, reached from Java through test
// natives on a marshaller of this library's own.
#include "marshaller.h"

#include <jni.h>

#include <cstdint>
#include <cstring>

using stavrin::RecordMarshaller;

namespace {

RecordMarshaller own;

// The virtual-table index of a virtual member function (i386: the pointer to member holds
// one plus the byte offset in the table; the destructor takes the first two entries).
template <class F>
uint32_t slotOf(F f) {
    static_assert(sizeof f == 8, "pointer to member function of two words");
    uint32_t w[2];
    std::memcpy(w, &f, sizeof w);
    return (w[0] - 1) / 4;
}

jintArray ints(JNIEnv* env, const jint* v, jsize n) {
    jintArray a = env->NewIntArray(n);
    if (a)
        env->SetIntArrayRegion(a, 0, n, v);
    return a;
}

}  // namespace

// 0 when every operation sits in its slot, else the first slot out of place.
extern "C" JNIEXPORT jint JNICALL Java_MarshalCheck_slotOrder(JNIEnv*, jclass) {
    using M = RecordMarshaller;
#define S(slot, name) {slot, slotOf(&M::name)}
    const struct { uint32_t slot, at; } table[] = {
        S(2, words), S(3, storRetIn), S(4, storAddrIn), S(5, versionIn), S(6, spare6),
        S(7, spare7), S(8, spare8), S(9, spare9), S(10, limitsOut), S(11, adapterConfigOut),
        S(12, driveTableOut), S(13, spare13), S(14, spare14), S(15, spare15),
        S(16, deviceSizeIn), S(17, eventIn), S(18, arraySizeIn), S(19, spare19),
        S(20, spare20), S(21, spare21), S(22, spare22), S(23, spare23), S(24, spare24),
        S(25, transferParmsIn), S(26, bufferIn), S(27, spare27), S(28, spare28),
        S(29, spare29), S(30, spare30), S(31, spare31), S(32, spare32), S(33, spare33),
        S(34, spare34), S(35, addrListIn), S(36, intHolderIn), S(37, shortHolderIn),
        S(38, longHolderIn), S(39, booleanHolderIn), S(40, storRetOut), S(41, storAddrOut),
        S(42, versionOut), S(43, dllTypeOut), S(44, adapterStatusOut), S(45, featuresOut),
        S(46, subSystemStatusOut), S(47, maxValuesOut), S(48, adapterTypeOut),
        S(49, adapterInfoOut), S(50, channelInfoOut), S(51, deviceSizeOut),
        S(52, deviceSizeOut2), S(53, raidAdapterInfoOut), S(54, arrayInfoOut),
        S(55, virtDevInfoOut), S(56, loopInfoOut), S(57, subSystemInfoOut),
        S(58, deviceInfoOut), S(59, spare59), S(60, bufferOut), S(61, spare61),
        S(62, adapterStatisticsOut), S(63, deviceStatisticsOut), S(64, virtDevStatisticsOut),
        S(65, spare65), S(66, inquiryOut), S(67, safteConfigOut), S(68, safteStatusOut),
        S(69, sesPageOut), S(70, vpdOut), S(71, addrListOut), S(72, intHolderOut),
        S(73, shortHolderOut), S(74, longHolderOut), S(75, booleanHolderOut),
        S(76, failoverOut), S(77, batteryCacheOut), S(78, initiatorsOut), S(79, hotSlotsOut),
        S(80, adapterFruOut), S(81, batteryOut), S(82, longIn), S(83, longOut),
    };
#undef S
    uint32_t want = 2;
    for (const auto& e : table) {
        if (e.slot != want || e.at != want)
            return (jint)want;
        want++;
    }
    return want == 84 ? 0 : (jint)want;
}

extern "C" JNIEXPORT jintArray JNICALL Java_MarshalCheck_words(JNIEnv* env, jclass) {
    uint32_t second = 77;
    jint v[2] = {(jint)own.words(&second), (jint)second};
    return ints(env, v, 2);
}

// The code, then the six values.
extern "C" JNIEXPORT jintArray JNICALL Java_MarshalCheck_storRetIn(JNIEnv* env, jclass, jobject o) {
    storage::StorageReturn r{};
    int code = own.storRetIn(env, o, &r);
    jint v[7] = {code, r.iReturnCode, r.iAPIReturnCode, r.iIOCTLReturnCode, r.iRetryNumber,
                 (jint)r.iunSignedReturnValue, r.iSignedReturnValue};
    return ints(env, v, 7);
}

// The code, the three numbers, the two flags, sResv, then the 16 text bytes; the record
// starts filled with 0xEE so bytes the conversion leaves show.
extern "C" JNIEXPORT jintArray JNICALL Java_MarshalCheck_versionIn(JNIEnv* env, jclass, jobject o) {
    storage::Version r;
    std::memset(&r, 0xEE, sizeof r);
    jint v[23] = {own.versionIn(env, o, &r), r.iMajorVersion, r.iMinorVersion, r.iMaintVersion,
                  r.b3MValid, r.bTextValid, r.sResv};
    for (int i = 0; i < 16; i++)
        v[7 + i] = r.baTextVersion[i];
    return ints(env, v, 23);
}

// The code and the value stored, for the short (0), long (1) and boolean (2) holders.
extern "C" JNIEXPORT jintArray JNICALL Java_MarshalCheck_holderIn(JNIEnv* env, jclass, jint kind,
                                                                  jobject o) {
    jint v[2] = {0, 0};
    if (kind == 0) {
        uint16_t x = 0xEEEE;
        v[0] = own.shortHolderIn(env, o, &x);
        v[1] = x;
    } else if (kind == 1) {
        uint32_t x = 0xEEEEEEEE;
        v[0] = own.longHolderIn(env, o, &x);
        v[1] = (jint)x;
    } else {
        uint8_t x = 0xEE;
        v[0] = own.booleanHolderIn(env, o, &x);
        v[1] = x;
    }
    return ints(env, v, 2);
}

extern "C" JNIEXPORT jint JNICALL Java_MarshalCheck_deviceSizeOut2(JNIEnv* env, jclass, jobject o,
                                                                   jint count, jint size, jint mult) {
    return own.deviceSizeOut2(env, o, storage::DeviceSize{(uint32_t)count, (uint32_t)size, (uint32_t)mult});
}

extern "C" JNIEXPORT jint JNICALL Java_MarshalCheck_longIn(JNIEnv*, jclass, jlong v) {
    return (jint)own.longIn(v);
}

extern "C" JNIEXPORT jlong JNICALL Java_MarshalCheck_longOut(JNIEnv*, jclass, jint v) {
    return own.longOut((uint32_t)v);
}

// Every no-op slot on one object: the number that answered 0.
extern "C" JNIEXPORT jint JNICALL Java_MarshalCheck_noOps(JNIEnv* env, jclass, jobject o) {
    using M = RecordMarshaller;
    int (M::*slots[])(JNIEnv*, jobject) = {
        &M::spare6, &M::spare7, &M::spare8, &M::spare9, &M::spare13, &M::spare14, &M::spare15,
        &M::spare19, &M::spare20, &M::spare21, &M::spare22, &M::spare23, &M::spare24,
        &M::transferParmsIn, &M::spare27, &M::spare28, &M::spare29, &M::spare30, &M::spare31,
        &M::spare32, &M::spare33, &M::spare34, &M::subSystemStatusOut, &M::channelInfoOut,
        &M::arrayInfoOut, &M::virtDevInfoOut, &M::loopInfoOut, &M::subSystemInfoOut,
        &M::spare59, &M::spare61, &M::adapterStatisticsOut, &M::deviceStatisticsOut,
        &M::virtDevStatisticsOut, &M::spare65,
    };
    jint zero = 0;
    for (auto s : slots)
        zero += (own.*s)(env, o) == 0;
    return zero;
}
