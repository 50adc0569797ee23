package com.varden.sysmgt.storage.api;

public class RaidAdapterInfo extends AdapterInfo {
    public int iVirtDevCount;
}
