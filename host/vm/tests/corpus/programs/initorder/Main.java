package initorder;

// Order of static and instance initialisers, field initialisers and constructors in a hierarchy.
public class Main {
    static StringBuilder trace = new StringBuilder();
    static void log(String s) { System.out.println(s); }

    static class A {
        static { log("A static 1"); }
        static int sa = init("A.sa");
        int ia = init("A.ia");
        { log("A instance block"); }
        static { log("A static 2"); }
        A() { log("A() sees B.ib=" + peek()); }
        int peek() { return -1; }
    }

    static class B extends A {
        static int sb = init("B.sb");
        static { log("B static"); }
        int ib = init("B.ib");
        final int fb;
        { log("B instance block ib=" + ib); }
        B() { this(5); log("B()"); }
        B(int x) { super(); fb = x; log("B(int) fb=" + fb); }
        @Override int peek() { return ib; }
    }

    static class C extends B {
        static { log("C static"); }
        C() { log("C()"); }
    }

    static int init(String what) {
        log("init " + what);
        return what.length();
    }

    static class Lazy {
        static { log("Lazy initialised"); }
        static final int CONSTANT = 42;          // compile-time constant: no initialisation
        static final String TEXT = "const text"; // likewise
        static final Integer BOXED = 7;          // not a constant: triggers initialisation
        static void touch() { log("Lazy.touch"); }
    }

    static class Holder {
        static { log("Holder initialised"); }
        static int value = 1;
    }

    static class Sub extends Holder {
        static { log("Sub initialised"); }
    }

    interface WithField {
        int X = init("WithField.X");   // not a constant
    }
    static class Impl implements WithField {
        static { log("Impl initialised"); }
    }

    public static void main(String[] args) {
        log("main start");
        new C();
        log("-- second C");
        new C();
        log("-- B only");
        new B(9);
        log("-- constants");
        log("const " + Lazy.CONSTANT + " " + Lazy.TEXT);
        log("-- boxed");
        log("boxed " + Lazy.BOXED);
        Lazy.touch();
        log("-- inherited static through subclass");
        log("value " + Sub.value);
        log("-- Sub itself");
        new Sub();
        log("-- interface implementation does not initialise the interface");
        new Impl();
        log("-- interface field");
        log("X " + WithField.X);
        log("-- array of class does not initialise it");
        Object[] arr = new Arrays2[3];
        log("array " + arr.length);
        log("-- class literal does not initialise");
        log(Arrays2.class.getName());
        log("-- now it does");
        log("Arrays2.v " + Arrays2.v);
    }
}

class Arrays2 {
    static int v = 11;
    static { System.out.println("Arrays2 initialised"); }
}
