package com.varden.sysmgt.storage.api;

public class AdapterCount {
    public int iAdapCount;
    public int[] iAdapIndex = new int[4];
}
