package dispatch;

import dispatch.a.Base;
import dispatch.a.Middle;
import dispatch.b.Sub;

// Method selection: package-private methods across packages, interface methods implemented by a
// superclass, the "class wins" and "most specific default" rules, super calls that skip levels,
// and a deep hierarchy.
public class Main {
    interface Greeter { String greet(); }
    static class Impl { public String greet() { return "Impl.greet (inherited)"; } }
    static class Inherits extends Impl implements Greeter { }

    interface WithDefault { default String who() { return "WithDefault.who"; } }
    static class Parent { public String who() { return "Parent.who"; } }
    static class ClassWins extends Parent implements WithDefault { }

    interface I1 { default String m() { return "I1.m"; } }
    interface I2 extends I1 { default String m() { return "I2.m"; } }
    static class Specific implements I1, I2 { }
    static class SpecificViaSuper extends Specific implements I1 { }

    interface Abstracted extends I1 { String m(); }   // re-abstracts the default
    static class MustImplement implements Abstracted { public String m() { return "MustImplement.m"; } }

    static class L0 { String name() { return "L0"; } String chain() { return "L0"; } }
    static class L1 extends L0 { String chain() { return "L1>" + super.chain(); } }
    static class L2 extends L1 { }
    static class L3 extends L2 { String name() { return "L3"; } String chain() { return "L3>" + super.chain(); } }
    static class L4 extends L3 { }
    static class L5 extends L4 { String chain() { return "L5>" + super.chain(); } }
    static class L6 extends L5 { String name() { return "L6/" + super.name(); } }
    static class L7 extends L6 { }
    static class L8 extends L7 { String chain() { return "L8>" + super.chain(); } }
    static class L9 extends L8 { String name() { return "L9/" + super.name(); } }

    static class Overloads {
        String f(Object o) { return "f(Object)"; }
        String f(String s) { return "f(String)"; }
        String g(long x) { return "g(long)"; }
        String g(Integer x) { return "g(Integer)"; }
        String h(Object... xs) { return "h(Object...)"; }
        String h(int a, int b) { return "h(int,int)"; }
    }
    static class MoreOverloads extends Overloads {
        @Override String f(Object o) { return "More.f(Object)"; }
        String f(Integer i) { return "More.f(Integer)"; }
    }

    public static void main(String[] args) {
        Base base = new Base(), sub = new Sub(), middle = new Middle();
        for (Base b : new Base[]{base, sub, middle}) {
            System.out.println(b.getClass().getName() + ": callPkg=" + b.callPkg() + " callProt=" + b.callProt() + " pub=" + b.pub());
        }
        System.out.println(((Sub) sub).pkg() + " | " + ((Sub) middle).pkg() + " | " + Base.stat() + " | " + Sub.stat());
        Greeter g = new Inherits();
        System.out.println(g.greet());
        System.out.println(new ClassWins().who() + " " + ((WithDefault) new ClassWins()).who());
        System.out.println(new Specific().m() + " " + ((I1) new Specific()).m() + " " + new SpecificViaSuper().m() + " " + ((I1) new MustImplement()).m());
        L0[] ls = {new L0(), new L1(), new L2(), new L3(), new L4(), new L5(), new L6(), new L7(), new L8(), new L9()};
        for (L0 l : ls) System.out.println(l.getClass().getName().substring(l.getClass().getName().indexOf('$') + 1) + " name=" + l.name() + " chain=" + l.chain());
        Overloads o = new MoreOverloads();
        Object s = "str";
        System.out.println(o.f("x") + " " + o.f(s) + " " + o.f(3) + " " + ((MoreOverloads) o).f(3) + " " + o.g(3) + " " + o.g(Integer.valueOf(3))
                           + " " + o.h(1, 2) + " " + o.h(1) + " " + o.h());
        // A megamorphic call site: many receiver classes through one interface call.
        Greeter[] many = new Greeter[8];
        for (int i = 0; i < many.length; i++) {
            final int k = i;
            many[i] = i % 2 == 0 ? new Inherits() : new Greeter() { public String greet() { return "anon" + k; } };
        }
        StringBuilder sb = new StringBuilder();
        for (int round = 0; round < 3; round++) for (Greeter x : many) sb.append(x.greet().length()).append(',');
        System.out.println(sb);
    }
}
