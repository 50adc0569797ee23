// The conversions between the storage API's Java objects and the provider's records. Every
// conversion looks its classes, fields and methods up anew; nothing is cached.
#pragma once

#include "storage/records.h"

#include <jni.h>

#include <cstdint>

namespace stavrin {

using namespace storage;

// Java classes of the storage API.
#define STAVRIN_API "com/varden/sysmgt/storage/api/"
#define STAVRIN_SIG(cls) "L" STAVRIN_API cls ";"

// The virtual operations are in the fixed slot order callers rely on (the destructor first);
// a no-op slot looks up its object's class and changes nothing.
class RecordMarshaller {
public:
    RecordMarshaller() = default;
    virtual ~RecordMarshaller() = default;                                                  // 1

    // The first word as the result, the second through `second`.
    virtual uint32_t words(uint32_t* second);                                               // 2
    virtual int storRetIn(JNIEnv* env, jobject o, StorageReturn* r);                        // 3
    virtual int storAddrIn(JNIEnv* env, jobject o, StorageAddress* a);                      // 4
    virtual int versionIn(JNIEnv* env, jobject o, Version* v);                              // 5
    virtual int spare6(JNIEnv* env, jobject o);
    virtual int spare7(JNIEnv* env, jobject o);
    virtual int spare8(JNIEnv* env, jobject o);
    virtual int spare9(JNIEnv* env, jobject o);
    virtual int limitsOut(JNIEnv* env, jobject o);                                          // 10
    virtual int adapterConfigOut(JNIEnv* env, jobject o, const AdapterConfig& c);
    virtual int driveTableOut(JNIEnv* env, jobject o, uint32_t count, const VirtDrvParms* drives);
    virtual int spare13(JNIEnv* env, jobject o);
    virtual int spare14(JNIEnv* env, jobject o);
    virtual int spare15(JNIEnv* env, jobject o);
    virtual int deviceSizeIn(JNIEnv* env, jobject o, DeviceSize* s);                        // 16
    virtual int eventIn(JNIEnv* env, jobject o, EventRecord* e);
    virtual int arraySizeIn(JNIEnv* env, jobject o, DeviceSize* s);
    virtual int spare19(JNIEnv* env, jobject o);
    virtual int spare20(JNIEnv* env, jobject o);
    virtual int spare21(JNIEnv* env, jobject o);
    virtual int spare22(JNIEnv* env, jobject o);
    virtual int spare23(JNIEnv* env, jobject o);
    virtual int spare24(JNIEnv* env, jobject o);
    // The transfer natives' parameter object: nothing is taken from it.
    virtual int transferParmsIn(JNIEnv* env, jobject o);                                    // 25
    // A data buffer: a new heap buffer of 4 x iBlockLength bytes holding iBytesXferLen bytes
    // of byteArray (the old one, if any, freed). -2 when the transfer length is negative, does
    // not fit the buffer or exceeds the array; -3 without memory.
    virtual int bufferIn(JNIEnv* env, jobject o, uint8_t** buffer, uint32_t* blockLength,
                         uint32_t* xferLength);                                             // 26
    virtual int spare27(JNIEnv* env, jobject o);
    virtual int spare28(JNIEnv* env, jobject o);
    virtual int spare29(JNIEnv* env, jobject o);
    virtual int spare30(JNIEnv* env, jobject o);
    virtual int spare31(JNIEnv* env, jobject o);
    virtual int spare32(JNIEnv* env, jobject o);
    virtual int spare33(JNIEnv* env, jobject o);
    virtual int spare34(JNIEnv* env, jobject o);
    // An address list of *count records (the old list, if any, freed). -3 when the list
    // object lacks getAddressCount or there is no memory, -9 without getAddress, -2 when
    // *count exceeds the addresses the list holds.
    virtual int addrListIn(JNIEnv* env, jobject o, StorageAddress** list, uint32_t* bytes,
                           uint32_t* count);                                                // 35
    // Holder values through their getters; -2 when the getter is missing or throws.
    virtual int intHolderIn(JNIEnv* env, jobject o, uint32_t* value);
    virtual int shortHolderIn(JNIEnv* env, jobject o, uint16_t* value);
    virtual int longHolderIn(JNIEnv* env, jobject o, uint32_t* value);
    virtual int booleanHolderIn(JNIEnv* env, jobject o, uint8_t* value);                    // 39
    virtual int storRetOut(JNIEnv* env, jobject o, const StorageReturn& r);                 // 40
    virtual int storAddrOut(JNIEnv* env, jobject o, const StorageAddress& a);
    virtual int versionOut(JNIEnv* env, jobject o, const Version& v);
    virtual int dllTypeOut(JNIEnv* env, jobject o, const DllType& t);
    virtual int adapterStatusOut(JNIEnv* env, jobject o, const AdapterStatus& s);
    virtual int featuresOut(JNIEnv* env, jobject o, const uint8_t* f);                      // 45
    virtual int subSystemStatusOut(JNIEnv* env, jobject o);
    virtual int maxValuesOut(JNIEnv* env, jobject o, const MaxValues& m);
    virtual int adapterTypeOut(JNIEnv* env, jobject o, const AdapterType& t);
    virtual int adapterInfoOut(JNIEnv* env, jobject o, const AdapterInfo& i);
    virtual int channelInfoOut(JNIEnv* env, jobject o);                                     // 50
    virtual int deviceSizeOut(JNIEnv* env, jobject o, const DeviceSize& s);
    virtual int deviceSizeOut2(JNIEnv* env, jobject o, const DeviceSize& s);
    virtual int raidAdapterInfoOut(JNIEnv* env, jobject o, const RaidAdapterInfo& i);
    virtual int arrayInfoOut(JNIEnv* env, jobject o);
    virtual int virtDevInfoOut(JNIEnv* env, jobject o);                                     // 55
    virtual int loopInfoOut(JNIEnv* env, jobject o);
    virtual int subSystemInfoOut(JNIEnv* env, jobject o);
    virtual int deviceInfoOut(JNIEnv* env, jobject o, const DeviceInfo& d);
    virtual int spare59(JNIEnv* env, jobject o);
    virtual int bufferOut(JNIEnv* env, jobject o, const uint8_t* buffer, uint32_t xferLength); // 60
    virtual int spare61(JNIEnv* env, jobject o);
    virtual int adapterStatisticsOut(JNIEnv* env, jobject o);
    virtual int deviceStatisticsOut(JNIEnv* env, jobject o);
    virtual int virtDevStatisticsOut(JNIEnv* env, jobject o);
    virtual int spare65(JNIEnv* env, jobject o);                                            // 65
    virtual int inquiryOut(JNIEnv* env, jobject o, const uint8_t* inq);
    virtual int safteConfigOut(JNIEnv* env, jobject o, const EnclosureConfig& c);
    virtual int safteStatusOut(JNIEnv* env, jobject o, const EnclosureStatus& s);
    virtual int sesPageOut(JNIEnv* env, jobject o, const ElementDescPage& p);
    virtual int vpdOut(JNIEnv* env, jobject o, const uint8_t* page, uint32_t pageBytes);     // 70
    virtual int addrListOut(JNIEnv* env, jobject o, const StorageAddress* list, uint32_t count);
    virtual int intHolderOut(JNIEnv* env, jobject o, uint32_t v);
    virtual int shortHolderOut(JNIEnv* env, jobject o, uint16_t v);
    virtual int longHolderOut(JNIEnv* env, jobject o, uint32_t v);
    virtual int booleanHolderOut(JNIEnv* env, jobject o, uint8_t v);                        // 75
    virtual int failoverOut(JNIEnv* env, jobject o, const FailoverRecord& f);
    virtual int batteryCacheOut(JNIEnv* env, jobject o, const uint8_t* reply, uint32_t replyBytes);
    virtual int initiatorsOut(JNIEnv* env, jobject o, const InitiatorRecord& r);
    virtual int hotSlotsOut(JNIEnv* env, jobject o, uint32_t mask);
    virtual int adapterFruOut(JNIEnv* env, jobject o, AdapterFru f);                        // 80
    virtual int batteryOut(JNIEnv* env, jobject o, ExtendedBattery b);
    // A Java long's low 32 bits, and a 32-bit value widened without sign.
    virtual uint32_t longIn(jlong v);                                                       // 82
    virtual jlong longOut(uint32_t v);                                                      // 83

    // An object the bridge takes nothing from and gives nothing to.
    int none(JNIEnv* env, jobject o);

    uint32_t word1 = 1, word2 = 0;
};

// The library's one marshaller (null when the load hook could not make it).
extern RecordMarshaller* marshaller;

// Field access by name, looked up each time.
namespace field {
// A method or field of an object's class by name: NULL when the class lacks it, the look-up's
// exception then left pending for the caller.
jmethodID methodOf(JNIEnv* env, jobject o, const char* name, const char* sig);
jfieldID fieldOf(JNIEnv* env, jobject o, const char* name, const char* sig);
jint getI(JNIEnv* env, jobject o, const char* name);
jlong getJ(JNIEnv* env, jobject o, const char* name);
void setI(JNIEnv* env, jobject o, const char* name, jint v);
void setS(JNIEnv* env, jobject o, const char* name, jshort v);
void setB(JNIEnv* env, jobject o, const char* name, jbyte v);
void setZ(JNIEnv* env, jobject o, const char* name, bool v);
void setJ(JNIEnv* env, jobject o, const char* name, uint32_t v);   // widened without sign
jshort getS(JNIEnv* env, jobject o, const char* name);
jbyte getB(JNIEnv* env, jobject o, const char* name);
// Copies min(array length, n) bytes of a byte-array field.
void getBytes(JNIEnv* env, jobject o, const char* name, uint8_t* dst, uint32_t n);
jobject getObj(JNIEnv* env, jobject o, const char* name, const char* sig);
// Copies min(array length, n) bytes into a byte-array field.
void setBytes(JNIEnv* env, jobject o, const char* name, const uint8_t* src, uint32_t n);
void setChars(JNIEnv* env, jobject o, const char* name, const uint8_t* src, uint32_t n);
// The same for optional fields: a missing field is skipped (its look-up exception cleared).
bool has(JNIEnv* env, jobject o, const char* name, const char* sig);
// True when the Java method just called threw; the exception is cleared and the caller
// reports the failure instead.
bool threw(JNIEnv* env);
}  // namespace field

}  // namespace stavrin
