// The storage natives that call several procedures or set Java fields themselves.
#include "natives.h"

#include <cstdio>

using namespace stavrin;
using namespace stavrin::field;
using J = JNIEnv*;
using O = jobject;
using storage::STOR_NO_PROVIDER;

namespace {

// An optional byte field: set when the class has it.
void setOptionalB(J env, O o, const char* name, jbyte v) {
    if (has(env, o, name, "B"))
        setB(env, o, name, v);
}

// Adapter command through ExecAdapterCmnd for the battery-backed cache: a 16-byte block with
// byte 0 = 5 and byte 3 = the sub-command, the reply into `reply`.
StorageReturn cacheCommand(ProviderDll& p, const StorageAddress& a, uint8_t sub, uint8_t* reply,
                           uint32_t replyBytes) {
    uint8_t block[16] = {};
    block[0] = 5;
    block[3] = sub;
    uint32_t lengths = 0;
    std::memset(reply, 0, replyBytes);
    return p.ExecAdapterCmnd(a, block, 16, &lengths, &lengths, &lengths, reply, replyBytes,
                             nullptr, 0, nullptr, 0, 60, 1, 1, 0);
}

}  // namespace

STAVRIN_NATIVE(void, GetLimits)(J env, O, O ret, O limits) {
    marshaller->limitsOut(env, limits);
    report(env, ret, StorageReturn(0));
}

STAVRIN_NATIVE(void, SupportedAdapterCount)(J env, O self, O ret, O addr, O out) {
    ProviderDll* p;
    if (!begin(env, self, ret, &p))
        return;
    StorageAddress a = addressOf(env, addr);
    std::unique_ptr<StorageAddress[]> list;
    uint32_t n = 0;
    StorageReturn r = listRecords(
        *p, a,
        [](ProviderDll& p, StorageAddress a, uint16_t* count, StorageAddress* l, uint32_t bytes) {
            return p.SupportedAdapterCount(a, count, l, bytes);
        },
        list, &n);
    if (r.iReturnCode == 0) {
        setI(env, out, "iAdapCount", (jint)n);
        auto array = static_cast<jintArray>(getObj(env, out, "iAdapIndex", "[I"));
        if (array) {
            jsize len = env->GetArrayLength(array);
            if (jint* e = env->GetIntArrayElements(array, nullptr)) {
                for (uint32_t i = 0; i < n && i < (uint32_t)len; i++)
                    e[i] = list[i].iAdapterID;
                env->ReleaseIntArrayElements(array, e, 0);
            }
            env->DeleteLocalRef(array);
        }
    }
    report(env, ret, r);
}

STAVRIN_NATIVE(void, GetVirtDevLdTable)(J env, O self, O ret, O addr, O table, jint selector) {
    ProviderDll* p;
    if (!begin(env, self, ret, &p))
        return;
    StorageAddress a = addressOf(env, addr);
    uint32_t size = 0, entries = 0;
    StorageReturn r = p->GetVirtDevLdTable(a, &size, nullptr, 0, (uint8_t)selector);
    std::unique_ptr<uint8_t[]> buffer;
    if (r.iReturnCode == 0 && size >= 208) {
        // Room for the table the adapter announced: a size beyond memory is no memory.
        uint32_t room = size;
        buffer.reset(new (std::nothrow) uint8_t[room]());
        if (!buffer) {
            report(env, ret, STOR_NO_PROVIDER);
            return;
        }
        r = p->GetVirtDevLdTable(a, &size, buffer.get(), room, (uint8_t)selector);
        // Entries from the smaller of the two sizes, past the count word: the buffer holds no
        // more, and a reply shorter than its count word holds none.
        uint32_t filled = std::min(size, room);
        entries = filled >= 4 ? (filled - 4) / 204 : 0;
    }
    report(env, ret, r);
    if (r.iReturnCode == 0)
        // The provider leaves the records from the start of the buffer, the count word
        // apart.
        marshaller->driveTableOut(env, table, entries, reinterpret_cast<const VirtDrvParms*>(buffer.get()));
}

STAVRIN_NATIVE(void, CheckProgress)(J env, O self, O ret, O addr, O out) {
    ProviderDll* p;
    if (!begin(env, self, ret, &p))
        return;
    uint8_t b[116] = {};
    StorageAddress a = addressOf(env, addr);
    Room info;
    StorageReturn r = p->RaidAdapterInfo(a, info.as<storage::RaidAdapterInfo>());
    if (r.iReturnCode != 0) {
        report(env, ret, r);
        return;
    }
    r = p->CheckProgress(a, b, 0);
    report(env, ret, r);
    if (r.iReturnCode != 0)
        return;
    setB(env, out, "bOpcode", (jbyte)b[0]);
    setB(env, out, "bVirtDrive", (jbyte)b[1]);
    setB(env, out, "bCheckOption", (jbyte)(b[0] == 0xBB ? b[7] : b[4]));
    setB(env, out, "bStatus", (jbyte)b[6]);
    uint32_t level = info.as<storage::RaidAdapterInfo>()->info.oAdapType.lImplementation;
    // The drive index comes from the adapter: the buffer holds entries for drives 0 to 7
    // only, and a larger index has no progress to read.
    unsigned k = level > 6 ? b[9] : b[1];
    uint32_t total = 0, remaining = 0;
    if (k < 8) {
        std::memcpy(&total, b + 24 + 12 * k, 4);
        std::memcpy(&remaining, b + 28 + 12 * k, 4);
    }
    long double pct = total ? ((long double)total - (long double)remaining) / total * 100 : 0;
    setB(env, out, "bPercentComplete", (jbyte)(int64_t)pct);
    setB(env, out, "bR5EEType", (jbyte)b[10]);
    setOptionalB(env, out, "bSLDVirtDrive", (jbyte)b[8]);
}

STAVRIN_NATIVE(void, GetVendraskStatus)(J env, O self, O ret, O addr, O out, jint option) {
    ProviderDll* p;
    if (!begin(env, self, ret, &p))
        return;
    uint8_t b[116] = {};
    StorageAddress a = addressOf(env, addr);
    StorageReturn r = p->CheckProgress(a, b, (uint8_t)option);
    report(env, ret, r);
    if (r.iReturnCode != 0)
        return;
    setB(env, out, "bOpcode", (jbyte)b[0]);
    setB(env, out, "bVirtDrive", (jbyte)b[1]);
    setB(env, out, "bSLDVirtDrive", (jbyte)b[8]);
}

STAVRIN_NATIVE(void, CheckVendraskProgress)(J env, O self, O ret, O addr, O out) {
    ProviderDll* p;
    if (!begin(env, self, ret, &p))
        return;
    uint8_t b[512] = {};
    StorageAddress a = addressOf(env, addr);
    StorageReturn r = p->CheckVendraskProgress(a, b, 2);
    report(env, ret, r);
    if (r.iReturnCode != 0)
        return;
    for (int n = 0; n < 4; n++) {
        char source[16], target[16];
        std::snprintf(source, sizeof source, "bSource%d", n);
        std::snprintf(target, sizeof target, "bTarget%d", n);
        setB(env, out, source, (jbyte)b[16 * n + 3]);
        setB(env, out, target, (jbyte)b[16 * n + 2]);
    }
}

STAVRIN_NATIVE(void, GetBBCacheInfo)(J env, O self, O ret, O addr, O out) {
    ProviderDll* p;
    if (!begin(env, self, ret, &p))
        return;
    StorageAddress a = addressOf(env, addr);
    uint8_t reply[212];
    StorageReturn r = cacheCommand(*p, a, 0x60, reply, sizeof reply);
    report(env, ret, r);
    if (r.iReturnCode == 0)
        marshaller->batteryCacheOut(env, out, reply, sizeof reply);
}

namespace {

// The RAID configuration object's serial numbers from a 0x60 reply (optional fields).
void serials(J env, O cfg, const uint8_t* reply) {
    if (has(env, cfg, "bBBCSerialCfg", "[B"))
        setBytes(env, cfg, "bBBCSerialCfg", reply + 196, 8);
    if (has(env, cfg, "bBBCSerial", "[B"))
        setBytes(env, cfg, "bBBCSerial", reply + 204, 8);
}

void batteryState(J env, O cfg, const uint8_t* q) {
    bool installed = false;
    uint8_t code = 0;
    if ((q[1] & 0x02) && q[67] != 1) {
        installed = true;
        code = q[67];
    } else if (!(q[1] & 0x02) && (q[1] & 0x20)) {
        code = q[67];
    }
    setZ(env, cfg, "blBatteryCacheInstalled", installed);
    setB(env, cfg, "bBatteryCacheErrorCode", (jbyte)code);
}

void drivesBlocked(J env, O cfg, const uint8_t* q, bool extended, const uint8_t* v,
                   const uint8_t* m) {
    for (int i = 0; i < 8; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "oVirtDrv%d", i);
        jobject d = getObj(env, cfg, name, STAVRIN_SIG("VirtDrvParms"));
        if (!d)
            continue;
        setZ(env, d, "blBlocked", (q[66] >> i & 1) != 0);
        if (extended && v[i] && has(env, d, "blTempWriteThru", "Z"))
            setZ(env, d, "blTempWriteThru", m[i] == 0);
        env->DeleteLocalRef(d);
    }
}

void fruNumbers(J env, O cfg, const uint8_t* fru) {
    for (int k = 0; k < 64; k++) {
        char name[16];
        std::snprintf(name, sizeof name, "oDevState%d", k);
        jobject d = getObj(env, cfg, name, STAVRIN_SIG("DevState"));
        if (!d)
            continue;
        char text[13] = {};
        std::memcpy(text, fru + 12 * k, 12);
        jstring s = env->NewStringUTF(text);
        if (jfieldID f = fieldOf(env, d, "sFruNumber", "Ljava/lang/String;"))
            env->SetObjectField(d, f, s);
        env->DeleteLocalRef(s);
        env->DeleteLocalRef(d);
    }
}

}  // namespace

STAVRIN_NATIVE(void, GetAdapterRaidConfig)(J env, O self, O ret, O addr, O cfg, jbyte option) {
    ProviderDll* p;
    if (!begin(env, self, ret, &p))
        return;
    StorageAddress a = addressOf(env, addr);
    std::unique_ptr<Room> config(new (std::nothrow) Room);
    if (!config) {
        report(env, ret, STOR_NO_PROVIDER);
        return;
    }
    uint32_t length = 0;
    StorageReturn r = p->GetAdapterRaidConfig(a, config->bytes, sizeof(storage::AdapterConfig),
                                              &length, (uint8_t)option);
    report(env, ret, r);
    if (r.iReturnCode != 0)
        return;
    const auto& c = *config->as<storage::AdapterConfig>();
    uint8_t cache[196] = {}, features[512] = {};
    p->GetSupportedFeatures(a, features);
    bool extended = (features[1] & 0x0F) != 0;
    uint8_t reply[212];
    if (extended) {
        if (cacheCommand(*p, a, 0x60, reply, sizeof reply).iReturnCode == 0)
            marshaller->adapterConfigOut(env, cfg, c);
        std::memcpy(cache, reply, 196);
        serials(env, cfg, reply);
    } else if (cacheCommand(*p, a, 0x00, cache, sizeof cache).iReturnCode == 0) {
        marshaller->adapterConfigOut(env, cfg, c);
    }
    batteryState(env, cfg, cache);
    uint8_t valid[8] = {}, mode[8] = {};
    if (extended) {
        if (cacheCommand(*p, a, 0x50, reply, sizeof reply).iReturnCode == 0)
            marshaller->adapterConfigOut(env, cfg, c);
        std::memcpy(cache, reply, 196);
        std::memcpy(valid, reply + 196, 8);
        std::memcpy(mode, reply + 204, 8);
    }
    drivesBlocked(env, cfg, cache, extended, valid, mode);
    if (features[5] & 0x30) {
        uint8_t fru[768] = {};
        r = p->GetDriveFruData(a, fru);
        report(env, ret, r);
        if (r.iReturnCode == 0)
            fruNumbers(env, cfg, fru);
    }
}

STAVRIN_NATIVE(void, PlayAlarm)(J env, O self, jintArray first, jintArray second) {
    ProviderDll* p = wrapperOf(env, self);
    if (!p || !first || !second)
        return;
    // The tables hold 100 entries; both arrays must supply each one used.
    jsize n = std::min({env->GetArrayLength(first), env->GetArrayLength(second), (jsize)100});
    uint32_t a[100] = {}, b[100] = {};
    env->GetIntArrayRegion(first, 0, n, reinterpret_cast<jint*>(a));
    env->GetIntArrayRegion(second, 0, n, reinterpret_cast<jint*>(b));
    p->PlayAlarm(a, b, n);
}
