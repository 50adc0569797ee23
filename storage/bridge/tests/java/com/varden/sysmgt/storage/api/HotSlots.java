package com.varden.sysmgt.storage.api;

public class HotSlots {
    public boolean[] blaHotSlots = new boolean[8];
}
