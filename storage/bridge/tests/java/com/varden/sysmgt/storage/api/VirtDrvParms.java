package com.varden.sysmgt.storage.api;

public class VirtDrvParms {
    public short sUserField;
    public byte bState;
    public byte bRaidCacheParam;
    public byte bNoOfChunkUnits;
    public byte bStripeSize;
    public byte bParams;
    public byte bYear;
    public long lVirtDriveSize;
    public byte[] bChannel = new byte[16];
    public byte[] bTarget = new byte[16];
    public int[] iReserved = new int[16];
    public int[] iStartSect = new int[16];
    public int[] iNoOfSect = new int[16];
    public boolean blBlocked;
    public boolean blTempWriteThru;
}
