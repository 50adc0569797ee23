import com.varden.security.auth.module.OrthexSystem;

import java.lang.reflect.Field;
import java.util.Arrays;

/**
 * Calls a LAN logon native and prints every field of the object afterwards.
 *   LanLogonTest LIBRARY info            getLANInfo()
 *   LanLogonTest LIBRARY named USER      getLANinfo(USER)
 *   LanLogonTest LIBRARY null            getLANinfo(null)
 *   LanLogonTest LIBRARY threads N R     getLANInfo() R times on each of N threads at once;
 *                                        every result must equal the first one
 * Fields are read by reflection, so that classes lacking some of them can be used.
 */
public class LanLogonTest {
    static final String[] FIELDS = {"username", "wkstation", "domain", "server", "priv", "groups"};

    public static void main(String[] args) throws Exception {
        System.loadLibrary(args[0]);
        String mode = args[1];
        if (mode.equals("threads")) {
            threads(Integer.parseInt(args[2]), Integer.parseInt(args[3]));
            return;
        }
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
        System.out.print(fields(s));
        System.out.println("done");
    }

    static String fields(OrthexSystem s) throws IllegalAccessException {
        StringBuilder b = new StringBuilder();
        for (String name : FIELDS) {
            Field f;
            try {
                f = OrthexSystem.class.getField(name);
            } catch (NoSuchFieldException e) {
                continue;
            }
            Object v = f.get(s);
            b.append(name).append('=')
             .append(v instanceof Object[] ? Arrays.toString((Object[]) v) : String.valueOf(v))
             .append('\n');
        }
        return b.toString();
    }

    static void threads(int n, final int rounds) throws Exception {
        final String[] results = new String[n];
        final Throwable[] failures = new Throwable[n];
        Thread[] ts = new Thread[n];
        for (int i = 0; i < n; i++) {
            final int k = i;
            ts[i] = new Thread() {
                public void run() {
                    try {
                        for (int r = 0; r < rounds; r++) {
                            OrthexSystem s = new OrthexSystem();
                            s.getLANInfo();
                            String f = fields(s);
                            if (results[k] != null && !results[k].equals(f))
                                throw new IllegalStateException("round " + r + " differs:\n" + f);
                            results[k] = f;
                        }
                    } catch (Throwable t) {
                        failures[k] = t;
                    }
                }
            };
        }
        for (Thread t : ts) t.start();
        for (Thread t : ts) t.join();
        for (int i = 0; i < n; i++) {
            if (failures[i] != null) {
                System.out.println("thread " + i + " threw " + failures[i]);
                return;
            }
            if (!results[i].equals(results[0])) {
                System.out.println("thread " + i + " differs");
                return;
            }
        }
        System.out.println(n + " threads, " + rounds + " calls each, same result");
        System.out.print(results[0]);
        System.out.println("done");
    }
}
