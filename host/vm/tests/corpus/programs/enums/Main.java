package enums;

// Enums: values, ordinals, fields, constant-specific bodies, switches, valueOf, compareTo.
public class Main {
    enum Planet {
        MERCURY(3.303e+23, 2.4397e6), EARTH(5.976e+24, 6.37814e6), JUPITER(1.9e+27, 7.1492e7);
        final double mass, radius;
        Planet(double mass, double radius) { this.mass = mass; this.radius = radius; }
        double surfaceGravity() { return 6.67300E-11 * mass / (radius * radius); }
    }

    enum Op {
        ADD("+") { int apply(int a, int b) { return a + b; } },
        SUB("-") { int apply(int a, int b) { return a - b; } },
        MUL("*") { int apply(int a, int b) { return a * b; } },
        DIV("/") {
            int apply(int a, int b) { return a / b; }
            @Override public String toString() { return "divide"; }
        };
        final String symbol;
        Op(String s) { symbol = s; }
        abstract int apply(int a, int b);
    }

    enum Day { MON, TUE, WED, THU, FRI, SAT, SUN;
        boolean weekend() { return this == SAT || this == SUN; }
        Day next() { return values()[(ordinal() + 1) % values().length]; }
    }

    interface Describable { String describe(); }
    enum Level implements Describable {
        LOW, MEDIUM, HIGH;
        static int created;
        Level() { }
        public String describe() { return name().toLowerCase() + "#" + ordinal(); }
    }

    static String kind(Day d) {
        switch (d) {
            case SAT:
            case SUN: return "weekend";
            case FRI: return "almost";
            default: return "work";
        }
    }

    public static void main(String[] args) {
        for (Planet p : Planet.values()) System.out.printf("%s %.2f %d%n", p, p.surfaceGravity(), p.ordinal());
        for (Op op : Op.values()) System.out.println(op + " " + op.name() + " " + op.symbol + " " + op.apply(12, 4) + " " + (op.getClass() == Op.class) + " " + op.getDeclaringClass().getName());
        Day d = Day.valueOf("THU");
        for (int i = 0; i < 8; i++) { System.out.print(d + ":" + kind(d) + ":" + d.weekend() + " "); d = d.next(); }
        System.out.println();
        System.out.println(Day.MON.compareTo(Day.FRI) + " " + Day.SUN.compareTo(Day.MON) + " " + Day.MON.equals(Day.MON) + " " + (Day.valueOf("MON") == Day.MON));
        try {
            Day.valueOf("FUNDAY");
        } catch (IllegalArgumentException e) {
            System.out.println("IAE " + e.getClass().getName());
        }
        Describable desc = Level.HIGH;
        System.out.println(desc.describe() + " " + Level.valueOf("LOW").describe() + " " + Level.values().length);
        java.util.Map<Day, Integer> m = new java.util.HashMap<Day, Integer>();
        for (Day x : Day.values()) m.put(x, x.name().length() * x.ordinal());
        int total = 0;
        for (Day x : Day.values()) total += m.get(x);
        System.out.println("total " + total);
        java.util.TreeMap<Day, String> tm = new java.util.TreeMap<Day, String>();
        tm.put(Day.SUN, "s"); tm.put(Day.MON, "m"); tm.put(Day.WED, "w");
        System.out.println(tm);
        Enum<?> e = Op.DIV;
        System.out.println(e.name() + " " + e.ordinal() + " " + e);
    }
}
