package com.varden.sysmgt.storage.api;

public class DataBuffer {
    public byte[] byteArray;
    public int iBytesXferLen;
    public int iBlockLength;   // in 4-byte units

    public DataBuffer(int bytes, int xfer) {
        byteArray = new byte[bytes];
        iBytesXferLen = xfer;
        iBlockLength = (bytes + 3) / 4;
    }
}
