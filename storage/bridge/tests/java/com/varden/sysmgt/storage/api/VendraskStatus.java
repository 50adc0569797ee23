package com.varden.sysmgt.storage.api;

public class VendraskStatus {
    public byte bOpcode;
    public byte bVirtDrive;
    public byte bSLDVirtDrive;
}
