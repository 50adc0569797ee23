import pellam.qv.path.FastPathProducer;
import pellam.qv.path.PathConsumer;
import pellam.qv.pr.PathDasher;
import pellam.qv.pr.PathFiller;
import pellam.qv.pr.PathStroker;

import java.util.LinkedHashMap;
import java.util.Map;

/**
 * Objects the natives hold nothing for: after the public finalize(), and after a set-up whose
 * allocations failed one by one (through AllocFault, when the system property
 * pathon.allocfault names it). Every call on such an object is refused with PRError, the
 * method's "unexpected" message ("" for reset), and the object takes a new set-up. Prints a
 * line per check, FAIL lines for mismatches; the exit status is 1 when a check failed.
 */
public class DeadObjectCheck {
    static int failures;

    static class Sink implements PathConsumer {
        public void beginPath() {}
        public void beginSubpath(float x0, float y0) {}
        public void appendLine(float x1, float y1) {}
        public void appendQuadratic(float xm, float ym, float x1, float y1) {}
        public void appendCubic(float xm, float ym, float xn, float yn, float x1, float y1) {}
        public void closedSubpath() {}
        public void endPath() {}
        public void useProxy(FastPathProducer proxy) {}
    }

    interface Call {
        void run();
    }

    static String outcome(Call c) {
        try {
            c.run();
            return "ok";
        } catch (RuntimeException | Error e) {
            return e.getClass().getName() + ": " + e.getMessage();
        }
    }

    static void fail(String what) {
        failures++;
        System.out.println("FAIL " + what);
    }

    // The calls of the path consumer, then those of each class, by the message they get.
    static void consumerCalls(Map<String, Call> m, PathConsumer c) {
        m.put("beginPath: unexpected", () -> c.beginPath());
        m.put("beginSubpath: unexpected", () -> c.beginSubpath(1, 2));
        m.put("appendLine: unexpected", () -> c.appendLine(3, 4));
        m.put("appendQuadratic: unexpected", () -> c.appendQuadratic(1, 2, 3, 4));
        m.put("appendCubic: unexpected", () -> c.appendCubic(1, 2, 3, 4, 5, 6));
        m.put("closedSubpath: unexpected", () -> c.closedSubpath());
        m.put("endPath: unexpected", () -> c.endPath());
    }

    static Map<String, Call> calls(Object o, PathConsumer out) {
        Map<String, Call> m = new LinkedHashMap<String, Call>();
        if (o instanceof PathFiller) {
            PathFiller f = (PathFiller) o;
            consumerCalls(m, f);
            m.put("setFillMode: unexpected", () -> f.setFillMode(PathFiller.NZFILL));
            m.put("getAlphaBox: unexpected", () -> f.getAlphaBox(new int[4]));
            m.put("setOutputArea: unexpected", () -> f.setOutputArea(0, 0, 64, 64));
            m.put("getTileState: unexpected", () -> f.getTileState());
            m.put("writeAlpha: unexpected", () -> f.writeAlpha8(new byte[1024], 1, 32, 0));
            m.put("writeAlpha: unexpected ", () -> f.writeAlpha16(new char[1024], 1, 32, 0));
            m.put("nextTile: unexpected", () -> f.nextTile());
            m.put("", () -> f.reset());
        } else if (o instanceof PathDasher) {
            PathDasher d = (PathDasher) o;
            consumerCalls(m, d);
            m.put("", () -> d.reset());
            m.put("setOutputConsumer: unexpected", () -> d.setOutputConsumer(out));
            m.put("setOutputT6: unexpected", () -> d.setOutputT6(new float[] {1, 0, 0, 1, 0, 0}));
            m.put("setDashT4: unexpected", () -> d.setDashT4(new float[] {1, 0, 0, 1}));
            m.put("setDash: unexpected", () -> d.setDash(new float[] {4, 2}, 0));
        } else {
            PathStroker s = (PathStroker) o;
            consumerCalls(m, s);
            m.put("", () -> s.reset());
            m.put("setOutputConsumer: unexpected", () -> s.setOutputConsumer(out));
            m.put("setOutputT6: unexpected", () -> s.setOutputT6(new float[] {1, 0, 0, 1, 0, 0}));
            m.put("setCorners: unexpected", () -> s.setCorners(PathStroker.MITER, 10));
            m.put("setCaps: unexpected", () -> s.setCaps(PathStroker.BUTT));
            m.put("setPenFitting: unexpected", () -> s.setPenFitting(1, 1));
            m.put("setPenT4: unexpected", () -> s.setPenT4(new float[] {1, 0, 0, 1}));
            m.put("setPenDiameter: unexpected", () -> s.setPenDiameter(2));
        }
        return m;
    }

    // Every call refused with the class's error; the object has no native consumer; finalize
    // again is harmless.
    static void expectRefused(String what, Object o, PathConsumer out) {
        for (Map.Entry<String, Call> e : calls(o, out).entrySet()) {
            String want = "pellam.qv.pr.PRError: " + e.getKey().trim();
            String got = outcome(e.getValue());
            if (!got.equals(want))
                fail(what + ": got \"" + got + "\", want \"" + want + "\"");
        }
        long address = o instanceof PathFiller ? ((PathFiller) o).getCPathConsumer()
                : o instanceof PathDasher ? ((PathDasher) o).getCPathConsumer()
                : ((PathStroker) o).getCPathConsumer();
        if (address != 0)
            fail(what + ": native consumer " + address);
        String again = outcome(() -> finalize(o));
        if (!again.equals("ok"))
            fail(what + ": finalize again: " + again);
    }

    static void finalize(Object o) {
        if (o instanceof PathFiller)
            ((PathFiller) o).finalize();
        else if (o instanceof PathDasher)
            ((PathDasher) o).finalize();
        else
            ((PathStroker) o).finalize();
    }

    // A live object takes a whole path.
    static void expectWorking(String what, Object o) {
        PathConsumer c = (PathConsumer) o;
        String got = outcome(() -> {
            if (o instanceof PathFiller)
                ((PathFiller) o).setFillMode(PathFiller.NZFILL);
            c.beginPath();
            c.beginSubpath(1, 1);
            c.appendLine(20, 1);
            c.appendLine(20, 20);
            c.closedSubpath();
            c.endPath();
        });
        if (!got.equals("ok"))
            fail(what + ": path: " + got);
    }

    // Set-ups of the finalized object o with the first, second, ... allocation failing, until
    // one makes no allocation fail.
    static void failedSetUps(String what, Object o, PathConsumer out) {
        int failed = 0;
        for (int n = 1; n < 100; n++) {
            AllocFault.arm(n);
            String got = outcome(() -> AllocFault.initialize(o, out));
            if (!AllocFault.disarm()) {
                if (!got.equals("ok"))
                    fail(what + ": set-up without a failed allocation: " + got);
                expectWorking(what + " after " + failed + " failed set-ups", o);
                finalize(o);
                break;
            }
            failed++;
            if (got.equals("ok"))
                fail(what + ": allocation " + n + " failed, set-up reported nothing");
            expectRefused(what + ", allocation " + n + " failed", o, out);
        }
        if (failed < 2)
            fail(what + ": " + failed + " allocations failed");
        System.out.println("failed " + what + " set-ups: calls refused");
    }

    public static void main(String[] args) {
        PathConsumer out = new Sink();
        Object[] objects = {new PathFiller(), new PathDasher(out), new PathStroker(out)};
        String[] names = {"filler", "dasher", "stroker"};
        for (int i = 0; i < objects.length; i++) {
            expectWorking(names[i], objects[i]);
            finalize(objects[i]);
            expectRefused("finalized " + names[i], objects[i], out);
            System.out.println("finalized " + names[i] + ": calls refused");
        }
        if (System.getProperty("pathon.allocfault") != null) {
            if (!AllocFault.active())
                fail("the allocation failures are not in place (library not preloaded)");
            else
                for (int i = 0; i < objects.length; i++)
                    failedSetUps(names[i], objects[i], out);
        }
        System.out.println(failures == 0 ? "done" : failures + " checks failed");
        System.exit(failures == 0 ? 0 : 1);
    }
}
