package com.dorvik.zedavu;

// The credential natives of the class library, bound from the library named
// by the property zedavu.library.
public class CI_JNI {
    static {
        System.load(System.getProperty("zedavu.library"));
    }

    public static native String DecodePassword(byte[] passWord, String appID);

    public static native boolean Validate_Credential(String domain, String userName,
            byte[] passWord, String clientHost, String clientUser, String clientPid,
            String clientDescr, String clientIPAddr);

    public static native CI_ClientAuth GetCredential(String host, String domain, String user);

    public static native CI_ClientAuth GetCredential(String host, String domain);
}
