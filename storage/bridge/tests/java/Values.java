import com.varden.sysmgt.storage.api.*;
import com.varden.sysmgt.storage.base.StorageDLL;

// Values the natives hand back, against the simulated machine's configured state and the
// worked examples of the storage interface.
class Values {
    static void check(String what, long got, long want) { StorageCheck.check(what, got, want); }
    static void check(String what, String got, String want) { StorageCheck.check(what, got, want); }
    static StorAddr a() { return StorageCheck.a(); }
    static StorAddr addr(int adapter, int drive, int channel, int target) {
        return StorageCheck.addr(adapter, drive, channel, target);
    }

    static void code(String what, StorRet r, int want) { check(what + " code", r.iReturnCode, want); }

    static void check(StorageDLL d) {
        library(d);
        adapter(d);
        devices(d);
        drives(d);
        buffers(d);
        MarshalCheck.check();
        System.out.println("values checked");
    }

    static void library(StorageDLL d) {
        DllType t = new DllType();
        check("cGetDLLType", d.cGetDLLType(t), 0);
        check("dll name", new String(t.baDllName), "Corvath ");
        Version v = new Version();
        check("cGetRaidIntfVersion", d.cGetRaidIntfVersion(v), 0);
        check("raid interface", v.iMajorVersion + "." + v.iMinorVersion + "." + v.iMaintVersion + " " + v.b3MValid, "0.6.0 3");
        check("cGetSubSysIntfVersion: not exported", d.cGetSubSysIntfVersion(new Version()), -3);
        check("cGetAddressScheme", d.cGetAddressScheme(), -3);
        StorRet r = new StorRet();
        Limits l = new Limits();
        d.GetLimits(r, l);
        check("limits", l.iMaxLogicalDrives + " " + l.iMaxArrays + " " + l.iMaxSpannedArrays + " " + l.iMaxChannels
                + " " + l.iMaxSCSIID + " " + l.iMaxDevicesPerArray + " " + l.iMaxControllers, "8 8 4 4 15 16 20");
        // The provider does not report storage presence: the holder is left alone.
        BooleanHolder storage = new BooleanHolder();
        d.IsStoragePresent(r, storage);
        code("IsStoragePresent", r, -1);
        check("storage holder untouched", storage.set ? 1 : 0, 0);
        BooleanHolder present = new BooleanHolder();
        d.IsRaidPresent(r, present);
        code("IsRaidPresent", r, 0);
        check("raid present", present.value ? 1 : 0, 1);
    }

    static void adapter(StorageDLL d) {
        StorRet r = new StorRet();
        AdapterCount count = new AdapterCount();
        count.iAdapIndex = new int[] {-1, -1};
        d.SupportedAdapterCount(r, a(), count);
        code("SupportedAdapterCount", r, 0);
        check("adapters", count.iAdapCount + " " + count.iAdapIndex[0] + " " + count.iAdapIndex[1], "1 0 -1");
        count.iAdapIndex = new int[0];
        d.SupportedAdapterCount(r, a(), count);
        code("SupportedAdapterCount, no room in the index array", r, 0);
        check("adapters counted", count.iAdapCount, 1);

        AdapterFru fru = new AdapterFru();
        d.GetAdapterFruData(r, a(), fru);
        code("GetAdapterFruData", r, 0);
        // The provider writes 1024 bytes; the record's 192 reach Java.
        check("fru who", fru.bWhoAmI & 0xFF, RaidSim.fruByte(0));
        check("fru part 0", fru.bPartNum[0] & 0xFF, RaidSim.fruByte(16));
        check("fru pad2 79", fru.bPad2[79] & 0xFF, RaidSim.fruByte(191));

        ExtendedBattery b = new ExtendedBattery();
        d.GetExtendedBatteryData(r, a(), b);
        code("GetExtendedBatteryData", r, 0);
        check("battery", b.iTemperature + " " + b.iAbnormalTemperature + " " + b.iPercentCharged, "41 1 93");

        SupportedFeatures f = new SupportedFeatures();
        f.iResv1 = -7;
        d.GetSupportedFeatures(r, a(), f);
        code("GetSupportedFeatures", r, 0);
        check("features byte 2 0x85", f.iResv1 + " " + f.iPlatformValid, "5 1");
        check("features lResv7", f.lResv7[0], 0xFFFFFFFEL);
        check("features ilRealTimeTL", f.ilRealTimeTL, 0);

        RaidConfig cfg = new RaidConfig();
        d.GetAdapterRaidConfig(r, a(), cfg, (byte) 0);
        code("GetAdapterRaidConfig (drive FRU result)", r, 0);
        check("config dev 0 state", cfg.oDevState0.bState & 0xFF, RaidSim.deviceState(0, 0));
        check("config dev 0 blocks", cfg.oDevState0.iBlockCount, 1000000);
        check("config dev 16 state", cfg.oDevState16.bState & 0xFF, RaidSim.deviceState(1, 0));
        check("config dev 4 state", cfg.oDevState4.bState, 0);
        check("config board", new String(cfg.oHardwareDesc.bBoardDesc), "SIMRAID ");
        check("config fru 5", cfg.oDevState5.sFruNumber, "FRU05ABCDEFG");
        check("config fru 63", cfg.oDevState63.sFruNumber, "FRU63ABCDEFG");
        // Cache record byte 1 has 0x02 and byte 67 is not 1: installed, error code 0.
        check("config cache installed", cfg.blBatteryCacheInstalled ? 1 : 0, 1);
        check("config cache error", cfg.bBatteryCacheErrorCode, 0);

        // Without drive FRU support the FRU numbers stay as they were and StorRet keeps the
        // configuration call's result.
        RaidSim.setFeature(5, 0);
        cfg = new RaidConfig();
        r.iReturnCode = 99;
        d.GetAdapterRaidConfig(r, a(), cfg, (byte) 0);
        code("GetAdapterRaidConfig without FRU support", r, 0);
        check("no fru number", String.valueOf(cfg.oDevState5.sFruNumber), "null");
        check("config still read", cfg.oDevState0.iBlockCount, 1000000);
        // With the extended cache: the 0x60 and 0x50 cache commands; the adapter's reply has
        // no serial numbers and no valid write-through bytes.
        RaidSim.setFeature(1, 1);
        cfg = new RaidConfig();
        cfg.bBBCSerial[0] = 5;
        cfg.oVirtDrv0.blTempWriteThru = true;
        d.GetAdapterRaidConfig(r, a(), cfg, (byte) 0);
        code("GetAdapterRaidConfig extended cache", r, 0);
        check("extended: config read", cfg.oDevState16.iBlockCount, 1000000);
        check("extended: serial", cfg.bBBCSerial[0], 0);
        check("extended: write-through untouched", cfg.oVirtDrv0.blTempWriteThru ? 1 : 0, 1);
        check("extended: cache installed", cfg.blBatteryCacheInstalled ? 1 : 0, 1);
        RaidSim.setFeature(1, 0);
        RaidSim.setFeature(5, 0x30);

        // The drive whose progress counts: byte 9 of the reply above implementation level 6
        // (0 here), byte 1 below it; entries only for drives 0 to 7.
        Progress p = new Progress();
        d.CheckProgress(r, a(), p);
        code("CheckProgress", r, 0);
        check("progress 1000/250", p.bPercentComplete, 75);
        check("progress drive", p.bVirtDrive, 1);
        RaidSim.setImplementation(5);
        d.CheckProgress(r, a(), p);
        check("progress 400/300 at level 5", p.bPercentComplete, 25);
        RaidSim.setTaskDrive(200);
        p.bPercentComplete = 9;
        d.CheckProgress(r, a(), p);
        code("CheckProgress drive 200", r, 0);
        check("progress drive 200: no entry", p.bPercentComplete, 0);
        RaidSim.setTaskDrive(1);
        RaidSim.setImplementation(7);

        // Both arrays supply every tone: the shorter one bounds the count.
        d.PlayAlarm(new int[] {440, 880, 1000}, new int[] {100, 200});
        check("tones", RaidSim.tones(), "440/100 880/200 ");
        int[] many = new int[150];
        java.util.Arrays.fill(many, 440);
        d.PlayAlarm(many, many);
        check("tones of 150", RaidSim.tones().length(), 100 * "440/440 ".length());
    }

    static void devices(StorageDLL d) {
        StorRet r = new StorRet();
        DeviceSize s = new DeviceSize();
        d.DeviceCapacity(r, addr(0, 0, 1, 1), s);
        code("DeviceCapacity", r, 0);
        check("capacity", s.lSectorCount + " " + s.lSectorSize + " " + s.lMultiplier, "1000000 512 1");

        ShortHolder state = new ShortHolder();
        d.GetPhysDevState(r, addr(0, 0, 0, 2), state);
        code("GetPhysDevState", r, 0);
        check("device state, 8 bits in a short holder", state.value, RaidSim.deviceState(0, 2));

        AddrList l = new AddrList();
        d.ChannelDeviceCount(r, addr(0, 0, 1, 0), l);
        code("ChannelDeviceCount", r, 0);
        check("channel 1 devices", l.getAddressCount(), 2);
        check("channel 1 second", l.getAddress(1).iPhysDevID + " " + l.getAddress(1).iChannelID, "1 1");

        // A failing call leaves its output as passed.
        s.lSectorCount = 77;
        d.DeviceCapacity(r, addr(0, 0, 9, 0), s);
        code("DeviceCapacity channel 9", r, -2);
        check("capacity untouched", s.lSectorCount, 77);

        // A count-list native whose counting call fails leaves the list alone.
        l = new AddrList();
        l.add(a());
        d.ChannelDeviceCount(r, addr(0, 0, 9, 0), l);
        code("ChannelDeviceCount channel 9", r, -2);
        check("list untouched", l.getAddressCount(), 1);
    }

    static void drives(StorageDLL d) {
        StorRet r = new StorRet();
        // A count of 0: the list call made with no records, the list emptied.
        AddrList l = new AddrList();
        l.add(a());
        d.GetVirtDevCount(r, a(), l);
        code("GetVirtDevCount none", r, 0);
        check("no drives", l.getAddressCount(), 0);

        // A list whose count names more addresses than it gives: refused, nothing created.
        AddrList lying = new AddrList() {
            public int getAddressCount() { return 5; }
        };
        lying.add(addr(0, 0, 0, 0));
        lying.add(addr(0, 0, 0, 1));
        d.CreateArray(r, a(), lying);
        code("CreateArray with a list short of its count", r, -2);
        d.ModifyVirtDevRaidLevel(r, a(), (short) 5, lying);
        code("ModifyVirtDevRaidLevel with a list short of its count", r, -2);

        AddrList m = new AddrList();
        m.add(addr(0, 0, 0, 0));
        m.add(addr(0, 0, 0, 1));
        d.CreateVirtDev(r, a(), 1, 100, 0x100000000L, 2, m);
        code("CreateVirtDev", r, 0);
        check("drive 0 state", RaidSim.driveState(0), 3);
        // A count beyond the list is refused before the provider sees it.
        d.CreateVirtDev(r, a(), 1, 100, 0, 3, m);
        code("CreateVirtDev count 3 of 2", r, -2);

        d.GetVirtDevCount(r, a(), l);
        code("GetVirtDevCount", r, 0);
        check("drives", l.getAddressCount(), 1);

        // A long above 32 bits keeps its low half on the way in and comes back non-negative.
        StorAddr first = addr(0, 5, 0, 0);
        first.lMap = 0x1FFFFFFFFL;
        first.cDllName = new char[] {'a', 'b', 'c'};
        r.iReturnCode = 4242;
        d.GetFirstVirtDev(r, first);
        check("GetFirstVirtDev leaves StorRet", r.iReturnCode, 4242);
        check("first drive", first.iVirtDevID, 0);
        check("map through 32 bits", first.lMap, 0xFFFFFFFFL);

        DeviceSize s = new DeviceSize();
        d.GetVirtDevSize(r, a(), s);
        code("GetVirtDevSize", r, 0);
        check("drive size units", s.lSectorCount > 0 ? 1 : 0, 1);

        LdTable t = new LdTable();
        t.oVirtDrv3.bState = 9;
        d.GetVirtDevLdTable(r, a(), t, 2);
        code("GetVirtDevLdTable", r, 0);
        check("table drive 0", t.oVirtDrv0.bState, 3);
        check("table drive 0 members", t.oVirtDrv0.bNoOfChunkUnits, 2);
        check("table drive 0 member 1 target", t.oVirtDrv0.bTarget[1], 1);
        check("table drive 3 state", t.oVirtDrv3.bState, 0);
        // A table without records: code 0, no entries, every drive's state 0.
        RaidSim.setTableRecords(0);
        t.oVirtDrv0.bState = 9;
        d.GetVirtDevLdTable(r, a(), t, 2);
        code("GetVirtDevLdTable empty", r, 0);
        check("empty table drive 0", t.oVirtDrv0.bState, 0);
        RaidSim.setTableRecords(8);

        r.iReturnCode = 0;
        r.iIOCTLReturnCode = 5;
        r.iRetryNumber = 6;
        d.GetSlotPowerState(r, a(), 1);
        code("GetSlotPowerState", r, -1);
        check("GetSlotPowerState values", r.iAPIReturnCode + " " + r.iIOCTLReturnCode + " " + r.iRetryNumber
                + " " + r.iunSignedReturnValue + " " + r.iSignedReturnValue, "0 0 0 0 0");
    }

    // Adapter command block for one block of logical drive 0: byte 0 the command (2 read,
    // 3 write), byte 2 the drive, bytes 4-5 the starting block, byte 12 the block count.
    static DataBuffer blockCommand(int command, int block) {
        DataBuffer cdb = new DataBuffer(16, 16);
        cdb.byteArray[0] = (byte) command;
        cdb.byteArray[4] = (byte) block;
        cdb.byteArray[5] = (byte) (block >> 8);
        cdb.byteArray[12] = 1;
        return cdb;
    }

    // A block written through the command native and read back gives the same bytes; the
    // whole 16-byte command block and the 512-byte data buffers reach the adapter.
    static void blockWriteRead(StorageDLL d) {
        StorRet r = new StorRet();
        DataBuffer out = new DataBuffer(512, 512);
        for (int i = 0; i < 512; i++)
            out.byteArray[i] = (byte) (i * 13 + 7);
        d.ExecAdapterCmnd(r, a(), blockCommand(3, 0x0102), new DataBuffer(4, 0), out, new DataBuffer(4, 0),
                60, 1, (byte) 0, (byte) 0);
        code("block write", r, 0);
        DataBuffer in = new DataBuffer(512, 512);
        d.ExecAdapterCmnd(r, a(), blockCommand(2, 0x0102), in, new DataBuffer(4, 0), new DataBuffer(4, 0),
                60, 1, (byte) 1, (byte) 0);
        code("block read", r, 0);
        int same = 0;
        for (int i = 0; i < 512; i++)
            if (in.byteArray[i] == out.byteArray[i])
                same++;
        check("block read back", same, 512);
        check("block byte 511", in.byteArray[511] & 0xFF, (511 * 13 + 7) & 0xFF);
        // Block 0x0101 was never written: zeros.
        DataBuffer other = new DataBuffer(512, 512);
        other.byteArray[0] = 1;
        d.ExecAdapterCmnd(r, a(), blockCommand(2, 0x0101), other, new DataBuffer(4, 0), new DataBuffer(4, 0),
                60, 1, (byte) 1, (byte) 0);
        code("unwritten block read", r, 0);
        check("unwritten block byte 0", other.byteArray[0], 0);
        // A data buffer of 127 units (508 bytes) cannot take a block: the adapter refuses it.
        DataBuffer small = new DataBuffer(508, 0);
        d.ExecAdapterCmnd(r, a(), blockCommand(2, 0x0102), small, new DataBuffer(4, 0), new DataBuffer(4, 0),
                60, 1, (byte) 1, (byte) 0);
        code("block read into 508 bytes", r, -5);
    }

    static void buffers(StorageDLL d) {
        StorRet r = new StorRet();
        // The block length is in 4-byte units; the provider takes the buffer's size in bytes
        // and wants at least 2308 for the statistics: 576 units (2304 bytes) are refused,
        // 577 (2308 bytes) accepted. Copy-back of 2308 bytes into a 512-byte array: 512 copied.
        DataBuffer b = new DataBuffer(512, 0);
        b.iBlockLength = 576;
        d.GetRaidStatistics(r, a(), b);
        code("GetRaidStatistics 2304 bytes", r, -2);
        b.iBlockLength = 577;
        d.GetRaidStatistics(r, a(), b);
        code("GetRaidStatistics", r, 0);
        check("statistics copied", b.iBytesXferLen, 512);
        check("statistics byte 300", b.byteArray[300] & 0xFF, 300 % 251);

        blockWriteRead(d);

        // A byte array shorter than the transfer length: -2, nothing sent.
        DataBuffer shortArray = new DataBuffer(10, 12);
        shortArray.iBlockLength = 4;
        d.SetAdapterRaidConfig(r, a(), shortArray);
        code("buffer array shorter than transfer", r, -2);
        // A transfer longer than the buffer's block length: -2.
        DataBuffer longXfer = new DataBuffer(4096, 4096);
        longXfer.iBlockLength = 4;
        d.SetAdapterRaidConfig(r, a(), longXfer);
        code("transfer longer than buffer", r, -2);
        DataBuffer negative = new DataBuffer(16, 0);
        negative.iBlockLength = -1;
        d.GetRaidStatistics(r, a(), negative);
        code("negative block length", r, -2);

        // One byte of the holder's value goes to the provider: 256 passes 0.
        d.SetSharedDeviceId(r, a(), new IntHolder(5));
        code("SetSharedDeviceId 5", r, 0);
        IntHolder back = new IntHolder(99);
        d.GetSharedDeviceId(r, a(), back);
        code("GetSharedDeviceId", r, 0);
        check("shared id 5", back.value, 5);
        d.SetSharedDeviceId(r, a(), new IntHolder(256));
        code("SetSharedDeviceId 256", r, 0);
        d.GetSharedDeviceId(r, a(), back);
        check("shared id 256 as one byte", back.value, 0);

        // A holder whose getter throws: the call is refused and no exception reaches Java.
        IntHolder throwing = new IntHolder() {
            public int getInt() { throw new IllegalStateException("no value"); }
        };
        d.SetSharedDeviceId(r, a(), throwing);
        code("SetSharedDeviceId with a throwing holder", r, -2);

        // Event texts longer than the record's fields are cut to fit.
        EventRecord e = new EventRecord();
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < 2000; i++)
            text.append((char) ('a' + i % 26));
        e.eventString = text.toString();
        e.fru = text.toString();
        e.time = 0x1234567890L;
        d.SendEventToOSEventLog(r, e);
        code("SendEventToOSEventLog long texts", r, 0);

        // Host configuration ids longer than the field are refused by the provider.
        d.SetHostConfigId(r, a(), "A-HOST-NAME-TOO-LONG");
        code("SetHostConfigId long", r, -2);
    }
}
