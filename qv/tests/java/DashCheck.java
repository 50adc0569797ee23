import pellam.qv.path.FastPathProducer;
import pellam.qv.path.PathConsumer;
import pellam.qv.pr.PathDasher;

/** A dasher writing into a Java consumer: the dashes of a line against the pattern's arithmetic. */
public class DashCheck {
    static class Text implements PathConsumer {
        StringBuilder s = new StringBuilder();
        void add(String op, float... v) {
            s.append(op);
            for (float x : v) s.append(' ').append(Math.round(x * 100) / 100f);
            s.append(';');
        }
        public void beginPath() { add("B"); }
        public void beginSubpath(float x0, float y0) { add("M", x0, y0); }
        public void appendLine(float x1, float y1) { add("L", x1, y1); }
        public void appendQuadratic(float xm, float ym, float x1, float y1) { add("Q", xm, ym, x1, y1); }
        public void appendCubic(float xm, float ym, float xn, float yn, float x1, float y1) { add("C", xm, ym, xn, yn, x1, y1); }
        public void closedSubpath() { add("Z"); }
        public void endPath() { add("E"); }
        public void useProxy(FastPathProducer proxy) { add("P"); }
    }

    static java.util.List<String> dashes(String calls) {
        java.util.List<String> list = new java.util.ArrayList<>(java.util.Arrays.asList(calls.replace("B;", "").replace("E;", "").split("M ")));
        java.util.Collections.sort(list);
        return list;
    }

    public static void main(String[] args) {
        Text out = new Text();
        PathDasher d = new PathDasher(out);
        d.setDash(new float[] {10, 5}, 0);
        d.beginPath();
        d.beginSubpath(0, 20);
        d.appendLine(100, 20);
        d.endPath();
        Text want = new Text();
        want.beginPath();
        for (float x = 0; x < 100; x += 15) {
            want.beginSubpath(x, 20);
            want.appendLine(Math.min(x + 10, 100), 20);
        }
        want.endPath();
        // The dasher may hold the first dash back until the path ends: compare the dashes as a set.
        String got = out.s.toString();
        System.out.println(got.startsWith("B;") && got.endsWith(";E;") && dashes(got).equals(dashes(want.s.toString())) ? "dashes match" : out.s + " want " + want.s);
        try {
            d.setDashT4(new float[3]);
            System.out.println("short t4 accepted");
        } catch (RuntimeException e) {
            System.out.println("short t4: " + e.getClass().getName() + ": " + e.getMessage());
        }
        d.finalize();
        System.out.println("done");
    }
}
