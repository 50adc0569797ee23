package dispatch.a;

// Methods with every access level, seen from another package.
public class Base {
    String pkg() { return "a.Base.pkg"; }                  // package-private: not overridable from dispatch.b
    protected String prot() { return "a.Base.prot"; }
    public String pub() { return "a.Base.pub"; }
    public final String callPkg() { return pkg(); }
    public final String callProt() { return prot(); }
    public static String stat() { return "a.Base.stat"; }
}
