import pellam.qv.path.FastPathProducer;
import pellam.qv.path.PathConsumer;
import pellam.qv.pr.PathDasher;
import pellam.qv.pr.PathFiller;
import pellam.qv.pr.PathStroker;

/**
 * The natives' error exits: null and short arrays, codes no engine knows, a Java consumer that
 * throws. Each line names a call and the exception it raised ("ok" for none); after each
 * refused call the object takes a good call again.
 */
public class ErrorCheck {
    static class Throwing implements PathConsumer {
        public void beginPath() {}
        public void beginSubpath(float x0, float y0) {}
        public void appendLine(float x1, float y1) { throw new IllegalStateException("boom"); }
        public void appendQuadratic(float xm, float ym, float x1, float y1) {}
        public void appendCubic(float xm, float ym, float xn, float yn, float x1, float y1) {}
        public void closedSubpath() {}
        public void endPath() {}
        public void useProxy(FastPathProducer proxy) {}
    }

    static void call(String what, Runnable r) {
        String result = "ok";
        try {
            r.run();
        } catch (RuntimeException e) {
            result = e.getClass().getName() + ": " + e.getMessage();
        }
        System.out.println(what + ": " + result);
    }

    public static void main(String[] args) {
        PathFiller f = new PathFiller();
        PathDasher d = new PathDasher(f);
        call("dasher setOutputT6 short", () -> d.setOutputT6(new float[5]));
        call("dasher setOutputT6 null", () -> d.setOutputT6(null));
        call("dasher setDashT4 null", () -> d.setDashT4(null));
        call("dasher setDash null", () -> d.setDash(null, 0.5f));
        PathStroker s = new PathStroker(f);
        call("stroker setPenT4 short", () -> s.setPenT4(new float[3]));
        call("stroker setPenT4 null", () -> s.setPenT4(null));
        call("stroker setOutputT6 short", () -> s.setOutputT6(new float[2]));
        call("stroker setOutputT6 null", () -> s.setOutputT6(null));
        call("stroker setCorners 99", () -> s.setCorners(99, 10f));
        call("stroker setCorners miter", () -> s.setCorners(PathStroker.MITER, 10f));
        call("filler getAlphaBox short", () -> f.getAlphaBox(new int[3]));
        call("filler writeAlpha16 null", () -> f.writeAlpha16(null, 1, 32, 0));
        PathDasher t = new PathDasher(new Throwing());
        call("dasher into a throwing consumer", () -> {
            t.setDash(new float[] {10, 5}, 0);
            t.beginPath();
            t.beginSubpath(0, 0);
            t.appendLine(100, 0);
            t.endPath();
        });
        call("dasher after the throw", () -> t.reset());
        System.out.println("done");
    }
}
