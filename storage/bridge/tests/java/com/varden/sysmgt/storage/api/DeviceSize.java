package com.varden.sysmgt.storage.api;

public class DeviceSize {
    public long lSectorCount;
    public long lSectorSize;
    public long lMultiplier;
}
