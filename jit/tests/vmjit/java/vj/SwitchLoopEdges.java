package vj;

// Switches whose keys share a target that other code reaches too (vj.SwitchLoopShapes, in
// jasmin), the switch and the target in different loop levels: outside every loop into a loop's
// head, out of a loop, from an inner level to the code of outer ones. The jump block made for
// such a target once took the target's loop fields while the switch's levels listed it (the
// debug build stopped on the broken loop table).
public class SwitchLoopEdges {
    public static void main(String[] args) {
        for (int r = 0; r < 4; r++) {
            StringBuilder b = new StringBuilder();
            for (int x = 0; x < 8; x++) {
                int n = 3 + ((x + r) & 3);
                b.append(SwitchLoopShapes.intoLoop(x, n)).append(' ').append(SwitchLoopShapes.outOfLoop(x, n))
                        .append(' ').append(SwitchLoopShapes.toOuterLevel(x, n)).append(' ')
                        .append(SwitchLoopShapes.threeLevels(x, n)).append(x < 7 ? " | " : "");
            }
            System.out.println(b);
        }
    }
}
