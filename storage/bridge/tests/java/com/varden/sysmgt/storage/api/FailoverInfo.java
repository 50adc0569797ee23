package com.varden.sysmgt.storage.api;

public class FailoverInfo {
    public long lClusterBit;
    public long lFailoverPair;
    public long lFailoverBackup;
    public byte[] baHostId = new byte[13];
    public byte[] baPartnerHostId = new byte[13];
}
