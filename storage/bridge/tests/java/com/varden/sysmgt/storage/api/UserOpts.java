package com.varden.sysmgt.storage.api;

public class UserOpts {
    public short sCfgDriveUpdateCount;
    public byte bStartupDelay;
    public byte bConcurDriveStartCount;
    public byte bReserved;
    public byte bDataScrubDisable;
    public byte bHotSwapRebuild;
    public byte bStage;
    public byte bCluster;
    public byte bBiosCompat;
    public byte bUnused;
    public byte bAutoRearrange;
    public short sUserField;
    public byte bRebuildRate;
}
