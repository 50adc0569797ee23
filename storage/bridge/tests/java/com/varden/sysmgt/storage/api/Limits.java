package com.varden.sysmgt.storage.api;

public class Limits {
    public int iMaxLogicalDrives;
    public int iMaxArrays;
    public int iMaxSpannedArrays;
    public int iMaxChannels;
    public int iMaxSCSIID;
    public int iMaxDevicesPerArray;
    public int iMaxControllers;
}
