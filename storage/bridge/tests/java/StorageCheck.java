import com.varden.sysmgt.storage.api.*;
import com.varden.sysmgt.storage.base.StorageDLL;

import java.util.LinkedHashMap;
import java.util.Map;

// The storage bridge's natives against the provider library over the simulated adapter:
// every native called without a provider, with a provider that did not load or was refused,
// and with the provider, whose answers are checked against the simulated machine's state.
//
// usage: StorageCheck <bridge library> <provider library name>   (sim library: -Dstavrin.sim)
public class StorageCheck {
    static int failures;

    static void check(String what, long got, long want) {
        if (got != want) {
            failures++;
            System.out.println("FAIL " + what + ": got " + got + ", want " + want);
        }
    }

    static void check(String what, String got, String want) {
        if (!want.equals(got)) {
            failures++;
            System.out.println("FAIL " + what + ": got \"" + got + "\", want \"" + want + "\"");
        }
    }

    static StorAddr addr(int adapter, int drive, int channel, int target) {
        StorAddr a = new StorAddr();
        a.iAdapterID = adapter;
        a.iVirtDevID = drive;
        a.iChannelID = channel;
        a.iPhysDevID = target;
        return a;
    }

    static StorAddr a() { return addr(0, 0, 0, 0); }

    static final int UNTOUCHED = 12345;
    // The key of a native's second call in one round (its first keeps the plain name).
    static final String AGAIN = " again";
    static LinkedHashMap<String, Object> results;

    // Each call has a key of its own: a key given twice would hide the first call's result.
    static void record(String name, Object result) {
        if (results.put(name, result) != null)
            throw new IllegalStateException("result key used twice: " + name);
    }

    static StorRet ret(String name) {
        StorRet r = new StorRet();
        r.iReturnCode = UNTOUCHED;
        record(name, r);
        return r;
    }

    static void query(String name, int rc) { record(name, Integer.valueOf(rc)); }

    // The natives a round calls: its keys less the second calls, and three natives without a
    // key (constructDllObject and destructDllObject, called around the rounds, and PlayAlarm,
    // which returns nothing).
    static int nativesCalled(Map<String, Object> round) {
        int n = 3;
        for (String k : round.keySet())
            if (!k.endsWith(AGAIN))
                n++;
        return n;
    }

    static DataBuffer buf() { return new DataBuffer(64, 0); }

    static AddrList members(int... targets) {
        AddrList l = new AddrList();
        for (int t : targets)
            l.add(addr(0, 0, 0, t));
        return l;
    }

    // Every native once, with arguments that suit the simulated machine; the return codes
    // (StorRet codes and query results) by native.
    static Map<String, Object> callAll(StorageDLL d) {
        results = new LinkedHashMap<String, Object>();
        query("cGetDLLType", d.cGetDLLType(new DllType()));
        query("cGetDLLVersion", d.cGetDLLVersion(new Version()));
        query("cGetDLLIntfVersion", d.cGetDLLIntfVersion(new Version()));
        query("cGetAddressScheme", d.cGetAddressScheme());
        query("cGetMaxValues", d.cGetMaxValues(new MaxValues()));
        query("cGetDeviceDriverVersion(a)", d.cGetDeviceDriverVersion(a(), new Version()));
        query("cGetDeviceDriverVersion", d.cGetDeviceDriverVersion(new Version()));
        query("cGetClusterDllVersion", d.cGetClusterDllVersion(new Version()));
        query("cGetStorageIntfVersion", d.cGetStorageIntfVersion(new Version()));
        query("cGetRaidIntfVersion", d.cGetRaidIntfVersion(new Version()));
        query("cGetSubSysIntfVersion", d.cGetSubSysIntfVersion(new Version()));
        query("cConstructorOK", d.cConstructorOK(new LongHolder()));
        d.IsStoragePresent(ret("IsStoragePresent"), new BooleanHolder());
        d.IsRaidPresent(ret("IsRaidPresent"), new BooleanHolder());
        d.GetLimits(ret("GetLimits"), new Limits());

        d.IsSubSystemPresent(ret("IsSubSystemPresent"), new BooleanHolder());
        d.SupportedSubSystemCount(ret("SupportedSubSystemCount"), a(), new AddrList());
        d.SubSystemStatus(ret("SubSystemStatus"), a(), new Unconverted());
        d.SubSystemInfo(ret("SubSystemInfo"), a(), new Unconverted());
        d.LoopInfo(ret("LoopInfo"), a(), new Unconverted());
        d.GetSubSystemConfig(ret("GetSubSystemConfig"), a(), buf());
        d.SetSubSystemConfig(ret("SetSubSystemConfig"), a(), buf());
        d.ExecuteSubSystemDiagnostics(ret("ExecuteSubSystemDiagnostics"), a(), 1, 2);
        d.UpdateSubSystemBios(ret("UpdateSubSystemBios"), a(), buf());
        d.UpdateSubSystemFirmWare(ret("UpdateSubSystemFirmWare"), a(), buf());
        d.GetSubSystemEventLog(ret("GetSubSystemEventLog"), a(), buf(), (byte) 2);
        d.EraseSubSystemEventLog(ret("EraseSubSystemEventLog"), a(), (byte) 2);
        d.ExecSubSystemCmnd(ret("ExecSubSystemCmnd"), a(), buf(), buf(), buf(), buf(), 1, 1, (byte) 0, (byte) 0);
        d.SubSystemDeviceType(ret("SubSystemDeviceType"), a(), new ShortHolder());
        d.SubSystemDeviceCapacity(ret("SubSystemDeviceCapacity"), a(), new DeviceSize());
        d.SubSystemDeviceInfo(ret("SubSystemDeviceInfo"), a(), new DeviceInfo());
        d.MonitorSubSystemStatistics(ret("MonitorSubSystemStatistics"), a(), (byte) 1);
        d.GetSubSystemStatistics(ret("GetSubSystemStatistics"), a(), buf());

        d.SupportedAdapterCount(ret("SupportedAdapterCount"), a(), new AdapterCount());
        d.AdapterStatus(ret("AdapterStatus"), a(), new AdapterStatus());
        d.AdapterInfo(ret("AdapterInfo"), a(), new AdapterInfo());
        d.RaidAdapterInfo(ret("RaidAdapterInfo"), a(), new RaidAdapterInfo());
        d.GetAdapterRaidConfig(ret("GetAdapterRaidConfig"), a(), new RaidConfig(), (byte) 0);
        d.SetAdapterRaidConfig(ret("SetAdapterRaidConfig"), a(), buf());
        d.SetAdapterRaidConfigFromDevice(ret("SetAdapterRaidConfigFromDevice"), a(), (byte) 0);
        d.UpdateAdapterBios(ret("UpdateAdapterBios"), a(), buf());
        d.UpdateAdapterFirmWare(ret("UpdateAdapterFirmWare"), a(), buf());
        DataBuffer cdb = new DataBuffer(16, 16);
        cdb.byteArray[0] = 0x05;
        d.ExecAdapterCmnd(ret("ExecAdapterCmnd"), a(), cdb, new DataBuffer(212, 0), buf(), buf(), 60, 1, (byte) 1, (byte) 0);
        d.ExecuteAdapterDiagnostics(ret("ExecuteAdapterDiagnostics"), a(), 1, 2);
        d.SetAdapChanInitID(ret("SetAdapChanInitID"), a(), 7);
        d.BatteryBackupCache(ret("BatteryBackupCache"), a(), (byte) 1);
        d.GetBBCacheInfo(ret("GetBBCacheInfo"), a(), new BBCacheInfo());
        d.SetBiosMappingMode(ret("SetBiosMappingMode"), a(), (byte) 1);
        d.MaxSimultaneousDevSpinUp(ret("MaxSimultaneousDevSpinUp"), a(), 2, 3);
        d.SetRebuildPriority(ret("SetRebuildPriority"), a(), (byte) 1);
        d.SetAttendanceMode(ret("SetAttendanceMode"), a(), (byte) 0);
        d.SetReadAheadMode(ret("SetReadAheadMode"), a(), (byte) 1);
        d.SetStripeSliceSize(ret("SetStripeSliceSize"), a(), 16);
        d.SetWritePolicy(ret("SetWritePolicy"), a(), (byte) 0);
        d.HotSwapRebuild(ret("HotSwapRebuild"), a(), (byte) 1);
        d.GetAdapterEventLog(ret("GetAdapterEventLog"), a(), new DataBuffer(512, 0), (byte) 2);
        d.EraseAdapterEventLog(ret("EraseAdapterEventLog"), a(), (byte) 2);
        EventRecord e = new EventRecord();
        e.eventString = "disk replaced";
        d.SendEventToOSEventLog(ret("SendEventToOSEventLog"), e);
        d.GetSupportedFeatures(ret("GetSupportedFeatures"), a(), new SupportedFeatures());
        d.GetInitiatorIDs(ret("GetInitiatorIDs"), a(), new Initiators());
        d.CheckCodeVersions(ret("CheckCodeVersions"), a(), new LongHolder());
        d.TimeStampFirmware(ret("TimeStampFirmware"), a());
        d.ResetNewAdapter(ret("ResetNewAdapter"), a());
        d.SetAdapterDefective(ret("SetAdapterDefective"), a());
        d.UnblockGoodAdapter(ret("UnblockGoodAdapter"), a());
        d.BlockBadAdapter(ret("BlockBadAdapter"), a());
        d.GetExtendedBatteryData(ret("GetExtendedBatteryData"), a(), new ExtendedBattery());
        d.GetAdapterFruData(ret("GetAdapterFruData"), a(), new AdapterFru());
        d.AdapterDeviceScan(ret("AdapterDeviceScan"), a(), new IntHolder());
        d.AdapterDeviceCount(ret("AdapterDeviceCount"), a(), new IntHolder());

        d.ChannelInfo(ret("ChannelInfo"), a(), new Unconverted());
        d.ChannelDeviceCount(ret("ChannelDeviceCount"), a(), new AddrList());

        d.DeviceType(ret("DeviceType"), a(), new IntHolder());
        d.DeviceCapacity(ret("DeviceCapacity"), a(), new DeviceSize());
        d.DeviceInfo(ret("DeviceInfo"), a(), new DeviceInfo());
        d.UpdateDeviceFirmWare(ret("UpdateDeviceFirmWare"), a(), buf());
        d.PFADevice(ret("PFADevice"), a(), new BooleanHolder(), new LongHolder());
        DataBuffer inquiry = new DataBuffer(6, 6);
        inquiry.byteArray[0] = 0x12;
        inquiry.byteArray[4] = 36;
        d.ExecDeviceCmnd(ret("ExecDeviceCmnd"), a(), inquiry, new DataBuffer(36, 36), buf(), new DataBuffer(18, 18), 30, 1, (byte) 1, (byte) 1);
        d.ReadModePageCmnd(ret("ReadModePageCmnd"), a(), new DataBuffer(256, 0), 8);
        d.WriteModePageCmnd(ret("WriteModePageCmnd"), a(), new DataBuffer(256, 0), 8);
        d.ReadDevice(ret("ReadDevice"), a(), new TransferParms(), buf(), buf(), 0, 0, (byte) 0);
        d.WriteDevice(ret("WriteDevice"), a(), new TransferParms(), buf(), buf(), 0, 0, (byte) 0);
        d.ReadPhysDisk(ret("ReadPhysDisk"), a(), new TransferParms(), buf(), buf(), 0, 0, (byte) 0);
        d.WritePhysDisk(ret("WritePhysDisk"), a(), new TransferParms(), buf(), buf(), 0, 0, (byte) 0);
        d.FormatDevice(ret("FormatDevice"), a());
        d.SetDevXferSpeed(ret("SetDevXferSpeed"), a(), 20);
        d.ExecuteDeviceDiagnostics(ret("ExecuteDeviceDiagnostics"), a(), 1, 2);
        d.DriveSelfTest(ret("DriveSelfTest"), a(), (short) 1, (short) 1, (short) 0);
        d.CheckDriveSelfTestProgress(ret("CheckDriveSelfTestProgress"), a(), new ShortHolder());
        d.GetDriveSelfTestLog(ret("GetDriveSelfTestLog"), a(), new DataBuffer(512, 0), new ShortHolder());
        d.AddPhysDev(ret("AddPhysDev"), a(), (byte) 0);
        d.RemovePhysDev(ret("RemovePhysDev"), a());
        d.ReplacePhysDev(ret("ReplacePhysDev"), a());
        d.StartPhysDev(ret("StartPhysDev"), a());
        d.StopPhysDev(ret("StopPhysDev"), a());
        d.GetPhysDevState(ret("GetPhysDevState"), a(), new ShortHolder());
        d.SetPhysDevState(ret("SetPhysDevState"), addr(0, 0, 0, 3), (byte) 0x85);
        d.ClearDeviceRaidConfig(ret("ClearDeviceRaidConfig"), addr(0, 0, 1, 1));
        d.RebuildPhysDev(ret("RebuildPhysDev"), a());
        d.RebuildPhysDevToOtherDev(ret("RebuildPhysDevToOtherDev"), a(), addr(0, 0, 1, 0));
        d.CheckRebuildProgress(ret("CheckRebuildProgress"), a(), new ShortHolder(), new ShortHolder());
        d.IdentifyPhysicalDrive(ret("IdentifyPhysicalDrive"), a(), (byte) 1);
        d.GetPhysDevEventLog(ret("GetPhysDevEventLog"), a(), buf(), (byte) 2);
        d.ErasePhysDevEventLog(ret("ErasePhysDevEventLog"), a(), (byte) 2);

        d.GetVirtDevCount(ret("GetVirtDevCount"), a(), new AddrList());
        d.GetFirstVirtDev(ret("GetFirstVirtDev"), a());
        d.GetLastVirtDev(ret("GetLastVirtDev"), a());
        d.CreateVirtDev(ret("CreateVirtDev(option)"), a(), 1, 100, 0, 2, members(0, 1), 0);
        d.CreateVirtDev(ret("CreateVirtDev"), a(), 1, 100, 0, 2, members(2, 3));
        d.CreateVirtDevHld(ret("CreateVirtDevHld"), a(), 100, 2, members(0, 1));
        d.SynchronizeVirtDev(ret("SynchronizeVirtDev"), a(), (byte) 0);
        d.CheckSynchronizeVirtDevProgress(ret("CheckSynchronizeVirtDevProgress"), a(), new ShortHolder());
        d.InitializeVirtDev(ret("InitializeVirtDev"), a(), (byte) 0);
        d.CheckInitializeVirtDevProgress(ret("CheckInitializeVirtDevProgress"), a(), new ShortHolder());
        d.MigrateVirtDev(ret("MigrateVirtDev"), a(), addr(0, 1, 0, 0));
        d.CheckMigrateVirtDevProgress(ret("CheckMigrateVirtDevProgress"), a(), new ShortHolder());
        DeviceSize grow = new DeviceSize();
        grow.lSectorCount = 200;
        d.IncreaseVirtDevSizes(ret("IncreaseVirtDevSizes"), a(), grow, members(0, 1), 2);
        d.ModifyVirtDevRaidLevel(ret("ModifyVirtDevRaidLevel"), a(), (short) 5, members(0, 1));
        d.RestartMigration(ret("RestartMigration"), a());
        d.FailActiveToPassive(ret("FailActiveToPassive"), a());
        d.GetVirtDevSize(ret("GetVirtDevSize"), a(), new DeviceSize());
        d.GetVirtDevInfo(ret("GetVirtDevInfo"), a(), new Unconverted());
        d.GetVirtDevLdTable(ret("GetVirtDevLdTable"), a(), new LdTable(), 2);
        d.UnBlockVirtDev(ret("UnBlockVirtDev"), a());
        d.MergeVirtDev(ret("MergeVirtDev"), a(), (byte) 1, (byte) 0, (byte) 0);
        d.UnMergeVirtDev(ret("UnMergeVirtDev"), a(), (byte) 1, (byte) 0);
        d.SetMergeGroupId(ret("SetMergeGroupId"), a(), (byte) 1, (byte) 0);
        d.ClearMergeGroupId(ret("ClearMergeGroupId"), a());
        d.DuplicateVirtDev(ret("DuplicateVirtDev"), a(), addr(0, 1, 0, 0));
        d.ReadVirtDevice(ret("ReadVirtDevice"), a(), new TransferParms(), new DataBuffer(512, 0), buf(), 0, 0, (byte) 0);
        d.WriteVirtDevice(ret("WriteVirtDevice"), a(), new TransferParms(), new DataBuffer(512, 512), buf(), 0, 0, (byte) 0);
        d.CheckProgress(ret("CheckProgress"), a(), new Progress());
        d.GetVendraskStatus(ret("GetVendraskStatus"), a(), new VendraskStatus(), 0);
        d.CheckVendraskProgress(ret("CheckVendraskProgress"), a(), new VendraskProgress());
        d.DeleteVirtDevOption(ret("DeleteVirtDevOption"), addr(0, 1, 0, 0), (byte) 0);
        d.DeleteVirtDev(ret("DeleteVirtDev"), a());

        d.GetArrayCount(ret("GetArrayCount"), a(), new AddrList());
        d.GetArrayVirtDevCount(ret("GetArrayVirtDevCount"), a(), new AddrList());
        d.GetArrayPhysDevCount(ret("GetArrayPhysDevCount"), a(), new AddrList());
        d.ArrayInfo(ret("ArrayInfo"), a(), new Unconverted());
        d.CreateArray(ret("CreateArray"), a(), members(0, 1));
        d.DeleteArray(ret("DeleteArray"), a(), (short) 0);
        d.IncreaseArraySize(ret("IncreaseArraySize"), a(), grow, members(0, 1), 2);
        d.ModifyArrayRaidLevel(ret("ModifyArrayRaidLevel"), a(), (short) 5, members(0, 1), 2);

        d.GetSafteCount(ret("GetSafteCount"), a(), null, new AddrList());
        d.GetSafteConfig(ret("GetSafteConfig"), a(), new SafteConfig());
        d.GetSafteStatus(ret("GetSafteStatus"), a(), new SafteStatus());
        d.GetSystemVPD(ret("GetSystemVPD"), a(), new VpdPage());
        d.GetSesElementDesc(ret("GetSesElementDesc"), a(), new SesElementPage());
        d.PlayAlarm(new int[] {440}, new int[] {100});

        d.GetClusterPartnerId(ret("GetClusterPartnerId"), a(), new DataBuffer(16, 0));
        d.SetClusterPartnerId(ret("SetClusterPartnerId"), a(), "PARTNER");
        d.ClearClusterPartnerId(ret("ClearClusterPartnerId"), a());
        d.SetHostConfigId(ret("SetHostConfigId"), a(), "HOSTA");
        d.GetSharedDeviceId(ret("GetSharedDeviceId"), a(), new IntHolder());
        d.SetSharedDeviceId(ret("SetSharedDeviceId"), a(), new IntHolder(3));
        d.GetFailoverInfo(ret("GetFailoverInfo"), a(), new FailoverInfo());
        d.FindHotPCISlots(ret("FindHotPCISlots"), new HotSlots());
        d.SetHotSwapState(ret("SetHotSwapState"), 1, (byte) 1);
        d.SetSlotPowerState(ret("SetSlotPowerState"), a(), 1, (byte) 1);
        d.GetSlotPowerState(ret("GetSlotPowerState"), a(), 1);

        d.GetAdapterStatistics(ret("GetAdapterStatistics"), a(), new Unconverted());
        d.GetDeviceStatistics(ret("GetDeviceStatistics"), a(), new Unconverted());
        d.GetVirtDevStatistics(ret("GetVirtDevStatistics"), a(), new Unconverted());
        d.GetRaidStatistics(ret("GetRaidStatistics"), a(), new DataBuffer(2400, 0));
        d.MonitorAdapterStatistics(ret("MonitorAdapterStatistics"), a(), (byte) 1);
        d.MonitorDeviceStatistics(ret("MonitorDeviceStatistics"), a(), (byte) 1);
        d.MonitorRaidStatistics(ret("MonitorRaidStatistics"), a(), (byte) 1);
        d.SetAdapterRaidConfigFromDevice(ret("SetAdapterRaidConfigFromDevice" + AGAIN), a(), (byte) 0);
        d.ResetAdapterRaidConfig(ret("ResetAdapterRaidConfig"), a(), (byte) 0);
        return results;
    }

    static int codeOf(Object o) {
        return o instanceof StorRet ? ((StorRet) o).iReturnCode : ((Integer) o).intValue();
    }

    // Without a usable provider every return-record native reports -3 with five zeros and
    // every query -3; GetLimits needs none, cConstructorOK and cGetAddressScheme as stated.
    static void checkNoProvider(String phase, Map<String, Object> got, int constructorOK) {
        for (Map.Entry<String, Object> e : got.entrySet()) {
            String n = e.getKey();
            int want = n.equals("GetLimits") ? 0 : n.equals("cConstructorOK") ? constructorOK : -3;
            check(phase + " " + n, codeOf(e.getValue()), want);
            if (e.getValue() instanceof StorRet) {
                StorRet r = (StorRet) e.getValue();
                check(phase + " " + n + " values", (long) r.iAPIReturnCode | r.iIOCTLReturnCode
                        | r.iRetryNumber | r.iunSignedReturnValue | r.iSignedReturnValue, 0);
            }
        }
    }

    public static void main(String[] args) {
        System.load(System.getProperty("stavrin.sim"));
        RaidSim.install();
        System.loadLibrary(args[0]);
        String provider = args[1];

        StorageDLL none = new StorageDLL();
        LongHolder status = new LongHolder();
        check("no wrapper cConstructorOK", none.cConstructorOK(status), 0);
        check("no wrapper holder", status.value, -1);
        Map<String, Object> got = callAll(none);
        System.out.println("natives called: " + nativesCalled(got));
        checkNoProvider("no wrapper", got, 0);
        check("no tones without a wrapper", RaidSim.tones(), "");

        StorageDLL missing = new StorageDLL();
        check("construct missing", missing.constructDllObject("NoSuchProvider"), 0);
        check("missing cConstructorOK", missing.cConstructorOK(status), 0);
        check("missing status", status.value, 0x77770000L);
        checkNoProvider("missing library", callAll(missing), 0);
        check("missing destruct", missing.destructDllObject(), 0);
        check("missing destruct again", missing.destructDllObject(), 0);
        check("missing pointer", missing.iCppDllPtr, 0);

        // Providers load only from the bridge's own directory, by bare name.
        String[] refused = {"../lib/lib" + provider + ".so", "/" + provider, "lib/" + provider,
                "..\\" + provider, provider + ".so", "", "."};
        for (String name : refused) {
            StorageDLL d = new StorageDLL();
            check("construct " + name, d.constructDllObject(name), 0);
            status.value = -1;
            check("refused cConstructorOK " + name, d.cConstructorOK(status), 0);
            check("refused status " + name, status.value, 0x77770000L);
            StorRet r = new StorRet();
            d.AdapterStatus(r, a(), new AdapterStatus());
            check("refused AdapterStatus " + name, r.iReturnCode, -3);
            d.destructDllObject();
        }
        System.out.println("refused names: " + refused.length);

        StorageDLL d = new StorageDLL();
        check("construct", d.constructDllObject(provider), 0);
        status.value = -1;
        check("cConstructorOK", d.cConstructorOK(status), 1);
        check("cConstructorOK status", status.value, 0);
        Values.check(d);
        got = callAll(d);
        Codes.check(got);
        check("destruct", d.destructDllObject(), 0);
        check("pointer after destruct", d.iCppDllPtr, 0);
        System.out.println(failures == 0 ? "all checks passed" : failures + " checks failed");
        System.out.println("done");
    }
}
