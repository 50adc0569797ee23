package com.varden.sysmgt.storage.api;

public class BBCacheInfo {
    public boolean blUnrecoverableError;
    public byte bErrorCode;
    public byte[] baConfiguredSerial = new byte[8];
    public byte[] baInstalledSerial = new byte[8];
}
