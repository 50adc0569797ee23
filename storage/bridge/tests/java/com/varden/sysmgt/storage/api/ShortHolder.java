package com.varden.sysmgt.storage.api;

public class ShortHolder {
    public short value = -1;
    public void setShort(short v) { value = v; }
    public short getShort() { return value; }
}
