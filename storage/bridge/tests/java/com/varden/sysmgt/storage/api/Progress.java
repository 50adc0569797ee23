package com.varden.sysmgt.storage.api;

public class Progress {
    public byte bOpcode;
    public byte bVirtDrive;
    public byte bCheckOption;
    public byte bStatus;
    public byte bPercentComplete;
    public byte bR5EEType;
}
