package com.varden.sysmgt.storage.api;

public class AdapterStatus {
    public int iAdapStatus;
    public int iStatusQual;
    public int iAdapState;
    public int iStateQual;
    public long lDetectedRC;
    public long lAdapMisc;
}
