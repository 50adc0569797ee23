package vj;

// Class literals in compiled code: the Class object of a class resolved when the method is
// compiled, of classes and array classes still unresolved then (a site settled at its first
// execution, by two threads at once too), the same object as the interpreter's, no class
// initialised by its literal, and monitors on a class literal: a static synchronized method and
// a synchronized (ClassLocks.class) block exclude each other between threads.
public class ClassLocks {
    static int counter;

    // Initialised at its first static access only, which the literals must not make.
    static class Lazy {
        static int value = init();
        static int init() {
            System.out.println("Lazy initialised");
            return 42;
        }
    }
    static class Late {}
    static class Raced {}
    static class Unseen {}

    // ---- interpreted helpers -----------------------------------------------------------

    static Class<?> i_own() { return ClassLocks.class; }
    static Class<?> i_lazy() { return Lazy.class; }
    static Class<?> i_raced() { return Raced.class; }
    static boolean i_holds() { return Thread.holdsLock(ClassLocks.class); }
    // A read, a hand-over of the processor, a write: without the monitor, updates get lost.
    static void i_bump(int k) {
        int c = counter;
        if ((k & 7) == 0)
            Thread.yield();
        counter = c + 1;
    }

    // ---- compiled ----------------------------------------------------------------------

    static Class<?> own() { return ClassLocks.class; }
    static Class<?> lazy() { return Lazy.class; }
    static Class<?> late() { return Late.class; }
    // Compiled before its literal first runs: the literal is a site settled at run time.
    static Class<?> raced(int k) { return k > 0 ? Raced.class : null; }
    static Class<?> unseen(int k) { return k > 0 ? Unseen[].class : null; }
    static Class<?> ints() { return int[].class; }
    static Class<?> strings2() { return String[][].class; }
    static Class<?> lates() { return Late[].class; }
    static String names() {
        return ClassLocks.class.getName() + " " + Late.class.getName() + " " + long[][].class.getName();
    }

    static synchronized void bumpStatic(int k) { i_bump(k); }

    static void bumpBlock(int k) {
        synchronized (ClassLocks.class) {
            i_bump(k);
        }
    }

    static boolean holdsInBlock() {
        synchronized (ClassLocks.class) {
            return i_holds();
        }
    }

    static synchronized boolean holdsInStatic() { return i_holds(); }

    static int contend(int n) throws InterruptedException {
        counter = 0;
        Thread a = new Thread(() -> { for (int k = 0; k < n; k++) bumpStatic(k); });
        Thread b = new Thread(() -> { for (int k = 0; k < n; k++) bumpBlock(k); });
        a.start();
        b.start();
        a.join();
        b.join();
        return counter;
    }

    // Two threads reach the unresolved site of Raced.class together.
    static void race() throws InterruptedException {
        final Class<?>[] seen = new Class<?>[2];
        Thread[] t = new Thread[2];
        for (int i = 0; i < 2; i++) {
            final int j = i;
            t[i] = new Thread(() -> {
                Class<?> c = null;
                for (int k = 0; k < 5; k++)
                    c = raced(1);
                seen[j] = c;
            });
        }
        for (Thread x : t) x.start();
        for (Thread x : t) x.join();
        System.out.println("raced " + seen[0].getName() + " " + (seen[0] == seen[1]) + " " + (seen[0] == i_raced()));
    }

    public static void main(String[] args) throws InterruptedException {
        for (int k = 0; k < 4; k++)
            System.out.println("not yet " + raced(0) + " " + unseen(0));
        System.out.println("unseen " + unseen(1).getName() + " " + (unseen(1) == Unseen[].class));
        for (int round = 0; round < 4; round++) {
            System.out.println("round " + round);
            System.out.println("own " + own().getName() + " " + (own() == i_own()));
            System.out.println("lazy " + lazy().getName() + " " + (lazy() == i_lazy()));
            System.out.println("late " + late().getName() + " " + late().getSuperclass().getName());
            System.out.println("ints " + ints().getName() + " " + ints().isArray() + " " + ints().getComponentType());
            System.out.println("strings2 " + strings2().getName());
            System.out.println("lates " + lates().getName() + " " + (lates().getComponentType() == late()));
            System.out.println("names " + names());
            System.out.println("holds " + holdsInBlock() + " " + holdsInStatic() + " " + i_holds());
        }
        System.out.println("Lazy.value " + Lazy.value);
        race();
        System.out.println("contended " + contend(3000));
    }
}
