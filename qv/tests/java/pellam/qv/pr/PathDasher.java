package pellam.qv.pr;

import pellam.qv.path.PathConsumer;

/** The dasher's Java side as the natives expect it: the record address and the constants. */
public class PathDasher implements PathConsumer {
    private long cData;

    static {
        System.loadLibrary("Pathon_g");
        cClassInitialize();
    }

    public PathDasher(PathConsumer out) { cInitialize(out); }

    private static native void cClassInitialize();
    private static native void cClassFinalize();
    private native void cInitialize(PathConsumer out);
    public native void finalize();
    public native long getCPathConsumer();
    public native void beginPath();
    public native void beginSubpath(float x0, float y0);
    public native void appendLine(float x1, float y1);
    public native void appendQuadratic(float xm, float ym, float x1, float y1);
    public native void appendCubic(float xm, float ym, float xn, float yn, float x1, float y1);
    public native void closedSubpath();
    public native void endPath();
    public native void reset();
    public native void setOutputConsumer(PathConsumer out);
    public native void setOutputT6(float[] t6);
    public native void setDashT4(float[] t4);
    public native void setDash(float[] dash, float offset);
    public void useProxy(pellam.qv.path.FastPathProducer proxy) { throw new UnsupportedOperationException(); }
}
