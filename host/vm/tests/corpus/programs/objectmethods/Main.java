package objectmethods;

import java.util.HashSet;
import java.util.Set;

// equals, hashCode, toString and clone as a program overrides them; class names as the machine reports them.
public class Main {
    static final class Point implements Cloneable {
        final int x, y;
        Point(int x, int y) { this.x = x; this.y = y; }
        @Override public boolean equals(Object o) {
            if (this == o) return true;
            if (!(o instanceof Point)) return false;
            Point p = (Point) o;
            return x == p.x && y == p.y;
        }
        @Override public int hashCode() { return 31 * x + y; }
        @Override public String toString() { return "(" + x + "," + y + ")"; }
        @Override public Point clone() {
            try {
                return (Point) super.clone();
            } catch (CloneNotSupportedException e) {
                throw new AssertionError(e);
            }
        }
    }

    static class Plain {
        int v = 3;
        Object tryClone() throws CloneNotSupportedException { return clone(); }
    }

    static class Deep implements Cloneable {
        int[] data = {1, 2, 3};
        String label = "deep";
        @Override protected Deep clone() throws CloneNotSupportedException {
            Deep d = (Deep) super.clone();
            d.data = data.clone();
            return d;
        }
    }

    public static void main(String[] args) throws Exception {
        Point a = new Point(1, 2), b = new Point(1, 2), c = new Point(2, 1);
        System.out.println(a.equals(b) + " " + (a == b) + " " + a.equals(c) + " " + a.equals(null) + " " + a.equals("(1,2)") + " " + a.hashCode() + " " + c);
        Set<Point> set = new HashSet<Point>();
        set.add(a); set.add(b); set.add(c);
        System.out.println(set.size() + " " + set.contains(new Point(2, 1)));
        Point copy = a.clone();
        System.out.println(copy + " " + (copy != a) + " " + copy.equals(a) + " " + (copy.getClass() == a.getClass()));
        try {
            new Plain().tryClone();
            System.out.println("cloned?");
        } catch (CloneNotSupportedException e) {
            System.out.println("CloneNotSupportedException " + e.getMessage());
        }
        Deep d1 = new Deep();
        Deep d2 = d1.clone();
        d2.data[0] = 100;
        System.out.println(d1.data[0] + " " + d2.data[0] + " " + (d1.label == d2.label));
        Object o = new Object();
        System.out.println(o.equals(o) + " " + o.equals(new Object()) + " " + (o.hashCode() == o.hashCode()) + " " + o.getClass().getName());
        // getClass().getName() of assorted objects.
        Object[] things = {"s", 1, 'c', 1L, 1.0f, 1.0, (byte) 1, (short) 1, true, new StringBuilder(), new int[0], new String[0][0],
                           new Point[1], new java.util.ArrayList<String>(), new java.util.HashMap<String, String>(), new Object[0], new char[2][2]};
        for (Object t : things) System.out.print(t.getClass().getName() + " ");
        System.out.println();
        System.out.println(Main.class.getName() + " " + Point.class.getName() + " " + int.class.getName() + " " + int[].class.getName()
                           + " " + void.class.getName() + " " + Runnable.class.getName());
        System.out.println((a.getClass() == Point.class) + " " + (new int[0].getClass() == int[].class) + " " + (Integer.class == Integer.valueOf(3).getClass())
                           + " " + Point.class.isInstance(a) + " " + Object.class.isAssignableFrom(Point.class) + " " + Point.class.isAssignableFrom(Object.class)
                           + " " + int[].class.isArray() + " " + Runnable.class.isInterface() + " " + int.class.isPrimitive());
        // Arrays implement Cloneable and Serializable and are covariant in their element type.
        Object ints = new int[1], strs = new String[1], nums = new Integer[1], grid = new int[1][1];
        System.out.println((ints instanceof Cloneable) + " " + (ints instanceof java.io.Serializable) + " " + (ints instanceof Object[])
                           + " " + (strs instanceof Object[]) + " " + (strs instanceof Comparable[]) + " " + (nums instanceof Number[])
                           + " " + (nums instanceof String[]) + " " + (grid instanceof Object[]) + " " + (grid instanceof Cloneable[])
                           + " " + (grid instanceof int[][]) + " " + (strs instanceof java.io.Serializable[]));
        // Object methods called through interface types.
        Runnable run = new Runnable() { public void run() { } @Override public String toString() { return "runnable!"; } };
        Comparable<String> cmp = "cmp";
        System.out.println(run.toString() + " " + run.equals(run) + " " + cmp.equals("cmp") + " " + cmp.hashCode() + " " + cmp.toString());
        // String conversion of objects with overridden toString.
        System.out.println("point " + a + " list " + java.util.Arrays.asList(a, c) + " array " + java.util.Arrays.toString(new Point[]{c, null}));
        System.out.println(java.util.Objects.equals(a, b) + " " + java.util.Objects.hashCode(null) + " " + java.util.Objects.hash(1, 2, 3) + " "
                           + java.util.Objects.toString(null, "dflt") + " " + String.valueOf((Object) a));
        try {
            java.util.Objects.requireNonNull(null, "must not be null");
        } catch (NullPointerException e) {
            System.out.println("NPE " + e.getMessage());
        }
    }
}
