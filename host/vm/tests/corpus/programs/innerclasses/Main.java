package innerclasses;

import java.util.ArrayList;
import java.util.Iterator;
import java.util.List;

// Inner, static nested, local and anonymous classes; captured variables; access to private members.
public class Main {
    private int secret = 42;
    private static String staticSecret = "static secret";
    private final List<String> events = new ArrayList<String>();

    class Inner {
        int value = secret * 2;
        class Deeper {
            String show() { return "deeper sees " + value + " and " + secret + " via " + Main.this.secret; }
        }
        void bump() { secret++; events.add("bumped to " + secret); }
    }

    static class Nested {
        private int hidden = 7;
        String read() { return staticSecret + " " + hidden; }
    }

    class Range implements Iterable<Integer> {
        final int lo, hi;
        Range(int lo, int hi) { this.lo = lo; this.hi = hi; }
        public Iterator<Integer> iterator() {
            return new Iterator<Integer>() {
                int next = lo;
                public boolean hasNext() { return next < hi; }
                public Integer next() { events.add("next " + next); return next++; }
                public void remove() { throw new UnsupportedOperationException(); }
            };
        }
    }

    interface Greeter { String greet(String who); }

    Greeter makeGreeter(final String greeting, final int times) {
        class Repeater implements Greeter {
            public String greet(String who) {
                StringBuilder sb = new StringBuilder();
                for (int i = 0; i < times; i++) sb.append(greeting).append(' ');
                return sb.append(who).append(" (secret ").append(secret).append(')').toString();
            }
        }
        return new Repeater();
    }

    static Greeter shouting() {
        return new Greeter() {
            int calls;
            public String greet(String who) { calls++; return who.toUpperCase() + "!" + calls; }
        };
    }

    static abstract class Task {
        final String name;
        Task(String name) { this.name = name; }
        abstract int run(int x);
    }

    public static void main(String[] args) {
        Main outer = new Main();
        Main.Inner inner = outer.new Inner();
        Main.Inner.Deeper deeper = inner.new Deeper();
        System.out.println(inner.value + " " + deeper.show());
        inner.bump();
        inner.bump();
        System.out.println(deeper.show() + " " + outer.events);
        Nested n = new Nested();
        System.out.println(n.read() + " " + n.hidden);
        int sum = 0;
        for (int i : outer.new Range(3, 7)) sum += i;
        System.out.println("range sum " + sum + " " + outer.events.size());
        Greeter g = outer.makeGreeter("hi", 3);
        System.out.println(g.greet("bob"));
        Greeter s = shouting();
        s.greet("a");
        System.out.println(s.greet("carol"));
        final int base = 100;
        Task[] tasks = {
            new Task("add") { int run(int x) { return x + base; } },
            new Task("square") { int run(int x) { return x * x; } },
            new Task("neg") { int run(int x) { return -x; } { System.out.println("instance initialiser of anonymous " + name); } },
        };
        for (Task t : tasks) System.out.print(t.name + "=" + t.run(7) + " ");
        System.out.println();
        // Class names of the compiled forms.
        System.out.println(inner.getClass().getName() + " " + deeper.getClass().getName() + " " + n.getClass().getName() + " "
                           + g.getClass().getName() + " " + s.getClass().getName() + " " + tasks[1].getClass().getName());
        // A counter shared through a captured array.
        final int[] counter = {0};
        Runnable r = new Runnable() { public void run() { counter[0] += 5; } };
        for (int i = 0; i < 4; i++) r.run();
        System.out.println("counter " + counter[0]);
        // Inner class of a generic outer.
        Box<String> box = new Box<String>("content");
        Box<String>.Viewer v = box.new Viewer();
        System.out.println(v.view());
        System.out.println(new Node(1, new Node(2, new Node(3, null))).sum());
    }

    static class Box<T> {
        private final T item;
        Box(T item) { this.item = item; }
        class Viewer { String view() { return "viewing " + item; } }
    }

    static class Node {
        final int v; final Node next;
        Node(int v, Node next) { this.v = v; this.next = next; }
        int sum() { return v + (next == null ? 0 : next.sum()); }
    }
}
