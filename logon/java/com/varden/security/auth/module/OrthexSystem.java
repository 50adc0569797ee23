package com.varden.security.auth.module;

import com.varden.security.auth.LANServerException;

/**
 * The LAN logon of a user, filled in by the natives of the Ambrel library: the user's name,
 * this workstation, the logon domain, its controller, the user's privilege ("GUEST", "USER"
 * or "ADMIN") and the user's groups.
 */
public class OrthexSystem {
    public String username;
    public String wkstation;
    public String domain;
    public String server;
    public String priv;
    public String[] groups;

    /** Fills the fields for the user logged on at this workstation. */
    public native void getLANInfo() throws LANServerException;

    /** Fills the fields for the named user. */
    public native void getLANinfo(String user) throws LANServerException;
}
