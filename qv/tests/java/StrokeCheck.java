import pellam.qv.path.FastPathProducer;
import pellam.qv.path.PathConsumer;
import pellam.qv.pr.PathFiller;
import pellam.qv.pr.PathStroker;

/**
 * A stroker writing straight into a filler (its native consumer): the mitred outline of a
 * rectangle is a frame whose pixels are exactly full or empty. Then the same stroker writing
 * into a Java consumer, and a refused cap.
 */
public class StrokeCheck {
    static class Counter implements PathConsumer {
        StringBuilder ops = new StringBuilder();
        public void beginPath() { ops.append('B'); }
        public void beginSubpath(float x0, float y0) { ops.append('M'); }
        public void appendLine(float x1, float y1) { ops.append('L'); }
        public void appendQuadratic(float xm, float ym, float x1, float y1) { ops.append('Q'); }
        public void appendCubic(float xm, float ym, float xn, float yn, float x1, float y1) { ops.append('C'); }
        public void closedSubpath() { ops.append('Z'); }
        public void endPath() { ops.append('E'); }
        public void useProxy(FastPathProducer proxy) { ops.append('P'); }
    }

    static void rectangle(PathStroker s) {
        s.beginPath();
        s.beginSubpath(10, 8);
        s.appendLine(50, 8);
        s.appendLine(50, 40);
        s.appendLine(10, 40);
        s.closedSubpath();
        s.endPath();
    }

    public static void main(String[] args) {
        PathFiller f = new PathFiller();
        f.setFillMode(PathFiller.NZFILL);
        PathStroker s = new PathStroker(f);
        s.setPenDiameter(4);
        s.setCaps(PathStroker.BUTT);
        s.setCorners(PathStroker.MITER, 10);
        rectangle(s);
        int w = 64, h = 48, bad = 0;
        byte[] a = new byte[w * h];
        f.setOutputArea(0, 0, w, h);
        for (int t = 0; t < 4; t++) {
            int st = f.getTileState(), off = (t / 2) * 32 * w + (t % 2) * 32;
            if (st == 2) { f.writeAlpha8(a, 1, w, off); continue; }
            for (int r = (t / 2) * 32; r < Math.min(h, (t / 2) * 32 + 32); r++)
                for (int q = (t % 2) * 32; q < (t % 2) * 32 + 32; q++) a[r * w + q] = (byte) (st == 1 ? 255 : 0);
            f.nextTile();
        }
        for (int r = 0; r < h; r++)
            for (int q = 0; q < w; q++) {
                boolean outer = q >= 8 && q < 52 && r >= 6 && r < 42, inner = q >= 12 && q < 48 && r >= 10 && r < 38;
                int want = outer && !inner ? 255 : 0;
                if ((a[r * w + q] & 0xFF) != want && bad++ < 5)
                    System.out.println("pixel " + q + "," + r + " " + (a[r * w + q] & 0xFF) + " want " + want);
            }
        System.out.println("frame " + (bad == 0 ? "exact" : bad + " wrong"));

        Counter c = new Counter();
        s.setOutputConsumer(c);
        s.reset();
        s.setPenDiameter(4);
        s.setCaps(PathStroker.BUTT);
        s.setCorners(PathStroker.MITER, 10);
        rectangle(s);
        String ops = c.ops.toString();
        System.out.println("java consumer " + (ops.matches("BM[LQC]+ZM[LQC]+ZE") ? "two closed outlines" : ops));
        try {
            s.setCaps(99);
            System.out.println("cap 99 accepted");
        } catch (RuntimeException e) {
            System.out.println("cap 99: " + e.getClass().getName() + ": " + e.getMessage());
        }
        s.finalize();
        f.finalize();
        System.out.println("done");
    }
}
