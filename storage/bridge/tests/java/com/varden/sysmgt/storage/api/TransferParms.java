package com.varden.sysmgt.storage.api;

public class TransferParms {
    public long lBlock;
    public long lCount;
}
