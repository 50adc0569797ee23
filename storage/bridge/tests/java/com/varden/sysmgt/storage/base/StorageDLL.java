package com.varden.sysmgt.storage.base;

import com.varden.sysmgt.storage.api.*;

// One provider library seen from Java: the bridge's natives.
public class StorageDLL {
    public int iCppDllPtr;

    // Library, interface and presence
    public native int constructDllObject(String library);
    public native int destructDllObject();
    public native int cConstructorOK(LongHolder status);
    public native int cGetDLLType(DllType type);
    public native int cGetDLLVersion(Version v);
    public native int cGetDLLIntfVersion(Version v);
    public native int cGetAddressScheme();
    public native int cGetMaxValues(MaxValues max);
    public native int cGetDeviceDriverVersion(StorAddr a, Version v);
    public native int cGetDeviceDriverVersion(Version v);
    public native int cGetClusterDllVersion(Version v);
    public native int cGetStorageIntfVersion(Version v);
    public native int cGetRaidIntfVersion(Version v);
    public native int cGetSubSysIntfVersion(Version v);
    public native void IsStoragePresent(StorRet r, BooleanHolder present);
    public native void IsRaidPresent(StorRet r, BooleanHolder present);
    public native void GetLimits(StorRet r, Limits limits);

    // Sub-system
    public native void IsSubSystemPresent(StorRet r, BooleanHolder present);
    public native void SupportedSubSystemCount(StorRet r, StorAddr a, AddrList l);
    public native void SubSystemStatus(StorRet r, StorAddr a, Unconverted o);
    public native void SubSystemInfo(StorRet r, StorAddr a, Unconverted o);
    public native void LoopInfo(StorRet r, StorAddr a, Unconverted o);
    public native void GetSubSystemConfig(StorRet r, StorAddr a, DataBuffer b);
    public native void SetSubSystemConfig(StorRet r, StorAddr a, DataBuffer b);
    public native void ExecuteSubSystemDiagnostics(StorRet r, StorAddr a, long v1, long v2);
    public native void UpdateSubSystemBios(StorRet r, StorAddr a, DataBuffer b);
    public native void UpdateSubSystemFirmWare(StorRet r, StorAddr a, DataBuffer b);
    public native void GetSubSystemEventLog(StorRet r, StorAddr a, DataBuffer b, byte type);
    public native void EraseSubSystemEventLog(StorRet r, StorAddr a, byte type);
    public native void ExecSubSystemCmnd(StorRet r, StorAddr a, DataBuffer b1, DataBuffer b2,
            DataBuffer b3, DataBuffer b4, long v1, long v2, byte x1, byte x2);
    public native void SubSystemDeviceType(StorRet r, StorAddr a, ShortHolder h);
    public native void SubSystemDeviceCapacity(StorRet r, StorAddr a, DeviceSize s);
    public native void SubSystemDeviceInfo(StorRet r, StorAddr a, DeviceInfo d);
    public native void MonitorSubSystemStatistics(StorRet r, StorAddr a, byte on);
    public native void GetSubSystemStatistics(StorRet r, StorAddr a, DataBuffer b);

    // Adapter
    public native void SupportedAdapterCount(StorRet r, StorAddr a, AdapterCount c);
    public native void AdapterStatus(StorRet r, StorAddr a, AdapterStatus s);
    public native void AdapterInfo(StorRet r, StorAddr a, AdapterInfo i);
    public native void RaidAdapterInfo(StorRet r, StorAddr a, RaidAdapterInfo i);
    public native void GetAdapterRaidConfig(StorRet r, StorAddr a, RaidConfig c, byte option);
    public native void SetAdapterRaidConfig(StorRet r, StorAddr a, DataBuffer b);
    public native void SetAdapterRaidConfigFromDevice(StorRet r, StorAddr a, byte check);
    public native void ResetAdapterRaidConfig(StorRet r, StorAddr a, byte full);
    public native void UpdateAdapterBios(StorRet r, StorAddr a, DataBuffer b);
    public native void UpdateAdapterFirmWare(StorRet r, StorAddr a, DataBuffer b);
    public native void ExecAdapterCmnd(StorRet r, StorAddr a, DataBuffer b1, DataBuffer b2,
            DataBuffer b3, DataBuffer b4, long v1, long v2, byte x1, byte x2);
    public native void ExecuteAdapterDiagnostics(StorRet r, StorAddr a, long v1, long v2);
    public native void SetAdapChanInitID(StorRet r, StorAddr a, long id);
    public native void BatteryBackupCache(StorRet r, StorAddr a, byte on);
    public native void GetBBCacheInfo(StorRet r, StorAddr a, BBCacheInfo c);
    public native void SetBiosMappingMode(StorRet r, StorAddr a, byte mode);
    public native void MaxSimultaneousDevSpinUp(StorRet r, StorAddr a, long devices, long delay);
    public native void SetRebuildPriority(StorRet r, StorAddr a, byte p);
    public native void SetAttendanceMode(StorRet r, StorAddr a, byte m);
    public native void SetReadAheadMode(StorRet r, StorAddr a, byte m);
    public native void SetStripeSliceSize(StorRet r, StorAddr a, long size);
    public native void SetWritePolicy(StorRet r, StorAddr a, byte p);
    public native void HotSwapRebuild(StorRet r, StorAddr a, byte on);
    public native void GetAdapterEventLog(StorRet r, StorAddr a, DataBuffer b, byte type);
    public native void EraseAdapterEventLog(StorRet r, StorAddr a, byte type);
    public native void SendEventToOSEventLog(StorRet r, EventRecord e);
    public native void GetSupportedFeatures(StorRet r, StorAddr a, SupportedFeatures f);
    public native void GetInitiatorIDs(StorRet r, StorAddr a, Initiators i);
    public native void CheckCodeVersions(StorRet r, StorAddr a, LongHolder h);
    public native void TimeStampFirmware(StorRet r, StorAddr a);
    public native void ResetNewAdapter(StorRet r, StorAddr a);
    public native void SetAdapterDefective(StorRet r, StorAddr a);
    public native void UnblockGoodAdapter(StorRet r, StorAddr a);
    public native void BlockBadAdapter(StorRet r, StorAddr a);
    public native void GetExtendedBatteryData(StorRet r, StorAddr a, ExtendedBattery b);
    public native void GetAdapterFruData(StorRet r, StorAddr a, AdapterFru f);
    public native void AdapterDeviceScan(StorRet r, StorAddr a, IntHolder h);
    public native void AdapterDeviceCount(StorRet r, StorAddr a, IntHolder h);

    // Channel
    public native void ChannelInfo(StorRet r, StorAddr a, Unconverted o);
    public native void ChannelDeviceCount(StorRet r, StorAddr a, AddrList l);

    // Physical device
    public native void DeviceType(StorRet r, StorAddr a, IntHolder h);
    public native void DeviceCapacity(StorRet r, StorAddr a, DeviceSize s);
    public native void DeviceInfo(StorRet r, StorAddr a, DeviceInfo d);
    public native void UpdateDeviceFirmWare(StorRet r, StorAddr a, DataBuffer b);
    public native void PFADevice(StorRet r, StorAddr a, BooleanHolder flag, LongHolder value);
    public native void ExecDeviceCmnd(StorRet r, StorAddr a, DataBuffer b1, DataBuffer b2,
            DataBuffer b3, DataBuffer b4, long v1, long v2, byte x1, byte x2);
    public native void ReadModePageCmnd(StorRet r, StorAddr a, DataBuffer b, long page);
    public native void WriteModePageCmnd(StorRet r, StorAddr a, DataBuffer b, long page);
    public native void ReadDevice(StorRet r, StorAddr a, TransferParms p, DataBuffer b1,
            DataBuffer b2, long v1, long v2, byte x);
    public native void WriteDevice(StorRet r, StorAddr a, TransferParms p, DataBuffer b1,
            DataBuffer b2, long v1, long v2, byte x);
    public native void ReadPhysDisk(StorRet r, StorAddr a, TransferParms p, DataBuffer b1,
            DataBuffer b2, long v1, long v2, byte x);
    public native void WritePhysDisk(StorRet r, StorAddr a, TransferParms p, DataBuffer b1,
            DataBuffer b2, long v1, long v2, byte x);
    public native void FormatDevice(StorRet r, StorAddr a);
    public native void SetDevXferSpeed(StorRet r, StorAddr a, long speed);
    public native void ExecuteDeviceDiagnostics(StorRet r, StorAddr a, long v1, long v2);
    public native void DriveSelfTest(StorRet r, StorAddr a, short op, short kind, short fg);
    public native void CheckDriveSelfTestProgress(StorRet r, StorAddr a, ShortHolder h);
    public native void GetDriveSelfTestLog(StorRet r, StorAddr a, DataBuffer b, ShortHolder h);
    public native void AddPhysDev(StorRet r, StorAddr a, byte v);
    public native void RemovePhysDev(StorRet r, StorAddr a);
    public native void ReplacePhysDev(StorRet r, StorAddr a);
    public native void StartPhysDev(StorRet r, StorAddr a);
    public native void StopPhysDev(StorRet r, StorAddr a);
    public native void GetPhysDevState(StorRet r, StorAddr a, ShortHolder h);
    public native void SetPhysDevState(StorRet r, StorAddr a, byte state);
    public native void ClearDeviceRaidConfig(StorRet r, StorAddr a);
    public native void RebuildPhysDev(StorRet r, StorAddr a);
    public native void RebuildPhysDevToOtherDev(StorRet r, StorAddr a, StorAddr target);
    public native void CheckRebuildProgress(StorRet r, StorAddr a, ShortHolder pct, ShortHolder state);
    public native void IdentifyPhysicalDrive(StorRet r, StorAddr a, byte mode);
    public native void GetPhysDevEventLog(StorRet r, StorAddr a, DataBuffer b, byte type);
    public native void ErasePhysDevEventLog(StorRet r, StorAddr a, byte type);

    // Logical drive
    public native void GetVirtDevCount(StorRet r, StorAddr a, AddrList l);
    public native void GetFirstVirtDev(StorRet r, StorAddr a);
    public native void GetLastVirtDev(StorRet r, StorAddr a);
    public native void CreateVirtDev(StorRet r, StorAddr a, int level, long size, long v, int count,
            AddrList l, int option);
    public native void CreateVirtDev(StorRet r, StorAddr a, int level, long size, long v, int count,
            AddrList l);
    public native void CreateVirtDevHld(StorRet r, StorAddr a, long size, int count, AddrList l);
    public native void DeleteVirtDev(StorRet r, StorAddr a);
    public native void DeleteVirtDevOption(StorRet r, StorAddr a, byte option);
    public native void SynchronizeVirtDev(StorRet r, StorAddr a, byte mode);
    public native void CheckSynchronizeVirtDevProgress(StorRet r, StorAddr a, ShortHolder h);
    public native void InitializeVirtDev(StorRet r, StorAddr a, byte mode);
    public native void CheckInitializeVirtDevProgress(StorRet r, StorAddr a, ShortHolder h);
    public native void MigrateVirtDev(StorRet r, StorAddr a, StorAddr b);
    public native void CheckMigrateVirtDevProgress(StorRet r, StorAddr a, ShortHolder h);
    public native void IncreaseVirtDevSizes(StorRet r, StorAddr a, DeviceSize s, AddrList l, int count);
    public native void ModifyVirtDevRaidLevel(StorRet r, StorAddr a, short level, AddrList l);
    public native void RestartMigration(StorRet r, StorAddr a);
    public native void FailActiveToPassive(StorRet r, StorAddr a);
    public native void GetVirtDevSize(StorRet r, StorAddr a, DeviceSize s);
    public native void GetVirtDevInfo(StorRet r, StorAddr a, Unconverted o);
    public native void GetVirtDevLdTable(StorRet r, StorAddr a, LdTable t, int selector);
    public native void UnBlockVirtDev(StorRet r, StorAddr a);
    public native void MergeVirtDev(StorRet r, StorAddr a, byte group, byte flag, byte op);
    public native void UnMergeVirtDev(StorRet r, StorAddr a, byte group, byte flag);
    public native void SetMergeGroupId(StorRet r, StorAddr a, byte group, byte flag);
    public native void ClearMergeGroupId(StorRet r, StorAddr a);
    public native void DuplicateVirtDev(StorRet r, StorAddr a, StorAddr b);
    public native void ReadVirtDevice(StorRet r, StorAddr a, TransferParms p, DataBuffer b1,
            DataBuffer b2, long v1, long v2, byte x);
    public native void WriteVirtDevice(StorRet r, StorAddr a, TransferParms p, DataBuffer b1,
            DataBuffer b2, long v1, long v2, byte x);
    public native void CheckProgress(StorRet r, StorAddr a, Progress p);
    public native void GetVendraskStatus(StorRet r, StorAddr a, VendraskStatus s, int option);
    public native void CheckVendraskProgress(StorRet r, StorAddr a, VendraskProgress p);

    // Array
    public native void GetArrayCount(StorRet r, StorAddr a, AddrList l);
    public native void GetArrayVirtDevCount(StorRet r, StorAddr a, AddrList l);
    public native void GetArrayPhysDevCount(StorRet r, StorAddr a, AddrList l);
    public native void ArrayInfo(StorRet r, StorAddr a, Unconverted o);
    public native void CreateArray(StorRet r, StorAddr a, AddrList l);
    public native void DeleteArray(StorRet r, StorAddr a, short array);
    public native void IncreaseArraySize(StorRet r, StorAddr a, DeviceSize s, AddrList l, int count);
    public native void ModifyArrayRaidLevel(StorRet r, StorAddr a, short level, AddrList l, int count);

    // Enclosure
    public native void GetSafteCount(StorRet r, StorAddr a, Object unused, AddrList l);
    public native void GetSafteConfig(StorRet r, StorAddr a, SafteConfig c);
    public native void GetSafteStatus(StorRet r, StorAddr a, SafteStatus s);
    public native void GetSystemVPD(StorRet r, StorAddr a, VpdPage p);
    public native void GetSesElementDesc(StorRet r, StorAddr a, SesElementPage p);
    public native void PlayAlarm(int[] frequencies, int[] durations);

    // Cluster, fail-over and hot-plug slots
    public native void GetClusterPartnerId(StorRet r, StorAddr a, DataBuffer b);
    public native void SetClusterPartnerId(StorRet r, StorAddr a, String name);
    public native void ClearClusterPartnerId(StorRet r, StorAddr a);
    public native void SetHostConfigId(StorRet r, StorAddr a, String id);
    public native void GetSharedDeviceId(StorRet r, StorAddr a, IntHolder h);
    public native void SetSharedDeviceId(StorRet r, StorAddr a, IntHolder h);
    public native void GetFailoverInfo(StorRet r, StorAddr a, FailoverInfo f);
    public native void FindHotPCISlots(StorRet r, HotSlots s);
    public native void SetHotSwapState(StorRet r, int slot, byte state);
    public native void SetSlotPowerState(StorRet r, StorAddr a, int slot, byte state);
    public native void GetSlotPowerState(StorRet r, StorAddr a, int slot);

    // Statistics
    public native void GetAdapterStatistics(StorRet r, StorAddr a, Unconverted o);
    public native void GetDeviceStatistics(StorRet r, StorAddr a, Unconverted o);
    public native void GetVirtDevStatistics(StorRet r, StorAddr a, Unconverted o);
    public native void GetRaidStatistics(StorRet r, StorAddr a, DataBuffer b);
    public native void MonitorAdapterStatistics(StorRet r, StorAddr a, byte on);
    public native void MonitorDeviceStatistics(StorRet r, StorAddr a, byte on);
    public native void MonitorRaidStatistics(StorRet r, StorAddr a, byte on);
}
