package com.varden.sysmgt.storage.api;

import java.util.ArrayList;

public class AddrList {
    private final ArrayList<StorAddr> list = new ArrayList<StorAddr>();

    public int getAddressCount() { return list.size(); }
    public StorAddr getAddress(int i) { return i < list.size() ? list.get(i) : null; }
    public void ensureCapacity(int n) { list.ensureCapacity(n); }
    public void clearAllAddresses() { list.clear(); }
    public void add(StorAddr a) { list.add(a); }
    public void createNewAddress(int system, int enclosure, int subSys, int loop, int adapter,
            int virtDev, int array, int channel, int physDev, int lun, int r1, int r2, int r3,
            int r4, long map, char[] dllName) {
        StorAddr a = new StorAddr();
        a.iSystemID = system; a.iEnclosureID = enclosure; a.iSubSysID = subSys; a.iLoopID = loop;
        a.iAdapterID = adapter; a.iVirtDevID = virtDev; a.iArrayID = array; a.iChannelID = channel;
        a.iPhysDevID = physDev; a.iLunID = lun; a.iResv1 = r1; a.iResv2 = r2; a.iResv3 = r3;
        a.iResv4 = r4; a.lMap = map; a.cDllName = dllName;
        list.add(a);
    }
}
