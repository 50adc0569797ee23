package pellam.qv.path;

/**
 * A consumer interface without its useProxy method, put ahead of the full one on the class path:
 * the natives' class initialisers find the other methods and go on without it.
 */
public interface PathConsumer {
    void beginPath();
    void beginSubpath(float x0, float y0);
    void appendLine(float x1, float y1);
    void appendQuadratic(float xm, float ym, float x1, float y1);
    void appendCubic(float xm, float ym, float xn, float yn, float x1, float y1);
    void closedSubpath();
    void endPath();
}
