package com.varden.sysmgt.storage.api;

public class Version {
    public int iMajorVersion;
    public int iMinorVersion;
    public int iMaintVersion;
    public byte[] baTextVersion = new byte[16];
    public byte b3MValid;
    public byte bTextValid;
    public short sResv;
}
