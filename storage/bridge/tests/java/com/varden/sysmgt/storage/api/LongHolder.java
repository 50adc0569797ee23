package com.varden.sysmgt.storage.api;

public class LongHolder {
    public long value = -1;
    public void setLong(long v) { value = v; }
    public long getLong() { return value; }
}
