package com.varden.sysmgt.storage.api;

public class EventRecord {
    public int eventType;
    public int eventCode;
    public String eventString;
    public String fru;
    public long time;
    public long getEventDateTime() { return time; }
}
