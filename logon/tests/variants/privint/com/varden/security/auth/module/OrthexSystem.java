package com.varden.security.auth.module;

import com.varden.security.auth.LANServerException;

/** A login class whose field "priv" is no String. */
public class OrthexSystem {
    public String username;
    public String wkstation;
    public String domain;
    public String server;
    public int priv;
    public String[] groups;
    public native void getLANInfo() throws LANServerException;

    public native void getLANinfo(String user) throws LANServerException;
}
