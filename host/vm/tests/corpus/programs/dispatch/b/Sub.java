package dispatch.b;

// In another package: its pkg() is a new method, it does not override a.Base.pkg().
public class Sub extends dispatch.a.Base {
    public String pkg() { return "b.Sub.pkg"; }
    @Override protected String prot() { return "b.Sub.prot / " + super.prot(); }
    @Override public String pub() { return "b.Sub.pub"; }
}
