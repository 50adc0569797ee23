package com.varden.sysmgt.storage.api;

public class AdapterType {
    public short sCmndType;
    public short sResv1;
    public int iResv2;
    public char[] cScsiVendorId = new char[8];
    public long lArchitecture;
    public long lFamily;
    public long lImplementation;
}
