package com.varden.sysmgt.storage.api;

public class SesElementPage {
    public byte bPageCode;
    public byte bResv1;
    public short sPageLength;
    public int iGenerationCode;
    public char[] caVpdData = new char[432];
}
