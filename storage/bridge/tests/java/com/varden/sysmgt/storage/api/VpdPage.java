package com.varden.sysmgt.storage.api;

public class VpdPage {
    public byte bDeviceType;
    public byte bDeviceTypeQual;
    public byte bPageCode;
    public byte bReserved1;
    public byte bPageLength;
    public byte bAsciiLength;
    public char[] caVendorSpecific = new char[68];
}
