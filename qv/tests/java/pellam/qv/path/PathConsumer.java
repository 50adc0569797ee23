package pellam.qv.path;

/** A receiver of paths. */
public interface PathConsumer {
    void beginPath();
    void beginSubpath(float x0, float y0);
    void appendLine(float x1, float y1);
    void appendQuadratic(float xm, float ym, float x1, float y1);
    void appendCubic(float xm, float ym, float xn, float yn, float x1, float y1);
    void closedSubpath();
    void endPath();
    void useProxy(FastPathProducer proxy);
}
