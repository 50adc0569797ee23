package com.varden.CosNaming;

// Stands in for the naming server: prints its arguments and what the launcher told the
// virtual machine.
public class TransientNameServer {
    public static void main(String[] args) {
        System.out.println("TransientNameServer " + String.join(" ", args));
        for (String p : new String[] {"application.home", "java.class.path", "env.class.path",
                                      "invokedviajava", "java.execsuffix"})
            System.out.println(p + "=" + System.getProperty(p));
    }
}
