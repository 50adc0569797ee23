package dispatch.a;

// Back in the first package: overrides both Sub.pkg() and, being in Base's package, Base.pkg().
public class Middle extends dispatch.b.Sub {
    @Override public String pkg() { return "a.Middle.pkg"; }
}
