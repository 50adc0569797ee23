package vj;

// Methods whose exception-table entries overlap without nesting, or list the entry around before
// the one inside (written in jasmin, vj.OverlapShapes): null objects and zero divisors thrown in
// every part of the ranges, each taken by the handler the table's order gives. The methods run
// alone and from a loop here that may take them in line, compiled at their first and third call
// (the loops, run first, go on compiled when transfers are on).
public class HandlerOverlaps {
    static int mixed(OverlapShapes[] objs, int d) {
        int s = 0;
        for (int k = 0; k < objs.length; k++) {
            OverlapShapes o = objs[k];
            s = s * 7 + OverlapShapes.staircase(o, d - k % 2);
            s = s * 7 + OverlapShapes.bothInOverlap(o, d + k % 3 - 1);
            s = s * 7 + OverlapShapes.outerFirst(o, d);
            s = s * 7 + OverlapShapes.viaQuotient(o, d + k);
        }
        return s;
    }

    public static void main(String[] args) {
        OverlapShapes[] objs = {new OverlapShapes(5), new OverlapShapes(-3), null, new OverlapShapes(0), null};
        // The loops first, before main's own loop goes on compiled (and then calls them from there).
        System.out.println(OverlapShapes.loopStaircase(objs, 1) + " " + mixed(objs, 1));
        for (int r = 0; r < 4; r++) {
            for (int d = -1; d <= 1; d++) {
                StringBuilder out = new StringBuilder();
                for (OverlapShapes o : objs) {
                    out.append(OverlapShapes.staircase(o, d)).append(' ')
                       .append(OverlapShapes.bothInOverlap(o, d)).append(' ')
                       .append(OverlapShapes.outerFirst(o, d)).append(' ')
                       .append(OverlapShapes.quotient(o, d)).append(" | ");
                }
                out.append(OverlapShapes.loopStaircase(objs, d)).append(' ').append(mixed(objs, d + r));
                System.out.println(out);
            }
        }
    }
}
