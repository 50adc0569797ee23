package com.varden.sysmgt.storage.api;

public class DevState {
    public byte bInitiator;
    public byte bParameters;
    public byte bMiscFlag;
    public byte bState;
    public int iBlockCount;
    public byte[] bDeviceId = new byte[28];
    public String sFruNumber;
}
