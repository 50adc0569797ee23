package com.varden.sysmgt.storage.api;

public class Unconverted {
    public int iMarker;
}
