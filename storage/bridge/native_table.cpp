// The storage natives, one per request, each on its call pattern.
#include "natives.h"

using namespace stavrin;
using J = JNIEnv*;
using O = jobject;
using P = ProviderDll&;
using R = uint8_t*;
using storage::STOR_NO_PROVIDER;

#define CALL(name, ...) STAVRIN_CALL(p, name, __VA_ARGS__)

// Plain natives by their Java parameters after the address.
#define ADDRESS_ONLY(name)                                                 \
    STAVRIN_NATIVE(void, name)(J env, O self, O ret, O addr) {             \
        plain(env, self, ret, addr, [](P p, A a) { return CALL(name, a); }); \
    }
#define ADDRESS_BYTE(name)                                                          \
    STAVRIN_NATIVE(void, name)(J env, O self, O ret, O addr, jbyte b) {             \
        plain(env, self, ret, addr, [b](P p, A a) { return CALL(name, a, (uint8_t)b); }); \
    }
#define ADDRESS_LONG(name)                                                         \
    STAVRIN_NATIVE(void, name)(J env, O self, O ret, O addr, jlong v) {            \
        plain(env, self, ret, addr, [v](P p, A a) { return CALL(name, a, low(v)); }); \
    }
#define ADDRESS_LONG_LONG(name)                                                          \
    STAVRIN_NATIVE(void, name)(J env, O self, O ret, O addr, jlong v1, jlong v2) {       \
        plain(env, self, ret, addr,                                                      \
              [v1, v2](P p, A a) { return CALL(name, a, low(v1), low(v2)); });           \
    }
#define ADDRESS_ADDRESS(name)                                                      \
    STAVRIN_NATIVE(void, name)(J env, O self, O ret, O addr, O other) {            \
        StorageAddress second{};                                                   \
        if (wrapperOf(env, self))                                                  \
            second = addressOf(env, other);                                        \
        plain(env, self, ret, addr, [&](P p, A a) { return CALL(name, a, &second); }); \
    }
// Record-out natives: the record's conversion fills the Java object when the code is 0.
#define RECORD_OUT(name, convert, Record)                                                  \
    STAVRIN_NATIVE(void, name)(J env, O self, O ret, O addr, O out) {                      \
        recordOut(env, self, ret, addr, [](P p, A a, R r) { return CALL(name, a, r); },    \
                  [&](R r) { marshaller->convert(env, out, *(Record*)r); });               \
    }
// Record-out natives whose Java object has no conversion.
#define NOT_FILLED(name, slot)                                                             \
    STAVRIN_NATIVE(void, name)(J env, O self, O ret, O addr, O out) {                      \
        recordOut(env, self, ret, addr, [](P p, A a, R r) { return CALL(name, a, r); },    \
                  [&](R) { marshaller->slot(env, out); });                                 \
    }
#define BUFFER_IN(name)                                                                     \
    STAVRIN_NATIVE(void, name)(J env, O self, O ret, O addr, O buf) {                       \
        bufferIn(env, self, ret, addr, buf,                                                 \
                 [](P p, A a, Buffer& b) { return CALL(name, a, b.data, b.xfer); });        \
    }
#define BUFFER_IN_OUT(name)                                                                  \
    STAVRIN_NATIVE(void, name)(J env, O self, O ret, O addr, O buf) {                        \
        bufferInOut(env, self, ret, addr, buf,                                               \
                    [](P p, A a, Buffer& b) { return CALL(name, a, b.data, b.bytes(), &b.xfer); }); \
    }
#define BUFFER_IN_OUT_BYTE(name)                                                               \
    STAVRIN_NATIVE(void, name)(J env, O self, O ret, O addr, O buf, jbyte v) {                 \
        bufferInOut(env, self, ret, addr, buf, [v](P p, A a, Buffer& b) {                      \
            return CALL(name, a, b.data, b.bytes(), (uint8_t)v, &b.xfer);                        \
        });                                                                                    \
    }
#define COUNT_LIST(name)                                                                   \
    STAVRIN_NATIVE(void, name)(J env, O self, O ret, O addr, O list) {                     \
        countList(env, self, ret, addr, list,                                              \
                  [](P p, A a, uint16_t* n, StorageAddress* l, uint32_t bytes) {           \
                      return CALL(name, a, n, l, bytes);                                   \
                  });                                                                      \
    }
// Value-out natives with one holder.
#define SHORT_OUT(name)                                                                       \
    STAVRIN_NATIVE(void, name)(J env, O self, O ret, O addr, O holder) {                      \
        valueOut(env, self, ret, addr, [](P p, A a, uint32_t* v, uint32_t*) { return CALL(name, a, v); }, \
                 [&](uint32_t v, uint32_t) { marshaller->shortHolderOut(env, holder, (uint16_t)v); }); \
    }
#define INT_OUT(name)                                                                         \
    STAVRIN_NATIVE(void, name)(J env, O self, O ret, O addr, O holder) {                      \
        valueOut(env, self, ret, addr, [](P p, A a, uint32_t* v, uint32_t*) { return CALL(name, a, v); }, \
                 [&](uint32_t v, uint32_t) { marshaller->intHolderOut(env, holder, v); });    \
    }
#define PRESENT(name, when)                                                                    \
    STAVRIN_NATIVE(void, name)(J env, O self, O ret, O holder) {                               \
        valueOut(env, self, ret, nullptr,                                                      \
                 [](P p, A, uint32_t* v, uint32_t*) { return CALL(name, v); },                 \
                 [&](uint32_t v, uint32_t) { marshaller->booleanHolderOut(env, holder, v != 0); }, \
                 Holders::when);                                                               \
    }
// Transfer natives: a 16-byte parameter record (zeros: its Java object has no conversion),
// two buffers, two longs and a byte; both buffers copied back.
#define TRANSFER(name)                                                                          \
    STAVRIN_NATIVE(void, name)(J env, O self, O ret, O addr, O param, O buf1, O buf2, jlong v1, \
                               jlong v2, jbyte b) {                                            \
        transfer(env, self, ret, addr, param, buf1, buf2,                                      \
                 [v1, v2, b](P p, A a, Buffer& x, Buffer& y) {                                 \
                     uint32_t w[4] = {};                                                       \
                     return CALL(name, a, w[0], w[1], w[2], w[3], x.data, x.bytes(), &x.xfer,    \
                                 &y.xfer, y.data, y.bytes(), low(v1), low(v2), (uint8_t)b);      \
                 });                                                                           \
    }
#define COMMAND(name, allBack)                                                                    \
    STAVRIN_NATIVE(void, name)(J env, O self, O ret, O addr, O b1, O b2, O b3, O b4, jlong v1,    \
                               jlong v2, jbyte x1, jbyte x2) {                                    \
        command(env, self, ret, addr, b1, b2, b3, b4, allBack,                                    \
                [v1, v2, x1, x2](P p, A a, Buffer& c1, Buffer& c2, Buffer& c3, Buffer& c4) {      \
                    return CALL(name, a, c1.data, c1.bytes(), &c2.xfer, &c3.xfer, &c4.xfer,         \
                                c2.data, c2.bytes(), c3.data, c3.bytes(), c4.data, c4.bytes(),          \
                                low(v1), low(v2), (uint8_t)x1, (uint8_t)x2);                      \
                });                                                                               \
    }

namespace {

template <class Call>
void transfer(J env, O self, O ret, O addr, O param, O buf1, O buf2, Call call) {
    ProviderDll* p;
    if (!begin(env, self, ret, &p))
        return;
    StorageAddress a = addressOf(env, addr);
    marshaller->transferParmsIn(env, param);
    Buffer x(env, buf1), y(env, buf2);
    if (x.code || y.code) {
        report(env, ret, x.code ? x.code : y.code);
        return;
    }
    report(env, ret, call(*p, a, x, y));
    marshaller->bufferOut(env, buf1, x.data, x.returned());
    marshaller->bufferOut(env, buf2, y.data, y.returned());
}

template <class Call>
void command(J env, O self, O ret, O addr, O b1, O b2, O b3, O b4, bool allBack, Call call) {
    ProviderDll* p;
    if (!begin(env, self, ret, &p))
        return;
    StorageAddress a = addressOf(env, addr);
    Buffer c1(env, b1), c2(env, b2), c3(env, b3), c4(env, b4);
    for (Buffer* b : {&c1, &c2, &c3, &c4})
        if (b->code) {
            report(env, ret, b->code);
            return;
        }
    StorageReturn r = call(*p, a, c1, c2, c3, c4);
    report(env, ret, r);
    if (r.iReturnCode == 0 || allBack)
        marshaller->bufferOut(env, b2, c2.data, c2.returned());
    if (allBack)
        marshaller->bufferOut(env, b3, c3.data, c3.returned());
    marshaller->bufferOut(env, b4, c4.data, c4.returned());
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Library, interface and presence

#define VERSION_QUERY(name)                                                           \
    STAVRIN_NATIVE(jint, c##name)(J env, O self, O version) {                         \
        return query(env, self, [](P p, R r) { return p.name((Version*)r); },         \
                     [&](R r) { marshaller->versionOut(env, version, *(Version*)r); }); \
    }

STAVRIN_NATIVE(jint, cGetDLLType)(J env, O self, O out) {
    return query(env, self, [](P p, R r) { return p.GetDLLType((DllType*)r); },
                 [&](R r) { marshaller->dllTypeOut(env, out, *(DllType*)r); });
}
STAVRIN_NATIVE(jint, cGetDLLVersion)(J env, O self, O version) {
    return query(env, self, [](P p, R r) { return p.GetDLLVersion((Version*)r); },
                 [&](R r) { marshaller->versionOut(env, version, *(Version*)r); });
}
STAVRIN_NATIVE(jint, cGetDLLIntfVersion)(J env, O self, O version) {
    return query(env, self, [](P p, R r) { return p.GetDLLIntfVersion((Version*)r); },
                 [&](R r) { marshaller->versionOut(env, version, *(Version*)r); });
}
STAVRIN_NATIVE(jint, cGetMaxValues)(J env, O self, O out) {
    return query(env, self, [](P p, R r) { return p.GetMaxValues((MaxValues*)r); },
                 [&](R r) { marshaller->maxValuesOut(env, out, *(MaxValues*)r); });
}
STAVRIN_NATIVE(jint,
               cGetDeviceDriverVersion__Lcom_varden_sysmgt_storage_api_StorAddr_2Lcom_varden_sysmgt_storage_api_Version_2)
(J env, O self, O addr, O version) {
    if (!wrapperOf(env, self))
        return STOR_NO_PROVIDER;
    StorageAddress a = addressOf(env, addr);
    return query(env, self, [&](P p, R r) { return p.GetDeviceDriverVersion(a, (Version*)r); },
                 [&](R r) { marshaller->versionOut(env, version, *(Version*)r); });
}
STAVRIN_NATIVE(jint, cGetDeviceDriverVersion__Lcom_varden_sysmgt_storage_api_Version_2)
(J env, O self, O version) {
    return query(env, self,
                 [](P p, R r) {
                     StorageAddress a{};
                     a.iAdapterID = 0;
                     return p.GetDeviceDriverVersion(a, (Version*)r);
                 },
                 [&](R r) { marshaller->versionOut(env, version, *(Version*)r); });
}
STAVRIN_NATIVE(jint, cGetClusterDllVersion)(J env, O self, O version) {
    return query(env, self, [](P p, R r) { return p.GetClusterDllVersion(StorageAddress{}, r); },
                 [&](R r) { marshaller->versionOut(env, version, *(Version*)r); });
}
VERSION_QUERY(GetStorageIntfVersion)
VERSION_QUERY(GetRaidIntfVersion)
VERSION_QUERY(GetSubSysIntfVersion)

PRESENT(IsStoragePresent, before)
PRESENT(IsRaidPresent, after)

// ---------------------------------------------------------------------------------------
// Sub-system

PRESENT(IsSubSystemPresent, after)
COUNT_LIST(SupportedSubSystemCount)
NOT_FILLED(SubSystemStatus, subSystemStatusOut)
NOT_FILLED(SubSystemInfo, subSystemInfoOut)
NOT_FILLED(LoopInfo, loopInfoOut)
BUFFER_IN_OUT(GetSubSystemConfig)
BUFFER_IN(SetSubSystemConfig)
ADDRESS_LONG_LONG(ExecuteSubSystemDiagnostics)
BUFFER_IN(UpdateSubSystemBios)
BUFFER_IN(UpdateSubSystemFirmWare)
BUFFER_IN_OUT_BYTE(GetSubSystemEventLog)
ADDRESS_BYTE(EraseSubSystemEventLog)
COMMAND(ExecSubSystemCmnd, false)
SHORT_OUT(SubSystemDeviceType)
RECORD_OUT(SubSystemDeviceCapacity, deviceSizeOut, DeviceSize)
RECORD_OUT(SubSystemDeviceInfo, deviceInfoOut, storage::DeviceInfo)
ADDRESS_BYTE(MonitorSubSystemStatistics)
BUFFER_IN_OUT(GetSubSystemStatistics)

// ---------------------------------------------------------------------------------------
// Adapter

STAVRIN_NATIVE(void, AdapterStatus)(J env, O self, O ret, O addr, O out) {
    recordOut(env, self, ret, addr, [](P p, A a, R r) { return CALL(AdapterStatus, a, r); },
              [&](R r) { marshaller->adapterStatusOut(env, out, *(storage::AdapterStatus*)r); },
              true);
}
STAVRIN_NATIVE(void, AdapterInfo)(J env, O self, O ret, O addr, O out) {
    recordOut(env, self, ret, addr, [](P p, A a, R r) { return CALL(AdapterInfo, a, r); },
              [&](R r) { marshaller->adapterInfoOut(env, out, *(storage::AdapterInfo*)r); }, true);
}
RECORD_OUT(RaidAdapterInfo, raidAdapterInfoOut, storage::RaidAdapterInfo)
BUFFER_IN(SetAdapterRaidConfig)
ADDRESS_BYTE(SetAdapterRaidConfigFromDevice)
ADDRESS_BYTE(ResetAdapterRaidConfig)
BUFFER_IN(UpdateAdapterBios)
BUFFER_IN(UpdateAdapterFirmWare)
COMMAND(ExecAdapterCmnd, false)
ADDRESS_LONG_LONG(ExecuteAdapterDiagnostics)
ADDRESS_LONG(SetAdapChanInitID)
ADDRESS_BYTE(BatteryBackupCache)
ADDRESS_BYTE(SetBiosMappingMode)
ADDRESS_LONG_LONG(MaxSimultaneousDevSpinUp)
ADDRESS_BYTE(SetRebuildPriority)
ADDRESS_BYTE(SetAttendanceMode)
ADDRESS_BYTE(SetReadAheadMode)
ADDRESS_LONG(SetStripeSliceSize)
ADDRESS_BYTE(SetWritePolicy)
ADDRESS_BYTE(HotSwapRebuild)
BUFFER_IN_OUT_BYTE(GetAdapterEventLog)
ADDRESS_BYTE(EraseAdapterEventLog)

STAVRIN_NATIVE(void, SendEventToOSEventLog)(J env, O self, O ret, O event) {
    ProviderDll* p;
    if (!begin(env, self, ret, &p))
        return;
    storage::EventRecord e{};
    if (int rc = marshaller->eventIn(env, event, &e)) {
        report(env, ret, rc);
        return;
    }
    report(env, ret, p->SendEventToOSEventLog(&e));
}

STAVRIN_NATIVE(void, GetSupportedFeatures)(J env, O self, O ret, O addr, O out) {
    recordOut(env, self, ret, addr, [](P p, A a, R r) { return CALL(GetSupportedFeatures, a, r); },
              [&](R r) { marshaller->featuresOut(env, out, r); });
}
RECORD_OUT(GetInitiatorIDs, initiatorsOut, storage::InitiatorRecord)
STAVRIN_NATIVE(void, CheckCodeVersions)(J env, O self, O ret, O addr, O holder) {
    valueOut(env, self, ret, addr,
             [](P p, A a, uint32_t* v, uint32_t*) { return CALL(CheckCodeVersions, a, v); },
             [&](uint32_t v, uint32_t) { marshaller->longHolderOut(env, holder, v); },
             Holders::always);
}
ADDRESS_ONLY(TimeStampFirmware)
ADDRESS_ONLY(ResetNewAdapter)
ADDRESS_ONLY(SetAdapterDefective)
ADDRESS_ONLY(UnblockGoodAdapter)
ADDRESS_ONLY(BlockBadAdapter)

namespace {

// The address written back and the record converted whatever the code, ahead of StorRet.
template <class Call, class Out>
void alwaysOut(J env, O self, O ret, O addr, Call call, Out out) {
    withRoom(env, self, ret, addr, [&](P p, A a, R room) {
        StorageReturn r = call(p, a, room);
        marshaller->storAddrOut(env, addr, a);
        out(room);
        report(env, ret, r);
    });
}

}  // namespace

STAVRIN_NATIVE(void, GetExtendedBatteryData)(J env, O self, O ret, O addr, O out) {
    alwaysOut(env, self, ret, addr, [](P p, A a, R r) { return CALL(GetExtendedBatteryData, a, r); },
              [&](R r) { marshaller->batteryOut(env, out, *(storage::ExtendedBattery*)r); });
}
STAVRIN_NATIVE(void, GetAdapterFruData)(J env, O self, O ret, O addr, O out) {
    alwaysOut(env, self, ret, addr, [](P p, A a, R r) { return CALL(GetAdapterFruData, a, r); },
              [&](R r) { marshaller->adapterFruOut(env, out, *(storage::AdapterFru*)r); });
}
INT_OUT(AdapterDeviceScan)
INT_OUT(AdapterDeviceCount)

// ---------------------------------------------------------------------------------------
// Channel

STAVRIN_NATIVE(void, ChannelInfo)(J env, O self, O ret, O addr, O out) {
    recordOut(env, self, ret, addr, [](P p, A a, R r) { return CALL(ChannelInfo, a, r); },
              [&](R) { marshaller->channelInfoOut(env, out); }, true);
}
COUNT_LIST(ChannelDeviceCount)

// ---------------------------------------------------------------------------------------
// Physical device

INT_OUT(DeviceType)
RECORD_OUT(DeviceCapacity, deviceSizeOut, DeviceSize)
RECORD_OUT(DeviceInfo, deviceInfoOut, storage::DeviceInfo)
BUFFER_IN(UpdateDeviceFirmWare)
STAVRIN_NATIVE(void, PFADevice)(J env, O self, O ret, O addr, O flag, O value) {
    valueOut(env, self, ret, addr,
             [](P p, A a, uint32_t* v1, uint32_t* v2) { return CALL(PFADevice, a, v1, v2); },
             [&](uint32_t v1, uint32_t v2) {
                 marshaller->booleanHolderOut(env, flag, v1 != 0);
                 marshaller->longHolderOut(env, value, v2);
             });
}
COMMAND(ExecDeviceCmnd, true)

#define MODE_PAGE(name)                                                                         \
    STAVRIN_NATIVE(void, name)(J env, O self, O ret, O addr, O buf, jlong page) {               \
        bufferInOut(env, self, ret, addr, buf,                                                  \
                    [page](P p, A a, Buffer& b) { return CALL(name, a, &b.xfer, b.data, b.bytes(), low(page)); }, \
                    true);                                                                      \
    }
MODE_PAGE(ReadModePageCmnd)
MODE_PAGE(WriteModePageCmnd)
TRANSFER(ReadDevice)
TRANSFER(WriteDevice)
TRANSFER(ReadPhysDisk)
TRANSFER(WritePhysDisk)
ADDRESS_ONLY(FormatDevice)
ADDRESS_LONG(SetDevXferSpeed)
ADDRESS_LONG_LONG(ExecuteDeviceDiagnostics)
STAVRIN_NATIVE(void, DriveSelfTest)(J env, O self, O ret, O addr, jshort s1, jshort s2, jshort s3) {
    plain(env, self, ret, addr, [=](P p, A a) {
        return CALL(DriveSelfTest, a, (uint16_t)s1, (uint16_t)s2, (uint16_t)s3);
    });
}
SHORT_OUT(CheckDriveSelfTestProgress)
STAVRIN_NATIVE(void, GetDriveSelfTestLog)(J env, O self, O ret, O addr, O buf, O holder) {
    withBuffer(env, self, ret, addr, buf, [&](P p, A a, Buffer& b) {
        uint32_t result = 0;
        StorageReturn r = p.GetDriveSelfTestLog(a, b.data, (uint16_t*)&result, b.bytes());
        report(env, ret, r);
        if (r.iReturnCode == 0) {
            // The buffer's block length worth of bytes is copied back.
            marshaller->bufferOut(env, buf, b.data, b.bytes());
            marshaller->shortHolderOut(env, holder, (uint16_t)result);
        }
    });
}
ADDRESS_BYTE(AddPhysDev)
ADDRESS_ONLY(RemovePhysDev)
ADDRESS_ONLY(ReplacePhysDev)
ADDRESS_ONLY(StartPhysDev)
ADDRESS_ONLY(StopPhysDev)
SHORT_OUT(GetPhysDevState)
ADDRESS_BYTE(SetPhysDevState)
ADDRESS_ONLY(ClearDeviceRaidConfig)
ADDRESS_ONLY(RebuildPhysDev)
ADDRESS_ADDRESS(RebuildPhysDevToOtherDev)
STAVRIN_NATIVE(void, CheckRebuildProgress)(J env, O self, O ret, O addr, O percent, O state) {
    valueOut(env, self, ret, addr,
             [](P p, A a, uint32_t* v1, uint32_t* v2) { return CALL(CheckRebuildProgress, a, v1, v2); },
             [&](uint32_t v1, uint32_t v2) {
                 marshaller->shortHolderOut(env, percent, (uint16_t)v1);
                 marshaller->shortHolderOut(env, state, (uint16_t)v2);
             });
}
ADDRESS_BYTE(IdentifyPhysicalDrive)
BUFFER_IN_OUT_BYTE(GetPhysDevEventLog)
ADDRESS_BYTE(ErasePhysDevEventLog)

// ---------------------------------------------------------------------------------------
// Logical drive

COUNT_LIST(GetVirtDevCount)

namespace {

// The address rewritten by the procedure: written back on 0, StorRet written otherwise.
template <class Call>
void addressBack(J env, O self, O ret, O addr, Call call) {
    ProviderDll* p;
    if (!begin(env, self, ret, &p))
        return;
    StorageAddress a = addressOf(env, addr);
    StorageReturn r = call(*p, &a);
    if (r.iReturnCode == 0)
        marshaller->storAddrOut(env, addr, a);
    else
        report(env, ret, r);
}

}  // namespace

STAVRIN_NATIVE(void, GetFirstVirtDev)(J env, O self, O ret, O addr) {
    addressBack(env, self, ret, addr, [](P p, StorageAddress* a) { return p.GetFirstVirtDev(a); });
}
STAVRIN_NATIVE(void, GetLastVirtDev)(J env, O self, O ret, O addr) {
    addressBack(env, self, ret, addr, [](P p, StorageAddress* a) { return p.GetLastVirtDev(a); });
}

STAVRIN_NATIVE(void,
               CreateVirtDev__Lcom_varden_sysmgt_storage_api_StorRet_2Lcom_varden_sysmgt_storage_api_StorAddr_2IJJILcom_varden_sysmgt_storage_api_AddrList_2I)
(J env, O self, O ret, O addr, jint level, jlong size, jlong v, jint count, O list, jint option) {
    listIn(env, self, ret, addr, list, count, [=](P p, A a, stavrin::AddrList& l) {
        return CALL(CreateVirtDev, a, (uint16_t)level, low(size), low(v), (uint16_t)l.count,
                    l.data, (uint32_t)option);
    });
}
STAVRIN_NATIVE(void,
               CreateVirtDev__Lcom_varden_sysmgt_storage_api_StorRet_2Lcom_varden_sysmgt_storage_api_StorAddr_2IJJILcom_varden_sysmgt_storage_api_AddrList_2)
(J env, O self, O ret, O addr, jint level, jlong size, jlong v, jint count, O list) {
    Java_com_varden_sysmgt_storage_base_StorageDLL_CreateVirtDev__Lcom_varden_sysmgt_storage_api_StorRet_2Lcom_varden_sysmgt_storage_api_StorAddr_2IJJILcom_varden_sysmgt_storage_api_AddrList_2I(
        env, self, ret, addr, level, size, v, count, list, 0);
}
STAVRIN_NATIVE(void, CreateVirtDevHld)(J env, O self, O ret, O addr, jlong size, jint count, O list) {
    listIn(env, self, ret, addr, list, count, [=](P p, A a, stavrin::AddrList& l) {
        return CALL(CreateVirtDevHld, a, low(size), (uint16_t)l.count, l.data);
    });
}
ADDRESS_ONLY(DeleteVirtDev)
ADDRESS_BYTE(DeleteVirtDevOption)
ADDRESS_BYTE(SynchronizeVirtDev)
SHORT_OUT(CheckSynchronizeVirtDevProgress)
ADDRESS_BYTE(InitializeVirtDev)
SHORT_OUT(CheckInitializeVirtDevProgress)
ADDRESS_ADDRESS(MigrateVirtDev)
SHORT_OUT(CheckMigrateVirtDevProgress)

#define SIZE_LIST(name, slot)                                                                     \
    STAVRIN_NATIVE(void, name)(J env, O self, O ret, O addr, O size, O list, jint count) {    \
        DeviceSize s{};                                                                       \
        if (wrapperOf(env, self))                                                             \
            marshaller->slot(env, size, &s);                                                  \
        listIn(env, self, ret, addr, list, count, [&](P p, A a, stavrin::AddrList& l) {       \
            return CALL(name, a, s.lSectorCount, s.lSectorSize, s.lMultiplier, l.data,        \
                        (uint16_t)l.count);                                                   \
        });                                                                                   \
    }
SIZE_LIST(IncreaseVirtDevSizes, deviceSizeIn)
STAVRIN_NATIVE(void, ModifyVirtDevRaidLevel)(J env, O self, O ret, O addr, jshort level, O list) {
    listIn(env, self, ret, addr, list, -1, [=](P p, A a, stavrin::AddrList& l) {
        return CALL(ModifyVirtDevRaidLevel, a, (uint16_t)level, l.data, (uint16_t)l.count);
    });
}
ADDRESS_ONLY(RestartMigration)
ADDRESS_ONLY(FailActiveToPassive)
RECORD_OUT(GetVirtDevSize, deviceSizeOut, DeviceSize)
NOT_FILLED(GetVirtDevInfo, virtDevInfoOut)
ADDRESS_ONLY(UnBlockVirtDev)
STAVRIN_NATIVE(void, MergeVirtDev)(J env, O self, O ret, O addr, jbyte b1, jbyte b2, jbyte b3) {
    plain(env, self, ret, addr, [=](P p, A a) {
        return CALL(MergeVirtDev, a, (uint8_t)b1, (uint8_t)b2, (uint8_t)b3);
    });
}
STAVRIN_NATIVE(void, UnMergeVirtDev)(J env, O self, O ret, O addr, jbyte b1, jbyte b2) {
    plain(env, self, ret, addr, [=](P p, A a) { return CALL(UnMergeVirtDev, a, (uint8_t)b1, (uint8_t)b2); });
}
STAVRIN_NATIVE(void, SetMergeGroupId)(J env, O self, O ret, O addr, jbyte b1, jbyte b2) {
    plain(env, self, ret, addr, [=](P p, A a) { return CALL(SetMergeGroupId, a, (uint8_t)b1, (uint8_t)b2); });
}
ADDRESS_ONLY(ClearMergeGroupId)
STAVRIN_NATIVE(void, DuplicateVirtDev)(J env, O self, O ret, O addr, O other) {
    if (wrapperOf(env, self))
        marshaller->none(env, other);
    plain(env, self, ret, addr, [](P p, A a) { return CALL(DuplicateVirtDev, a); });
}
TRANSFER(ReadVirtDevice)
TRANSFER(WriteVirtDevice)

// ---------------------------------------------------------------------------------------
// Array

COUNT_LIST(GetArrayCount)
COUNT_LIST(GetArrayVirtDevCount)
COUNT_LIST(GetArrayPhysDevCount)
NOT_FILLED(ArrayInfo, arrayInfoOut)
STAVRIN_NATIVE(void, CreateArray)(J env, O self, O ret, O addr, O list) {
    listIn(env, self, ret, addr, list, -1, [](P p, A a, stavrin::AddrList& l) {
        return CALL(CreateArray, a, l.data, l.count);
    });
}
STAVRIN_NATIVE(void, DeleteArray)(J env, O self, O ret, O addr, jshort array) {
    plain(env, self, ret, addr, [=](P p, A a) { return CALL(DeleteArray, a, (uint16_t)array); });
}
SIZE_LIST(IncreaseArraySize, arraySizeIn)
STAVRIN_NATIVE(void, ModifyArrayRaidLevel)(J env, O self, O ret, O addr, jshort level, O list, jint count) {
    listIn(env, self, ret, addr, list, count, [=](P p, A a, stavrin::AddrList& l) {
        return CALL(ModifyArrayRaidLevel, a, (uint16_t)level, l.data, (uint16_t)l.count);
    });
}

// ---------------------------------------------------------------------------------------
// Enclosure

STAVRIN_NATIVE(void, GetSafteCount)(J env, O self, O ret, O addr, O, O list) {
    countList(env, self, ret, addr, list,
              [](P p, A a, uint16_t* n, StorageAddress* l, uint32_t bytes) {
                  return CALL(GetSafteCount, a, n, l, bytes);
              });
}
RECORD_OUT(GetSafteConfig, safteConfigOut, EnclosureConfig)
RECORD_OUT(GetSafteStatus, safteStatusOut, EnclosureStatus)
STAVRIN_NATIVE(void, GetSystemVPD)(J env, O self, O ret, O addr, O out) {
    recordOut(env, self, ret, addr, [](P p, A a, R r) { return CALL(GetSystemVPD, a, r); },
              [&](R r) { marshaller->vpdOut(env, out, r, 73); });
}
RECORD_OUT(GetSesElementDesc, sesPageOut, ElementDescPage)

// ---------------------------------------------------------------------------------------
// Cluster, fail-over and hot-plug slots

STAVRIN_NATIVE(void, GetClusterPartnerId)(J env, O self, O ret, O addr, O buf) {
    ProviderDll* p;
    if (!begin(env, self, ret, &p))
        return;
    StorageAddress a = addressOf(env, addr);
    char name[16] = {};   // 13 bytes written; zeroed so a failed call hands back nothing
    StorageReturn r = p->GetClusterPartnerId(a, name);
    marshaller->bufferOut(env, buf, reinterpret_cast<uint8_t*>(name), 13);
    report(env, ret, r);
}

#define TEXT_IN(name)                                                                      \
    STAVRIN_NATIVE(void, name)(J env, O self, O ret, O addr, jstring text) {               \
        ProviderDll* p;                                                                    \
        if (!begin(env, self, ret, &p))                                                    \
            return;                                                                        \
        StorageAddress a = addressOf(env, addr);                                           \
        const char* t = text ? env->GetStringUTFChars(text, nullptr) : nullptr;            \
        StorageReturn r = t ? p->name(a, t) : StorageReturn(storage::STOR_INVALID);        \
        if (t)                                                                             \
            env->ReleaseStringUTFChars(text, t);                                           \
        report(env, ret, r);                                                               \
    }
TEXT_IN(SetClusterPartnerId)
ADDRESS_ONLY(ClearClusterPartnerId)
TEXT_IN(SetHostConfigId)

STAVRIN_NATIVE(void, GetSharedDeviceId)(J env, O self, O ret, O addr, O holder) {
    ProviderDll* p;
    if (!begin(env, self, ret, &p))
        return;
    StorageAddress a = addressOf(env, addr);
    uint32_t value = 0;
    StorageReturn r = p->GetSharedDeviceId(&a, reinterpret_cast<uint8_t*>(&value));
    marshaller->storAddrOut(env, addr, a);
    marshaller->intHolderOut(env, holder, value);
    report(env, ret, r);
}
STAVRIN_NATIVE(void, SetSharedDeviceId)(J env, O self, O ret, O addr, O holder) {
    ProviderDll* p;
    if (!begin(env, self, ret, &p))
        return;
    StorageAddress a = addressOf(env, addr);
    uint32_t value = 0;
    if (int rc = marshaller->intHolderIn(env, holder, &value)) {
        report(env, ret, rc);
        return;
    }
    report(env, ret, p->SetSharedDeviceId(a, (uint8_t)value));
}
RECORD_OUT(GetFailoverInfo, failoverOut, storage::FailoverRecord)
STAVRIN_NATIVE(void, FindHotPCISlots)(J env, O self, O ret, O out) {
    ProviderDll* p;
    if (!begin(env, self, ret, &p))
        return;
    uint32_t mask[4] = {};
    StorageReturn r = STAVRIN_CALL(*p, FindHotPCISlots, mask);
    report(env, ret, r);
    if (r.iReturnCode == 0)
        marshaller->hotSlotsOut(env, out, mask[0]);
}
STAVRIN_NATIVE(void, SetHotSwapState)(J env, O self, O ret, jint slot, jbyte state) {
    ProviderDll* p;
    if (!begin(env, self, ret, &p))
        return;
    report(env, ret, STAVRIN_CALL(*p, SetHotSwapState, (uint32_t)slot, (uint8_t)state));
}
STAVRIN_NATIVE(void, SetSlotPowerState)(J env, O self, O ret, O addr, jint slot, jbyte state) {
    plain(env, self, ret, addr, [=](P p, A a) { return CALL(SetSlotPowerState, a, (uint32_t)slot, (uint8_t)state); });
}
STAVRIN_NATIVE(void, GetSlotPowerState)(J env, O self, O ret, O addr, jint slot) {
    ProviderDll* p;
    if (!begin(env, self, ret, &p))
        return;
    StorageAddress a = addressOf(env, addr);
    uint32_t state = 0;
    StorageReturn r = STAVRIN_CALL(*p, GetSlotPowerState, a, (uint32_t)slot, &state);
    report(env, ret, StorageReturn(r.iReturnCode, 0, 0, 0, 0, (int32_t)state));
}

// ---------------------------------------------------------------------------------------
// Statistics

NOT_FILLED(GetAdapterStatistics, adapterStatisticsOut)
NOT_FILLED(GetDeviceStatistics, deviceStatisticsOut)
NOT_FILLED(GetVirtDevStatistics, virtDevStatisticsOut)
BUFFER_IN_OUT(GetRaidStatistics)
ADDRESS_BYTE(MonitorAdapterStatistics)
ADDRESS_BYTE(MonitorDeviceStatistics)
ADDRESS_BYTE(MonitorRaidStatistics)
