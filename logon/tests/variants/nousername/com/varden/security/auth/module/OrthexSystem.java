package com.varden.security.auth.module;

import com.varden.security.auth.LANServerException;

/** A login class without the field "username". */
public class OrthexSystem {
    public String wkstation;
    public String domain;
    public String server;
    public String priv;
    public String[] groups;
    public native void getLANInfo() throws LANServerException;

    public native void getLANinfo(String user) throws LANServerException;
}
