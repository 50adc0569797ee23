package com.varden.sysmgt.storage.api;

public class SafteConfig {
    public short sFanCount;
    public short sPowerSupplyCount;
    public short sDeviceSlotCount;
    public short sDoorLockPresent;
    public short sTempSensorCount;
    public short sAudibleAlarmPresent;
    public byte[] bReserved = new byte[57];
    public short sVendorUniqueBytes;
}
