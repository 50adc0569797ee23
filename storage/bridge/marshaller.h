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

class RecordMarshaller {
public:
    RecordMarshaller() = default;
    virtual ~RecordMarshaller() = default;

    // Java to native.
    int storAddrIn(JNIEnv* env, jobject o, StorageAddress* a);
    int deviceSizeIn(JNIEnv* env, jobject o, DeviceSize* s);
    int eventIn(JNIEnv* env, jobject o, EventRecord* e);
    // A data buffer: a new heap buffer of 4 x iBlockLength bytes holding iBytesXferLen bytes
    // of byteArray (the old one, if any, freed). -2 when the transfer length is negative, does
    // not fit the buffer or exceeds the array; -3 without memory.
    int bufferIn(JNIEnv* env, jobject o, uint8_t** buffer, uint32_t* blockLength,
                 uint32_t* xferLength);
    // An address list of *count records (the old list, if any, freed). -3 when the list
    // object lacks getAddressCount or there is no memory, -9 without getAddress, -2 when
    // *count exceeds the addresses the list holds.
    int addrListIn(JNIEnv* env, jobject o, StorageAddress** list, uint32_t* bytes, uint32_t* count);
    int intHolderIn(JNIEnv* env, jobject o, uint32_t* value);

    // Native to Java.
    int storRetOut(JNIEnv* env, jobject o, const StorageReturn& r);
    int storAddrOut(JNIEnv* env, jobject o, const StorageAddress& a);
    int versionOut(JNIEnv* env, jobject o, const Version& v);
    int dllTypeOut(JNIEnv* env, jobject o, const DllType& t);
    int adapterStatusOut(JNIEnv* env, jobject o, const AdapterStatus& s);
    int featuresOut(JNIEnv* env, jobject o, const uint8_t* f);
    int maxValuesOut(JNIEnv* env, jobject o, const MaxValues& m);
    int adapterTypeOut(JNIEnv* env, jobject o, const AdapterType& t);
    int adapterInfoOut(JNIEnv* env, jobject o, const AdapterInfo& i);
    int raidAdapterInfoOut(JNIEnv* env, jobject o, const RaidAdapterInfo& i);
    int deviceSizeOut(JNIEnv* env, jobject o, const DeviceSize& s);
    int deviceInfoOut(JNIEnv* env, jobject o, const DeviceInfo& d);
    int inquiryOut(JNIEnv* env, jobject o, const uint8_t* inq);
    int bufferOut(JNIEnv* env, jobject o, const uint8_t* buffer, uint32_t xferLength);
    int safteConfigOut(JNIEnv* env, jobject o, const EnclosureConfig& c);
    int safteStatusOut(JNIEnv* env, jobject o, const EnclosureStatus& s);
    int sesPageOut(JNIEnv* env, jobject o, const ElementDescPage& p);
    int vpdOut(JNIEnv* env, jobject o, const uint8_t* page, uint32_t pageBytes);
    int addrListOut(JNIEnv* env, jobject o, const StorageAddress* list, uint32_t count);
    int intHolderOut(JNIEnv* env, jobject o, uint32_t v);
    int shortHolderOut(JNIEnv* env, jobject o, uint16_t v);
    int longHolderOut(JNIEnv* env, jobject o, uint32_t v);
    int booleanHolderOut(JNIEnv* env, jobject o, uint8_t v);
    int failoverOut(JNIEnv* env, jobject o, const FailoverRecord& f);
    int batteryCacheOut(JNIEnv* env, jobject o, const uint8_t* reply, uint32_t replyBytes);
    int initiatorsOut(JNIEnv* env, jobject o, const InitiatorRecord& r);
    int hotSlotsOut(JNIEnv* env, jobject o, uint32_t mask);
    int adapterFruOut(JNIEnv* env, jobject o, AdapterFru f);
    int batteryOut(JNIEnv* env, jobject o, ExtendedBattery b);
    int limitsOut(JNIEnv* env, jobject o);
    int adapterConfigOut(JNIEnv* env, jobject o, const AdapterConfig& c);
    int driveTableOut(JNIEnv* env, jobject o, uint32_t count, const VirtDrvParms* drives);
    // An object the bridge has no conversion for: its class is looked up, nothing changes.
    int none(JNIEnv* env, jobject o);

    uint32_t word1 = 1, word2 = 0;
};

// The library's one marshaller (null when the load hook could not make it).
extern RecordMarshaller* marshaller;

// Field access by name, looked up each time.
namespace field {
jint getI(JNIEnv* env, jobject o, const char* name);
jlong getJ(JNIEnv* env, jobject o, const char* name);
void setI(JNIEnv* env, jobject o, const char* name, jint v);
void setS(JNIEnv* env, jobject o, const char* name, jshort v);
void setB(JNIEnv* env, jobject o, const char* name, jbyte v);
void setZ(JNIEnv* env, jobject o, const char* name, bool v);
void setJ(JNIEnv* env, jobject o, const char* name, uint32_t v);   // widened without sign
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
