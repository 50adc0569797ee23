// Abstract classes that implement interfaces without declaring their methods: the method tables
// they and their subclasses get.
public class Mirandas {
    interface Shape { int area(int v); }
    interface Shape2 extends Shape { default int area(int v) { return -v; } }
    interface Priced { default int tax(int v) { return v / 10; } }
    abstract static class AShape implements Shape, Priced { }
    abstract static class Middle extends AShape { }
    static class Tri extends Middle { public int area(int v) { return v / 2; } }
    static class Dflt extends AShape implements Shape2 { }

    // Through the interface and through the abstract class's own type.
    static int run() {
        AShape[] all = { new Tri(), new Dflt() };
        int sum = 0;
        for (int i = 0; i < all.length; i++) {
            Shape s = all[i];
            sum = sum * 100 + s.area(8) + all[i].area(40) * 10;
        }
        return sum + all[0].tax(500) * 10000;
    }
}
