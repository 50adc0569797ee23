package com.varden.sysmgt.storage.api;

public class BooleanHolder {
    public boolean value;
    public boolean set;
    public void setBoolean(boolean v) { value = v; set = true; }
    public boolean getBoolean() { return value; }
}
