package com.varden.sysmgt.storage.api;

public class Initiators {
    public byte bNumChannels;
    public byte[] baInitiators = new byte[4];
    public byte bFriendlySlotNumber;
    public byte bAdapterType;
    public byte bStripeSize;
}
