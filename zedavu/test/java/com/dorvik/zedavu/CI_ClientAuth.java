package com.dorvik.zedavu;

// Credentials to present: the user name and the encrypted password.
public class CI_ClientAuth {
    public final String user;
    public final byte[] password;

    public CI_ClientAuth(String user, byte[] password) {
        this.user = user;
        this.password = password;
    }
}
