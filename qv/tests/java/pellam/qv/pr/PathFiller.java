package pellam.qv.pr;

/** The filler's Java side as the natives expect it: the record address and the constants. */
public class PathFiller implements pellam.qv.path.PathConsumer {
    public static final int EOFILL = 1;
    public static final int NZFILL = 2;
    public static int tileSizeL2S;
    public static int tileSize;
    public static float tileSizeF;
    private long cData;

    static {
        System.loadLibrary("Pathon_g");
        cClassInitialize();
    }

    public PathFiller() { cInitialize(); }

    private static native void cClassInitialize();
    private static native void cClassFinalize();
    private native void cInitialize();
    public native void finalize();
    public native long getCPathConsumer();
    public native void beginPath();
    public native void beginSubpath(float x0, float y0);
    public native void appendLine(float x1, float y1);
    public native void appendQuadratic(float xm, float ym, float x1, float y1);
    public native void appendCubic(float xm, float ym, float xn, float yn, float x1, float y1);
    public native void closedSubpath();
    public native void endPath();
    public native void setFillMode(int mode);
    public native void getAlphaBox(int[] box);
    public native void setOutputArea(float x0, float y0, int w, int h);
    public native int getTileState();
    public native void writeAlpha8(byte[] alpha, int xstride, int ystride, int pix0offset);
    public native void writeAlpha16(char[] alpha, int xstride, int ystride, int pix0offset);
    public native void nextTile();
    public native void reset();
    public void useProxy(pellam.qv.path.FastPathProducer proxy) { throw new UnsupportedOperationException(); }
}
