package com.varden.security.auth;

/** A failure of the LAN requester while the logon of a user was collected. */
public class LANServerException extends Exception {
    private static final long serialVersionUID = 1L;

    public LANServerException() {
    }

    public LANServerException(String message) {
        super(message);
    }
}
