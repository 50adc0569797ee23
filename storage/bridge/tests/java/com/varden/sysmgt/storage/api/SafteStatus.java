package com.varden.sysmgt.storage.api;

public class SafteStatus {
    public byte[] bFanStatus = new byte[3];
    public byte[] bPowerSupplyStatus = new byte[3];
    public byte[] bSlotScsiId = new byte[14];
    public byte bDoorLockStatus;
    public byte bSpeakerStatus;
    public byte[] bTempSensorStatus = new byte[2];
    public byte bTempOutOfRangeFlag1;
    public byte bTempOutOfRangeFlag2;
    public byte bVendorUniqueByteCount;
    public byte[] bVendorUniqueBytes = new byte[37];
}
