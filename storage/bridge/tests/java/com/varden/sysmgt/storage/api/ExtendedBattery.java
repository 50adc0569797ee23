package com.varden.sysmgt.storage.api;

public class ExtendedBattery {
    public int iTemperature;
    public int iAbnormalTemperature;
    public int iPercentCharged;
}
