package vj;

// invokespecial calls of vj.SuperLeaf (written in jasmin) that name a method of its grandparent
// vj.SuperBase, which its parent vj.SuperMid overrides: each runs vj.SuperMid's method (a
// constant, a field, arithmetic on the argument), on a vj.SuperLeaf and on a vj.SuperTip (a
// subclass that overrides one of them again), called from main (interpreted) and from a compiled
// caller that may inline them.
public class SuperCalls {
    static String calls(SuperLeaf s, int k) {
        return s.superName() + " " + s.superValue(k) + " " + s.superGet() + " " + s.superField() + " "
            + s.superPlain() + " " + s.midName() + " " + s.name();
    }

    public static void main(String[] args) {
        SuperLeaf leaf = new SuperLeaf();
        SuperTip tip = new SuperTip();
        for (SuperLeaf s : new SuperLeaf[] {leaf, tip}) {
            s.a = 100;
            s.b = 200;
            s.c = 300;
        }
        long h = 0;
        StringBuilder last = new StringBuilder();
        for (int r = 0; r < 20; r++) {
            for (int k = 0; k < 4; k++) {
                SuperLeaf s = (k & 1) == 0 ? leaf : tip;
                // from main, which stays interpreted: each method's own compiled code
                String v = s.superName() + " " + s.superValue(k) + " " + s.superGet() + " " + s.superField() + " "
                    + s.superPlain() + " " + s.midName() + " " + s.name();
                String w = calls(s, k);
                h = h * 31 + v.hashCode() * 7 + w.hashCode();
                if (r == 19)
                    last.append(v).append(v.equals(w) ? "" : " / " + w).append('\n');
            }
        }
        System.out.print(last);
        System.out.println(h);
    }
}
