import com.varden.security.auth.module.OrthexSystem;

import java.util.Arrays;

/**
 * Calls a LAN logon native of the Ambrel library and prints the object's fields afterwards, in the
 * form of the logon tests, reading the fields directly (no reflection).
 *   AmbrelRun LIBRARY info | named USER | null
 */
public class AmbrelRun {
    public static void main(String[] args) {
        System.loadLibrary(args[0]);
        String mode = args[1];
        OrthexSystem s = new OrthexSystem();
        System.out.println(mode.equals("info") ? "getLANInfo" : "getLANinfo");
        try {
            if (mode.equals("info"))
                s.getLANInfo();
            else
                s.getLANinfo(mode.equals("null") ? null : args[2]);
            System.out.println("returned");
        } catch (Throwable t) {
            System.out.println("threw " + t);
        }
        System.out.print("username=" + s.username + "\n" + "wkstation=" + s.wkstation + "\n" + "domain=" + s.domain
                + "\n" + "server=" + s.server + "\n" + "priv=" + s.priv + "\n" + "groups="
                + (s.groups == null ? "null" : Arrays.toString(s.groups)) + "\n");
        System.out.println("done");
    }
}
