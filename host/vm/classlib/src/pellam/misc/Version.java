package pellam.misc;

// The product version printed by the launchers for -version and -showversion.
public class Version {
    private Version() {
    }

    public static void print() {
        System.err.println("java version \"" + System.getProperty("java.version") + "\"");
        System.err.println(System.getProperty("java.vm.name") + " (interpreted mode)");
    }
}
