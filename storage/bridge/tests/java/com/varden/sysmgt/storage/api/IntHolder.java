package com.varden.sysmgt.storage.api;

public class IntHolder {
    public int value;
    public IntHolder() {}
    public IntHolder(int v) { value = v; }
    public void setInt(int v) { value = v; }
    public int getInt() { return value; }
}
