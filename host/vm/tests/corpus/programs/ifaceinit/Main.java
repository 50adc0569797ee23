package ifaceinit;

// When interfaces are initialised: not by implementing classes, unless the interface declares default
// methods; always before their own non-constant fields are read; static interface methods trigger it.
public class Main {
    static int tick(String what) { System.out.println("init " + what); return what.length(); }

    interface Plain { int P = tick("Plain.P"); void m(); }
    interface WithDefault { int D = tick("WithDefault.D"); default String hello() { return "default hello"; } }
    interface SubOfDefault extends WithDefault { int S = tick("SubOfDefault.S"); }
    interface WithStatic { int W = tick("WithStatic.W"); static String util() { return "static util"; } }
    interface Constant { int C = 42; String NAME = "constant"; }

    static class A implements Plain { static { System.out.println("init A"); } public void m() { System.out.println("A.m"); } }
    static class B implements WithDefault { static { System.out.println("init B"); } }
    static class C implements SubOfDefault { static { System.out.println("init C"); } }
    static class D extends A implements Constant { static { System.out.println("init D"); } }

    public static void main(String[] args) {
        System.out.println("-- new A");
        new A().m();
        System.out.println("-- Plain.P");
        System.out.println(Plain.P);
        System.out.println("-- new B (WithDefault declares a default method)");
        System.out.println(new B().hello());
        System.out.println("-- new C (superinterface SubOfDefault has no defaults itself)");
        System.out.println(new C().hello());
        System.out.println("-- SubOfDefault.S");
        System.out.println(SubOfDefault.S);
        System.out.println("-- WithStatic.util()");
        System.out.println(WithStatic.util());
        System.out.println("-- constants");
        System.out.println(Constant.C + " " + Constant.NAME + " " + D.C);
        System.out.println("-- new D");
        new D().m();
    }
}
