// The record marshaller.
#include "marshaller.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace stavrin {

RecordMarshaller* marshaller = nullptr;

namespace field {

jmethodID methodOf(JNIEnv* env, jobject o, const char* name, const char* sig) {
    jclass c = env->GetObjectClass(o);
    jmethodID m = env->GetMethodID(c, name, sig);
    env->DeleteLocalRef(c);
    return m;
}

jfieldID fieldOf(JNIEnv* env, jobject o, const char* name, const char* sig) {
    jclass c = env->GetObjectClass(o);
    jfieldID f = env->GetFieldID(c, name, sig);
    env->DeleteLocalRef(c);
    return f;
}

namespace {

// A field the Java class lacks is skipped: its look-up error is cleared so the conversion
// goes on with the fields that are there.
jfieldID fid(JNIEnv* env, jobject o, const char* name, const char* sig) {
    if (!o)
        return nullptr;
    jfieldID f = fieldOf(env, o, name, sig);
    if (!f)
        env->ExceptionClear();
    return f;
}

}  // namespace

jint getI(JNIEnv* env, jobject o, const char* name) {
    jfieldID f = fid(env, o, name, "I");
    return f ? env->GetIntField(o, f) : 0;
}

jlong getJ(JNIEnv* env, jobject o, const char* name) {
    jfieldID f = fid(env, o, name, "J");
    return f ? env->GetLongField(o, f) : 0;
}

void setI(JNIEnv* env, jobject o, const char* name, jint v) {
    if (jfieldID f = fid(env, o, name, "I"))
        env->SetIntField(o, f, v);
}

void setS(JNIEnv* env, jobject o, const char* name, jshort v) {
    if (jfieldID f = fid(env, o, name, "S"))
        env->SetShortField(o, f, v);
}

void setB(JNIEnv* env, jobject o, const char* name, jbyte v) {
    if (jfieldID f = fid(env, o, name, "B"))
        env->SetByteField(o, f, v);
}

void setZ(JNIEnv* env, jobject o, const char* name, bool v) {
    if (jfieldID f = fid(env, o, name, "Z"))
        env->SetBooleanField(o, f, v ? JNI_TRUE : JNI_FALSE);
}

void setJ(JNIEnv* env, jobject o, const char* name, uint32_t v) {
    if (jfieldID f = fid(env, o, name, "J"))
        env->SetLongField(o, f, (jlong)(uint64_t)v);
}

jshort getS(JNIEnv* env, jobject o, const char* name) {
    jfieldID f = fid(env, o, name, "S");
    return f ? env->GetShortField(o, f) : 0;
}

jbyte getB(JNIEnv* env, jobject o, const char* name) {
    jfieldID f = fid(env, o, name, "B");
    return f ? env->GetByteField(o, f) : 0;
}

void getBytes(JNIEnv* env, jobject o, const char* name, uint8_t* dst, uint32_t n) {
    auto array = static_cast<jbyteArray>(getObj(env, o, name, "[B"));
    if (!array)
        return;
    jsize len = env->GetArrayLength(array);
    env->GetByteArrayRegion(array, 0, std::min<jsize>(len, (jsize)n), reinterpret_cast<jbyte*>(dst));
    env->DeleteLocalRef(array);
}

jobject getObj(JNIEnv* env, jobject o, const char* name, const char* sig) {
    jfieldID f = fid(env, o, name, sig);
    return f ? env->GetObjectField(o, f) : nullptr;
}

void setBytes(JNIEnv* env, jobject o, const char* name, const uint8_t* src, uint32_t n) {
    auto a = static_cast<jbyteArray>(getObj(env, o, name, "[B"));
    if (!a)
        return;
    jsize len = env->GetArrayLength(a);
    uint32_t k = std::min<uint32_t>((uint32_t)len, n);
    if (k)
        env->SetByteArrayRegion(a, 0, (jsize)k, reinterpret_cast<const jbyte*>(src));
    env->DeleteLocalRef(a);
}

void setChars(JNIEnv* env, jobject o, const char* name, const uint8_t* src, uint32_t n) {
    auto a = static_cast<jcharArray>(getObj(env, o, name, "[C"));
    if (!a)
        return;
    jsize len = env->GetArrayLength(a);
    uint32_t k = std::min<uint32_t>((uint32_t)len, n);
    jchar* e = env->GetCharArrayElements(a, nullptr);
    if (e) {
        for (uint32_t i = 0; i < k; i++)
            e[i] = src[i];
        env->ReleaseCharArrayElements(a, e, 0);
    }
    env->DeleteLocalRef(a);
}

bool threw(JNIEnv* env) {
    if (!env->ExceptionCheck())
        return false;
    env->ExceptionClear();
    return true;
}

bool has(JNIEnv* env, jobject o, const char* name, const char* sig) {
    jfieldID f = fieldOf(env, o, name, sig);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return false;
    }
    return f != nullptr;
}

}  // namespace field

using namespace field;

namespace {

// Calls a holder's setter or getter by name.
void callVoid(JNIEnv* env, jobject o, const char* name, const char* sig, jvalue v) {
    if (jmethodID m = methodOf(env, o, name, sig)) {
        env->CallVoidMethodA(o, m, &v);
        threw(env);
    }
}

// Runs `fill` on the object in a field, then drops the reference.
template <class F>
void sub(JNIEnv* env, jobject o, const char* name, const char* sig, F fill) {
    jobject s = getObj(env, o, name, sig);
    if (s) {
        fill(s);
        env->DeleteLocalRef(s);
    }
}

}  // namespace

int RecordMarshaller::none(JNIEnv* env, jobject o) {
    if (o)
        env->DeleteLocalRef(env->GetObjectClass(o));
    return 0;
}

// ---------------------------------------------------------------------------------------
// Java to native

#define STAVRIN_ADDR_FIELDS(X)                                                                \
    X(iSystemID) X(iEnclosureID) X(iSubSysID) X(iLoopID) X(iAdapterID) X(iVirtDevID) X(iArrayID) \
    X(iChannelID) X(iPhysDevID) X(iLunID) X(iResv1) X(iResv2) X(iResv3) X(iResv4)
// The return record's fields, all Java ints; the size record's, all Java longs.
#define STAVRIN_RET_FIELDS(X) \
    X(iReturnCode) X(iAPIReturnCode) X(iIOCTLReturnCode) X(iRetryNumber) X(iunSignedReturnValue) X(iSignedReturnValue)
#define STAVRIN_SIZE_FIELDS(X) X(lSectorCount) X(lSectorSize) X(lMultiplier)

int RecordMarshaller::storAddrIn(JNIEnv* env, jobject o, StorageAddress* a) {
#define STAVRIN_GET(f) a->f = (uint16_t)getI(env, o, #f);
    STAVRIN_ADDR_FIELDS(STAVRIN_GET)
#undef STAVRIN_GET
    a->lMap = (uint32_t)getJ(env, o, "lMap");
    auto name = static_cast<jcharArray>(getObj(env, o, "cDllName", "[C"));
    if (name) {
        jsize n = env->GetArrayLength(name);
        jchar* e = env->GetCharArrayElements(name, nullptr);
        if (e) {
            for (jsize i = 0; i < std::min<jsize>(n, 8); i++)
                a->cDllName[i] = (uint8_t)e[i];
            env->ReleaseCharArrayElements(name, e, 0);
        }
        env->DeleteLocalRef(name);
    }
    return 0;
}

int RecordMarshaller::deviceSizeIn(JNIEnv* env, jobject o, DeviceSize* s) {
#define STAVRIN_GET(f) s->f = (uint32_t)getJ(env, o, #f);
    STAVRIN_SIZE_FIELDS(STAVRIN_GET)
#undef STAVRIN_GET
    return 0;
}

namespace {

// A String field's UTF-8 bytes into a text field of `room` bytes, cut to fit and terminated.
void textIn(JNIEnv* env, jobject o, const char* name, char* dst, size_t room) {
    dst[0] = 0;
    auto s = static_cast<jstring>(getObj(env, o, name, "Ljava/lang/String;"));
    if (!s)
        return;
    if (const char* u = env->GetStringUTFChars(s, nullptr)) {
        size_t n = std::min(std::strlen(u), room - 1);
        std::memcpy(dst, u, n);
        dst[n] = 0;
        env->ReleaseStringUTFChars(s, u);
    }
    env->DeleteLocalRef(s);
}

}  // namespace

int RecordMarshaller::eventIn(JNIEnv* env, jobject o, EventRecord* e) {
    e->eventType = (uint16_t)getI(env, o, "eventType");
    e->eventCode = (uint32_t)getI(env, o, "eventCode");
    textIn(env, o, "eventString", e->eventString, sizeof e->eventString);
    jmethodID m = methodOf(env, o, "getEventDateTime", "()J");
    e->eventTime = m ? (uint32_t)env->CallLongMethod(o, m) : 0;
    if (threw(env))
        return STOR_INVALID;
    textIn(env, o, "fru", e->fru, sizeof e->fru);
    return 0;
}

int RecordMarshaller::bufferIn(JNIEnv* env, jobject o, uint8_t** buffer, uint32_t* blockLength,
                               uint32_t* xferLength) {
    auto array = static_cast<jbyteArray>(getObj(env, o, "byteArray", "[B"));
    jint xfer = getI(env, o, "iBytesXferLen");
    jint block = getI(env, o, "iBlockLength");
    *xferLength = (uint32_t)xfer;
    *blockLength = (uint32_t)block;
    delete[] *buffer;
    *buffer = nullptr;
    auto release = [&](int rc) {
        if (array)
            env->DeleteLocalRef(array);
        return rc;
    };
    jsize len = array ? env->GetArrayLength(array) : 0;
    int64_t bytes = 4 * (int64_t)block;
    if (block < 0 || xfer < 0 || xfer > bytes || xfer > len)
        return release(STOR_INVALID);
    // One spare word so a zero-length buffer is still a buffer. A size the address space
    // cannot hold is no memory, not a smaller buffer.
    if (bytes > INT32_MAX - 4)
        return release(STOR_NO_PROVIDER);
    *buffer = new (std::nothrow) uint8_t[(size_t)bytes + 4]();
    if (!*buffer)
        return release(STOR_NO_PROVIDER);
    if (xfer)
        env->GetByteArrayRegion(array, 0, xfer, reinterpret_cast<jbyte*>(*buffer));
    return release(0);
}

int RecordMarshaller::addrListIn(JNIEnv* env, jobject o, StorageAddress** list, uint32_t* bytes,
                                 uint32_t* count) {
    jmethodID countOf = methodOf(env, o, "getAddressCount", "()I");
    if (!countOf) {
        env->ExceptionClear();
        return STOR_NO_PROVIDER;
    }
    jmethodID get = methodOf(env, o, "getAddress", "(I)" STAVRIN_SIG("StorAddr"));
    if (!get) {
        env->ExceptionClear();
        return STOR_NOT_FOUND;
    }
    jint held = env->CallIntMethod(o, countOf);
    if (threw(env) || held < 0 || *count > (uint32_t)held)
        return STOR_INVALID;
    delete[] *list;
    *list = new (std::nothrow) StorageAddress[*count + 1]();
    if (!*list)
        return STOR_NO_PROVIDER;
    *bytes = *count * sizeof(StorageAddress);
    for (uint32_t i = 0; i < *count; i++) {
        jobject a = env->CallObjectMethod(o, get, (jint)i);
        if (threw(env) || !a)
            return STOR_INVALID;
        StorageAddress rec{};
        storAddrIn(env, a, &rec);
        (*list)[i] = rec;
        env->DeleteLocalRef(a);
    }
    return 0;
}

int RecordMarshaller::intHolderIn(JNIEnv* env, jobject o, uint32_t* value) {
    jmethodID m = methodOf(env, o, "getInt", "()I");
    *value = m ? (uint32_t)env->CallIntMethod(o, m) : 0;
    return threw(env) ? STOR_INVALID : 0;
}

namespace {

// A holder's value through its getter; false when the getter is missing or throws.
bool holderValue(JNIEnv* env, jobject o, const char* name, const char* sig, jvalue* v) {
    jmethodID m = methodOf(env, o, name, sig);
    if (m) {
        switch (sig[2]) {
        case 'S': v->s = env->CallShortMethod(o, m); break;
        case 'J': v->j = env->CallLongMethod(o, m); break;
        default: v->z = env->CallBooleanMethod(o, m); break;
        }
    }
    return !threw(env) && m;
}

}  // namespace

int RecordMarshaller::shortHolderIn(JNIEnv* env, jobject o, uint16_t* value) {
    jvalue v{};
    if (!holderValue(env, o, "getShort", "()S", &v))
        return STOR_INVALID;
    *value = (uint16_t)v.s;
    return 0;
}

int RecordMarshaller::longHolderIn(JNIEnv* env, jobject o, uint32_t* value) {
    jvalue v{};
    if (!holderValue(env, o, "getLong", "()J", &v))
        return STOR_INVALID;
    *value = longIn(v.j);
    return 0;
}

int RecordMarshaller::booleanHolderIn(JNIEnv* env, jobject o, uint8_t* value) {
    jvalue v{};
    if (!holderValue(env, o, "getBoolean", "()Z", &v))
        return STOR_INVALID;
    *value = (uint8_t)v.z;
    return 0;
}

int RecordMarshaller::storRetIn(JNIEnv* env, jobject o, StorageReturn* r) {
#define STAVRIN_GET(f) r->f = (decltype(r->f))getI(env, o, #f);
    STAVRIN_RET_FIELDS(STAVRIN_GET)
#undef STAVRIN_GET
    return 0;
}

int RecordMarshaller::versionIn(JNIEnv* env, jobject o, Version* v) {
    v->iMajorVersion = getI(env, o, "iMajorVersion");
    v->iMinorVersion = getI(env, o, "iMinorVersion");
    v->iMaintVersion = getI(env, o, "iMaintVersion");
    getBytes(env, o, "baTextVersion", v->baTextVersion, sizeof v->baTextVersion);
    v->b3MValid = (uint8_t)getB(env, o, "b3MValid");
    v->bTextValid = (uint8_t)getB(env, o, "bTextValid");
    v->sResv = getS(env, o, "sResv");
    return 0;
}

int RecordMarshaller::arraySizeIn(JNIEnv* env, jobject o, DeviceSize* s) {
    return deviceSizeIn(env, o, s);
}

uint32_t RecordMarshaller::longIn(jlong v) { return (uint32_t)v; }

jlong RecordMarshaller::longOut(uint32_t v) { return (jlong)(uint64_t)v; }

uint32_t RecordMarshaller::words(uint32_t* second) {
    *second = word2;
    return word1;
}

// The slots with nothing to convert.
#define STAVRIN_NOOP(name) \
    int RecordMarshaller::name(JNIEnv* env, jobject o) { return none(env, o); }
STAVRIN_NOOP(spare6) STAVRIN_NOOP(spare7) STAVRIN_NOOP(spare8) STAVRIN_NOOP(spare9)
STAVRIN_NOOP(spare13) STAVRIN_NOOP(spare14) STAVRIN_NOOP(spare15)
STAVRIN_NOOP(spare19) STAVRIN_NOOP(spare20) STAVRIN_NOOP(spare21) STAVRIN_NOOP(spare22)
STAVRIN_NOOP(spare23) STAVRIN_NOOP(spare24) STAVRIN_NOOP(transferParmsIn)
STAVRIN_NOOP(spare27) STAVRIN_NOOP(spare28) STAVRIN_NOOP(spare29) STAVRIN_NOOP(spare30)
STAVRIN_NOOP(spare31) STAVRIN_NOOP(spare32) STAVRIN_NOOP(spare33) STAVRIN_NOOP(spare34)
STAVRIN_NOOP(subSystemStatusOut) STAVRIN_NOOP(channelInfoOut) STAVRIN_NOOP(arrayInfoOut)
STAVRIN_NOOP(virtDevInfoOut) STAVRIN_NOOP(loopInfoOut) STAVRIN_NOOP(subSystemInfoOut)
STAVRIN_NOOP(spare59) STAVRIN_NOOP(spare61) STAVRIN_NOOP(adapterStatisticsOut)
STAVRIN_NOOP(deviceStatisticsOut) STAVRIN_NOOP(virtDevStatisticsOut) STAVRIN_NOOP(spare65)
#undef STAVRIN_NOOP

// ---------------------------------------------------------------------------------------
// Native to Java: the common records

int RecordMarshaller::storRetOut(JNIEnv* env, jobject o, const StorageReturn& r) {
#define STAVRIN_SET(f) setI(env, o, #f, (jint)r.f);
    STAVRIN_RET_FIELDS(STAVRIN_SET)
#undef STAVRIN_SET
    return 0;
}

int RecordMarshaller::storAddrOut(JNIEnv* env, jobject o, const StorageAddress& a) {
#define STAVRIN_SET(f) setI(env, o, #f, a.f);
    STAVRIN_ADDR_FIELDS(STAVRIN_SET)
#undef STAVRIN_SET
    setJ(env, o, "lMap", a.lMap);
    setChars(env, o, "cDllName", a.cDllName, 8);
    return 0;
}

int RecordMarshaller::versionOut(JNIEnv* env, jobject o, const Version& v) {
    setI(env, o, "iMajorVersion", v.iMajorVersion);
    setI(env, o, "iMinorVersion", v.iMinorVersion);
    setI(env, o, "iMaintVersion", v.iMaintVersion);
    setBytes(env, o, "baTextVersion", v.baTextVersion, 16);
    setB(env, o, "b3MValid", (jbyte)v.b3MValid);
    setB(env, o, "bTextValid", (jbyte)v.bTextValid);
    setS(env, o, "sResv", v.sResv);
    return 0;
}

int RecordMarshaller::adapterTypeOut(JNIEnv* env, jobject o, const AdapterType& t) {
    setS(env, o, "sCmndType", t.sCmndType);
    setS(env, o, "sResv1", t.sResv1);
    setI(env, o, "iResv2", t.iResv2);
    setChars(env, o, "cScsiVendorId", t.cScsiVendorId, 8);
    setJ(env, o, "lArchitecture", t.lArchitecture);
    setJ(env, o, "lFamily", t.lFamily);
    setJ(env, o, "lImplementation", t.lImplementation);
    return 0;
}

int RecordMarshaller::dllTypeOut(JNIEnv* env, jobject o, const DllType& t) {
    // The adapter type's fields with the library name between vendor and architecture.
    AdapterType a{};
    a.sCmndType = t.sCmndType;
    a.sResv1 = t.sResv1;
    a.iResv2 = t.iResv2;
    std::memcpy(a.cScsiVendorId, t.cScsiVendorId, 8);
    a.lArchitecture = t.lArchitecture;
    a.lFamily = t.lFamily;
    a.lImplementation = t.lImplementation;
    adapterTypeOut(env, o, a);
    setBytes(env, o, "baDllName", t.baDllName, 8);
    return 0;
}

int RecordMarshaller::maxValuesOut(JNIEnv* env, jobject o, const MaxValues& m) {
    setI(env, o, "iMaxSystem", m.iMaxSystem);
    setI(env, o, "iMaxSubSys", m.iMaxSubSys);
    setI(env, o, "iMaxLoop", m.iMaxLoop);
    setI(env, o, "iMaxAdapter", m.iMaxAdapter);
    setI(env, o, "iMaxVirtDev", m.iMaxVirtDev);
    setI(env, o, "iMaxArray", m.iMaxArray);
    setI(env, o, "iMaxChannel", m.iMaxChannel);
    setI(env, o, "iMaxPhysDev", m.iMaxPhysDev);
    setI(env, o, "iMaxLun", m.iMaxLun);
    setI(env, o, "iMaxResv1", m.iMaxResv1);
    setI(env, o, "iMaxResv2", m.iMaxResv2);
    setI(env, o, "iMaxResv3", m.iMaxResv3);
    setI(env, o, "iMaxResv4", m.iMaxResv4);
    return 0;
}

int RecordMarshaller::adapterStatusOut(JNIEnv* env, jobject o, const AdapterStatus& s) {
    setI(env, o, "iAdapStatus", (jint)s.iAdapStatus);
    setI(env, o, "iStatusQual", (jint)s.iStatusQual);
    setI(env, o, "iAdapState", (jint)s.iAdapState);
    setI(env, o, "iStateQual", (jint)s.iStateQual);
    setJ(env, o, "lDetectedRC", s.lDetectedRC);
    setJ(env, o, "lAdapMisc", s.lAdapMisc);
    return 0;
}

int RecordMarshaller::adapterInfoOut(JNIEnv* env, jobject o, const AdapterInfo& i) {
    setI(env, o, "iAdapNum", i.iAdapNum);
    setI(env, o, "iAdapLocTyp", i.iAdapLocTyp);
    setI(env, o, "iAdapLocNum", i.iAdapLocNum);
    setI(env, o, "iAdapChanCount", i.iAdapChanCount);
    setJ(env, o, "lAdapBIOSSize", i.lAdapBIOSSize);
    setJ(env, o, "lAdapFirmSize", i.lAdapFirmSize);
    sub(env, o, "oAdapVers", STAVRIN_SIG("Version"), [&](jobject s) { versionOut(env, s, i.oAdapVers); });
    sub(env, o, "oAdapBIOSVers", STAVRIN_SIG("Version"), [&](jobject s) { versionOut(env, s, i.oAdapBIOSVers); });
    sub(env, o, "oAdapFirmVers", STAVRIN_SIG("Version"), [&](jobject s) { versionOut(env, s, i.oAdapFirmVers); });
    sub(env, o, "oAdapType", STAVRIN_SIG("AdapterType"), [&](jobject s) { adapterTypeOut(env, s, i.oAdapType); });
    sub(env, o, "oAdapAddr", STAVRIN_SIG("StorAddr"), [&](jobject s) { storAddrOut(env, s, i.oAdapAddr); });
    return 0;
}

int RecordMarshaller::raidAdapterInfoOut(JNIEnv* env, jobject o, const RaidAdapterInfo& i) {
    setI(env, o, "iVirtDevCount", i.iVirtDevCount);
    return adapterInfoOut(env, o, i.info);
}

int RecordMarshaller::deviceSizeOut2(JNIEnv* env, jobject o, const DeviceSize& s) {
    return deviceSizeOut(env, o, s);
}

int RecordMarshaller::deviceSizeOut(JNIEnv* env, jobject o, const DeviceSize& s) {
#define STAVRIN_SET(f) setJ(env, o, #f, s.f);
    STAVRIN_SIZE_FIELDS(STAVRIN_SET)
#undef STAVRIN_SET
    return 0;
}

int RecordMarshaller::inquiryOut(JNIEnv* env, jobject o, const uint8_t* q) {
    struct Bits { const char* name; uint8_t byte, shift, mask; };
    static const Bits bits[] = {
        {"bDeviceType", 0, 0, 0x1F}, {"bDeviceTypeQual", 0, 5, 0x07}, {"bDeviceTypeMod", 1, 0, 0x7F},
        {"bRemovablemedia", 1, 7, 1}, {"bANSIVersion", 2, 0, 7}, {"bECMAVersion", 2, 3, 7},
        {"bISOVersion", 2, 6, 3}, {"bRestDataFor", 3, 0, 0x0F}, {"bTermIoProc", 3, 6, 1},
        {"bAsynEvntNot", 3, 7, 1}, {"bAddSenseLength", 4, 0, 0xFF}, {"bEncSer", 6, 6, 1},
        {"bSoftReset", 7, 0, 1}, {"bCmndQueue", 7, 1, 1}, {"bLinkedCmnds", 7, 3, 1},
        {"bSynchronous", 7, 4, 1}, {"bWide16Bit", 7, 5, 1}, {"bWide32Bit", 7, 6, 1},
        {"bRelativeAddr", 7, 7, 1},
    };
    for (const Bits& b : bits)
        setB(env, o, b.name, (jbyte)((q[b.byte] >> b.shift) & b.mask));
    setBytes(env, o, "bVendorId", q + 8, 8);
    setBytes(env, o, "bProductId", q + 16, 16);
    setBytes(env, o, "bProductRevLevel", q + 32, 4);
    setBytes(env, o, "bVendorSpecific", q + 36, 20);
    setBytes(env, o, "bVendorData", q + 96, 160);
    return 0;
}

int RecordMarshaller::deviceInfoOut(JNIEnv* env, jobject o, const DeviceInfo& d) {
    setS(env, o, "sDevType", (jshort)d.sDevType);
    setS(env, o, "sDevWidth", (jshort)d.sDevWidth);
    setS(env, o, "sDevSpeed", (jshort)d.sDevSpeed);
    setS(env, o, "sDevState", (jshort)d.sDevState);
    setS(env, o, "sSerialNumSize", (jshort)d.sSerialNumSize);
    setS(env, o, "sResv", (jshort)d.sResv);
    setJ(env, o, "lDevParms", d.lDevParms);
    setJ(env, o, "lDevFirmSize", d.lDevFirmSize);
    setZ(env, o, "blInqDataValid", d.blInqDataValid != 0);
    sub(env, o, "oDevFirmVers", STAVRIN_SIG("Version"), [&](jobject s) { versionOut(env, s, d.oDevFirmVers); });
    sub(env, o, "oDevAddr", STAVRIN_SIG("StorAddr"), [&](jobject s) { storAddrOut(env, s, d.oDevAddr); });
    sub(env, o, "oDevSize", STAVRIN_SIG("DeviceSize"), [&](jobject s) { deviceSizeOut(env, s, d.oDevSize); });
    sub(env, o, "oDevInq", STAVRIN_SIG("ScsiInquiryData"), [&](jobject s) { inquiryOut(env, s, d.oDevInq); });
    return 0;
}

int RecordMarshaller::bufferOut(JNIEnv* env, jobject o, const uint8_t* buffer, uint32_t xfer) {
    auto array = static_cast<jbyteArray>(getObj(env, o, "byteArray", "[B"));
    uint32_t len = array ? (uint32_t)env->GetArrayLength(array) : 0;
    uint32_t n = xfer < len ? xfer : len;
    if (n && buffer)
        env->SetByteArrayRegion(array, 0, (jsize)n, reinterpret_cast<const jbyte*>(buffer));
    else
        n = 0;
    setI(env, o, "iBytesXferLen", (jint)n);
    if (array)
        env->DeleteLocalRef(array);
    return 0;
}

// ---------------------------------------------------------------------------------------
// Native to Java: enclosures, lists and holders

int RecordMarshaller::safteConfigOut(JNIEnv* env, jobject o, const EnclosureConfig& c) {
    setS(env, o, "sFanCount", c.sFanCount);
    setS(env, o, "sPowerSupplyCount", c.sPowerSupplyCount);
    setS(env, o, "sDeviceSlotCount", c.sDeviceSlotCount);
    setS(env, o, "sDoorLockPresent", c.sDoorLockPresent);
    setS(env, o, "sTempSensorCount", c.sTempSensorCount);
    setS(env, o, "sAudibleAlarmPresent", c.sAudibleAlarmPresent);
    setBytes(env, o, "bReserved", c.bReserved, sizeof c.bReserved);
    setS(env, o, "sVendorUniqueBytes", c.sVendorUniqueBytes);
    return 0;
}

int RecordMarshaller::safteStatusOut(JNIEnv* env, jobject o, const EnclosureStatus& s) {
    setBytes(env, o, "bFanStatus", s.bFanStatus, 3);
    setBytes(env, o, "bPowerSupplyStatus", s.bPowerSupplyStatus, 3);
    setBytes(env, o, "bSlotScsiId", s.bSlotScsiId, 14);
    setB(env, o, "bDoorLockStatus", (jbyte)s.bDoorLockStatus);
    setB(env, o, "bSpeakerStatus", (jbyte)s.bSpeakerStatus);
    setBytes(env, o, "bTempSensorStatus", s.bTempSensorStatus, 2);
    setB(env, o, "bTempOutOfRangeFlag1", (jbyte)s.bTempOutOfRangeFlag1);
    setB(env, o, "bTempOutOfRangeFlag2", (jbyte)s.bTempOutOfRangeFlag2);
    setB(env, o, "bVendorUniqueByteCount", (jbyte)s.bVendorUniqueByteCount);
    setBytes(env, o, "bVendorUniqueBytes", s.bVendorUniqueBytes, sizeof s.bVendorUniqueBytes);
    return 0;
}

int RecordMarshaller::sesPageOut(JNIEnv* env, jobject o, const ElementDescPage& p) {
    setB(env, o, "bPageCode", (jbyte)p.bPageCode);
    setB(env, o, "bResv1", (jbyte)p.bResv1);
    setS(env, o, "sPageLength", (jshort)p.sPageLength);
    setI(env, o, "iGenerationCode", (jint)p.iGenerationCode);
    setChars(env, o, "caVpdData", p.caVpdData, sizeof p.caVpdData);
    return 0;
}

int RecordMarshaller::vpdOut(JNIEnv* env, jobject o, const uint8_t* p, uint32_t pageBytes) {
    setB(env, o, "bDeviceType", (jbyte)(p[0] & 0x1F));
    setB(env, o, "bDeviceTypeQual", (jbyte)(p[0] >> 5));
    setB(env, o, "bPageCode", (jbyte)p[1]);
    setB(env, o, "bReserved1", (jbyte)p[2]);
    setB(env, o, "bPageLength", (jbyte)p[3]);
    setB(env, o, "bAsciiLength", (jbyte)p[4]);
    setChars(env, o, "caVendorSpecific", p + 5, pageBytes - 5);
    return 0;
}

int RecordMarshaller::addrListOut(JNIEnv* env, jobject o, const StorageAddress* list,
                                  uint32_t count) {
    jmethodID ensure = methodOf(env, o, "ensureCapacity", "(I)V");
    if (!ensure)
        return STOR_NO_PROVIDER;
    env->CallVoidMethod(o, ensure, (jint)count);
    if (threw(env))
        return STOR_NO_PROVIDER;
    jmethodID clear = methodOf(env, o, "clearAllAddresses", "()V");
    if (!clear)
        return STOR_NO_PROVIDER;
    env->CallVoidMethod(o, clear);
    if (threw(env))
        return STOR_NO_PROVIDER;
    jmethodID create = methodOf(env, o, "createNewAddress", "(IIIIIIIIIIIIIIJ[C)V");
    if (!create)
        return STOR_NO_PROVIDER;
    for (uint32_t i = 0; i < count; i++) {
        const StorageAddress& a = list[i];
        jcharArray name = env->NewCharArray(8);
        if (!name)
            return STOR_NO_PROVIDER;
        jchar chars[8];
        for (int k = 0; k < 8; k++)
            chars[k] = a.cDllName[k];
        env->SetCharArrayRegion(name, 0, 8, chars);
        env->CallVoidMethod(o, create, (jint)a.iSystemID, (jint)a.iEnclosureID, (jint)a.iSubSysID,
                            (jint)a.iLoopID, (jint)a.iAdapterID, (jint)a.iVirtDevID,
                            (jint)a.iArrayID, (jint)a.iChannelID, (jint)a.iPhysDevID,
                            (jint)a.iLunID, (jint)a.iResv1, (jint)a.iResv2, (jint)a.iResv3,
                            (jint)a.iResv4, (jlong)(uint64_t)a.lMap, name);
        env->DeleteLocalRef(name);
        if (threw(env))
            return STOR_NO_PROVIDER;
    }
    return 0;
}

int RecordMarshaller::intHolderOut(JNIEnv* env, jobject o, uint32_t v) {
    jvalue a;
    a.i = (jint)v;
    callVoid(env, o, "setInt", "(I)V", a);
    return 0;
}

int RecordMarshaller::shortHolderOut(JNIEnv* env, jobject o, uint16_t v) {
    jvalue a;
    a.s = (jshort)v;
    callVoid(env, o, "setShort", "(S)V", a);
    return 0;
}

int RecordMarshaller::longHolderOut(JNIEnv* env, jobject o, uint32_t v) {
    jvalue a;
    a.j = (jlong)(uint64_t)v;
    callVoid(env, o, "setLong", "(J)V", a);
    return 0;
}

int RecordMarshaller::booleanHolderOut(JNIEnv* env, jobject o, uint8_t v) {
    jvalue a;
    a.z = v ? JNI_TRUE : JNI_FALSE;
    callVoid(env, o, "setBoolean", "(Z)V", a);
    return 0;
}

// ---------------------------------------------------------------------------------------
// Native to Java: adapter services

int RecordMarshaller::failoverOut(JNIEnv* env, jobject o, const FailoverRecord& f) {
    setJ(env, o, "lClusterBit", f.lClusterBit);
    setJ(env, o, "lFailoverPair", f.lFailoverPair);
    setJ(env, o, "lFailoverBackup", f.lFailoverBackup);
    setBytes(env, o, "baHostId", f.baHostId, 13);
    setBytes(env, o, "baPartnerHostId", f.baPartnerHostId, 13);
    return 0;
}

int RecordMarshaller::batteryCacheOut(JNIEnv* env, jobject o, const uint8_t* q, uint32_t bytes) {
    // A boolean field holds true or false; the error bit is not stored as its mask value.
    setZ(env, o, "blUnrecoverableError", (q[1] & 0x20) != 0);
    setB(env, o, "bErrorCode", (jbyte)q[67]);
    if (bytes >= 212) {
        setBytes(env, o, "baConfiguredSerial", q + 196, 8);
        setBytes(env, o, "baInstalledSerial", q + 204, 8);
    }
    return 0;
}

int RecordMarshaller::initiatorsOut(JNIEnv* env, jobject o, const InitiatorRecord& r) {
    setB(env, o, "bNumChannels", (jbyte)r.bNumChannels);
    uint8_t ids[4];
    for (int i = 0; i < 4; i++)
        ids[i] = (uint8_t)r.baInitiators[i];
    setBytes(env, o, "baInitiators", ids, 4);
    setB(env, o, "bFriendlySlotNumber", (jbyte)r.bFriendlySlotNumber);
    setB(env, o, "bAdapterType", (jbyte)r.bAdapterType);
    setB(env, o, "bStripeSize", (jbyte)r.bStripeSize);
    return 0;
}

int RecordMarshaller::hotSlotsOut(JNIEnv* env, jobject o, uint32_t mask) {
    auto a = static_cast<jbooleanArray>(getObj(env, o, "blaHotSlots", "[Z"));
    if (!a)
        return 0;
    jsize n = env->GetArrayLength(a);
    if (jboolean* e = env->GetBooleanArrayElements(a, nullptr)) {
        for (jsize i = 0; i < n; i++)
            e[i] = (i < 32 && (mask >> i & 1)) ? JNI_TRUE : JNI_FALSE;
        env->ReleaseBooleanArrayElements(a, e, 0);
    }
    env->DeleteLocalRef(a);
    return 0;
}

int RecordMarshaller::adapterFruOut(JNIEnv* env, jobject o, AdapterFru f) {
    setB(env, o, "bWhoAmI", (jbyte)f.bWhoAmI);
    setBytes(env, o, "bPad1", f.bPad1, 15);
    setBytes(env, o, "bPartNum", f.bPartNum, 16);
    setBytes(env, o, "bEC", f.bEC, 16);
    setBytes(env, o, "bSN", f.bSN, 16);
    setBytes(env, o, "bManufacture", f.bManufacture, 16);
    setBytes(env, o, "bCardFru", f.bCardFru, 16);
    setBytes(env, o, "bBatteryFru", f.bBatteryFru, 16);
    setBytes(env, o, "bPad2", f.bPad2, 80);
    return 0;
}

int RecordMarshaller::batteryOut(JNIEnv* env, jobject o, ExtendedBattery b) {
    setI(env, o, "iTemperature", b.iTemperature);
    setI(env, o, "iAbnormalTemperature", b.iAbnormalTemperature);
    setI(env, o, "iPercentCharged", b.iPercentCharged);
    return 0;
}

int RecordMarshaller::limitsOut(JNIEnv* env, jobject o) {
    setI(env, o, "iMaxLogicalDrives", 8);
    setI(env, o, "iMaxArrays", 8);
    setI(env, o, "iMaxSpannedArrays", 4);
    setI(env, o, "iMaxChannels", 4);
    setI(env, o, "iMaxSCSIID", 15);
    setI(env, o, "iMaxDevicesPerArray", 16);
    setI(env, o, "iMaxControllers", 20);
    return 0;
}

// ---------------------------------------------------------------------------------------
// Native to Java: supported features and the RAID configuration

namespace {

struct FeatureField {
    const char* name;
    uint8_t byte, shift, width;
    bool optional;   // looked up with a test: a class without it is accepted
};

const FeatureField kFeatures[] = {
    {"iPosRelLevel", 0, 0, 4, false}, {"iPosTstLevel", 0, 4, 4, false},
    {"iBBCacheRelLevel", 1, 0, 4, true}, {"iBBCacheTstLevel", 1, 4, 4, true},
    {"iResv1", 2, 0, 7, false}, {"iPlatformValid", 2, 7, 1, false},
    {"iAdapType", 3, 0, 8, false},
    {"iHARelLevel", 4, 0, 4, false}, {"iHATstLevel", 4, 4, 4, false},
    {"iBiosDisCacheRL", 5, 0, 2, false}, {"iBiosDisCacheTL", 5, 2, 2, false},
    {"iHardDrvFRU", 5, 4, 2, false}, {"iOSSRelLevel", 5, 6, 2, false},
    {"iOSSTstLevel", 6, 0, 2, false}, {"iIdDrvRL", 6, 2, 2, false},
    {"iIdDrvTL", 6, 4, 2, false}, {"iFCRelLevel", 6, 6, 2, false},
    {"iFCTstLevel", 7, 0, 2, false}, {"iU16DrvRelLvl", 7, 2, 2, false},
    {"iU16DrvTstLvl", 7, 4, 2, false}, {"iResv2", 7, 6, 2, false},
    {"iLDMRelLevel", 8, 0, 4, false}, {"iLDMTstLevel", 8, 4, 4, false},
    {"iOSIRelLevel", 9, 0, 2, false}, {"iOSITstLevel", 9, 2, 2, false},
    {"iHSRRelLevel", 9, 4, 2, false}, {"iHSRTstLevel", 9, 6, 2, false},
    {"iDSCRelLevel", 10, 0, 2, false}, {"iDSCTstLevel", 10, 2, 2, false},
    {"iAutoSyncRL", 10, 4, 2, false}, {"iAutoSyncTL", 10, 6, 2, false},
    {"iAdapRARL", 11, 0, 2, false}, {"iAdapRATL", 11, 2, 2, false},
    {"iR5ERelLevel", 11, 4, 2, false}, {"iR5ETstLevel", 11, 6, 2, false},
    {"iELFRelLevel", 12, 0, 8, false}, {"iELFTstLevel", 13, 0, 8, false},
    {"iFFDCRelLevel", 14, 0, 2, true}, {"iFFDCTstLevel", 14, 2, 2, true},
    {"ilRealTimeRL", 14, 4, 2, true}, {"ilRealTimeTL", 14, 6, 2, true},
    {"iU160RelLevel", 15, 0, 3, true}, {"iU160TstLevel", 15, 3, 3, true},
    {"iResv4", 15, 6, 2, false},
    {"iVarMaxCmdRL", 16, 0, 2, true}, {"iVarMaxCmdTL", 16, 2, 2, true},
    {"iHldRL", 16, 4, 2, true}, {"iHldTL", 16, 6, 2, true},
    {"iResv5", 17, 0, 4, true}, {"iSSStatsRL", 17, 4, 2, true}, {"iSSStatsTL", 17, 6, 2, true},
    {"iR5EERelLevel", 19, 0, 2, true}, {"iR5EETstLevel", 19, 2, 2, true},
    {"iAdapterFRURL", 20, 0, 2, true}, {"iAdapterFRUTL", 20, 2, 2, true},
};

}  // namespace

int RecordMarshaller::featuresOut(JNIEnv* env, jobject o, const uint8_t* f) {
    for (const FeatureField& k : kFeatures) {
        if (k.optional && !has(env, o, k.name, "I"))
            continue;
        setI(env, o, k.name, (f[k.byte] >> k.shift) & ((1u << k.width) - 1));
    }
    if (!has(env, o, "lResv7", "[J"))
        return 0;
    auto a = static_cast<jlongArray>(getObj(env, o, "lResv7", "[J"));
    if (!a)
        return 0;
    jsize n = env->GetArrayLength(a);
    if (jlong* e = env->GetLongArrayElements(a, nullptr)) {
        // The record holds 512 bytes: words from byte 24 up to its end.
        for (jsize i = 0; i < n && 24 + 4 * i + 4 <= 512; i++) {
            uint32_t w;
            std::memcpy(&w, f + 24 + 4 * i, 4);
            e[i] = (jlong)(uint64_t)w;
        }
        env->ReleaseLongArrayElements(a, e, 0);
    }
    env->DeleteLocalRef(a);
    return 0;
}

namespace {

void driveOut(JNIEnv* env, jobject o, const VirtDrvParms& d) {
    setS(env, o, "sUserField", (jshort)d.sUserField);
    setB(env, o, "bState", (jbyte)d.bState);
    setB(env, o, "bRaidCacheParam", (jbyte)d.bRaidCacheParam);
    setB(env, o, "bNoOfChunkUnits", (jbyte)d.bNoOfChunkUnits);
    setB(env, o, "bStripeSize", (jbyte)d.bStripeSize);
    setB(env, o, "bParams", (jbyte)d.bParams);
    setB(env, o, "bYear", (jbyte)d.bYear);
    setJ(env, o, "lVirtDriveSize", d.lVirtDriveSize);
    uint8_t channel[16], target[16];
    jint reserved[16], start[16], count[16];
    for (int k = 0; k < 16; k++) {
        channel[k] = d.chunk[k].bChannel;
        target[k] = d.chunk[k].bTarget;
        reserved[k] = d.chunk[k].iReserved;
        start[k] = (jint)d.chunk[k].iStartSect;
        count[k] = (jint)d.chunk[k].iNoOfSect;
    }
    setBytes(env, o, "bChannel", channel, 16);
    setBytes(env, o, "bTarget", target, 16);
    const char* names[3] = {"iReserved", "iStartSect", "iNoOfSect"};
    const jint* values[3] = {reserved, start, count};
    for (int f = 0; f < 3; f++) {
        auto a = static_cast<jintArray>(getObj(env, o, names[f], "[I"));
        if (!a)
            continue;
        jsize n = std::min<jsize>(env->GetArrayLength(a), 16);
        env->SetIntArrayRegion(a, 0, n, values[f]);
        env->DeleteLocalRef(a);
    }
}

}  // namespace

int RecordMarshaller::driveTableOut(JNIEnv* env, jobject o, uint32_t count,
                                    const VirtDrvParms* drives) {
    for (uint32_t i = 0; i < 8; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "oVirtDrv%u", i);
        sub(env, o, name, STAVRIN_SIG("VirtDrvParms"), [&](jobject d) {
            if (i < count)
                driveOut(env, d, drives[i]);
            else
                setB(env, d, "bState", 0);
        });
    }
    return 0;
}

int RecordMarshaller::adapterConfigOut(JNIEnv* env, jobject o, const AdapterConfig& c) {
    setB(env, o, "bNoOfVirtDrives", (jbyte)c.bNoOfVirtDrives);
    setB(env, o, "bDateD", (jbyte)c.bDateD);
    setB(env, o, "bDateM", (jbyte)c.bDateM);
    setB(env, o, "bDateY", (jbyte)c.bDateY);
    setBytes(env, o, "bInitId", c.bInitId, 4);
    setBytes(env, o, "bHostId", c.bHostId, 12);
    setBytes(env, o, "bTimeSign", c.bTimeSign, 8);
    sub(env, o, "oUserOpts", STAVRIN_SIG("UserOpts"), [&](jobject u) {
        const UserOpts& q = c.oUserOpts;
        setS(env, u, "sCfgDriveUpdateCount", (jshort)q.sCfgDriveUpdateCount);
        setB(env, u, "bStartupDelay", (jbyte)(q.spinUp & 0x0F));
        setB(env, u, "bConcurDriveStartCount", (jbyte)(q.spinUp >> 4));
        setB(env, u, "bReserved", (jbyte)(q.flags & 1));
        setB(env, u, "bDataScrubDisable", (jbyte)(q.flags >> 1 & 1));
        setB(env, u, "bHotSwapRebuild", (jbyte)(q.flags >> 2 & 1));
        setB(env, u, "bStage", (jbyte)(q.flags >> 3 & 1));
        setB(env, u, "bCluster", (jbyte)(q.flags >> 4 & 1));
        setB(env, u, "bBiosCompat", (jbyte)(q.flags >> 5 & 1));
        setB(env, u, "bUnused", (jbyte)(q.flags >> 6 & 1));
        setB(env, u, "bAutoRearrange", (jbyte)(q.flags >> 7 & 1));
        setS(env, u, "sUserField", (jshort)(int8_t)(q.sUserField & 0xFF));
        setB(env, u, "bRebuildRate", (jbyte)q.bRebuildRate);
        setB(env, u, "bReserved", (jbyte)q.bReserved);
    });
    sub(env, o, "oHardwareDesc", STAVRIN_SIG("HardwareDesc"), [&](jobject h) {
        const HardwareDesc& q = c.oHardwareDesc;
        setBytes(env, h, "bBoardDesc", q.bBoardDesc, 8);
        setBytes(env, h, "bProcessor", q.bProcessor, 8);
        setB(env, h, "bNoChanType", (jbyte)q.bNoChanType);
        setB(env, h, "bNoHostIntType", (jbyte)q.bNoHostIntType);
        setB(env, h, "bCompression", (jbyte)q.bCompression);
        setB(env, h, "bNvramType", (jbyte)q.bNvramType);
        setI(env, h, "iNvramSize", (int8_t)q.nvramSize[0]);
    });
    driveTableOut(env, o, 8, c.oVirtDrv);
    for (int i = 0; i < 64; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "oDevState%d", i);
        const DevState& d = c.oDevState[i / 16][i % 16];
        sub(env, o, name, STAVRIN_SIG("DevState"), [&](jobject s) {
            setB(env, s, "bInitiator", (jbyte)d.bInitiator);
            setB(env, s, "bParameters", (jbyte)d.bParameters);
            setB(env, s, "bMiscFlag", (jbyte)d.bMiscFlag);
            setB(env, s, "bState", (jbyte)d.bState);
            setI(env, s, "iBlockCount", (jint)d.iBlockCount);
            setBytes(env, s, "bDeviceId", d.bDeviceId, 28);
        });
    }
    return 0;
}

}  // namespace stavrin
