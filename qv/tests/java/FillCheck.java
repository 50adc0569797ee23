import pellam.qv.pr.PathFiller;

/**
 * Fills rectangles with edges on the 1/8-pixel grid through the natives and checks every
 * pixel against its count of covered 1/8 x 1/8 squares, then the natives' errors.
 */
public class FillCheck {
    static int alpha8(int n) { return (int) Math.floor(n * 255.0 / 64 + 0.5); }

    static int covered(double lo, double hi, int px) {   // eighths of pixel px inside [lo, hi]
        double a = Math.max(lo, px), b = Math.min(hi, px + 1);
        return b > a ? (int) Math.round((b - a) * 8) : 0;
    }

    static int[] render(PathFiller f, int w, int h, boolean wide) {
        int[] img = new int[w * h];
        byte[] a8 = new byte[w * h];
        char[] a16 = new char[w * h];
        f.setOutputArea(0, 0, w, h);
        for (int row = 0; row * 32 < h; row++)
            for (int col = 0; col * 32 < w; col++) {
                int s = f.getTileState();
                int off = row * 32 * w + col * 32;
                if (s == 2) {
                    if (wide) f.writeAlpha16(a16, 1, w, off); else f.writeAlpha8(a8, 1, w, off);
                } else {
                    for (int r = row * 32; r < Math.min(h, row * 32 + 32); r++)
                        for (int q = col * 32; q < Math.min(w, col * 32 + 32); q++) {
                            a8[r * w + q] = (byte) (s == 1 ? 255 : 0);
                            a16[r * w + q] = (char) (s == 1 ? 65535 : 0);
                        }
                    f.nextTile();
                }
            }
        for (int i = 0; i < w * h; i++)
            img[i] = wide ? a16[i] : a8[i] & 0xFF;
        return img;
    }

    static void expect(String what, Runnable r, String message) {
        try {
            r.run();
            System.out.println(what + ": no exception");
        } catch (RuntimeException e) {
            System.out.println(what + ": " + e.getClass().getName() + ": " + e.getMessage()
                + (message.equals(e.getMessage()) ? "" : " (expected " + message + ")"));
        }
    }

    public static void main(String[] args) {
        PathFiller f = new PathFiller();
        System.out.println("tile " + PathFiller.tileSize + " " + PathFiller.tileSizeL2S + " " + PathFiller.tileSizeF);
        double x0 = 10.25, x1 = 100.5, y0 = -5, y1 = 80.125;
        int w = 128, h = 96, bad = 0;
        for (int mode : new int[] {PathFiller.EOFILL, PathFiller.NZFILL})
            for (boolean wide : new boolean[] {false, true}) {
                f.reset();
                f.setFillMode(mode);
                f.beginPath();
                f.beginSubpath((float) x0, (float) y0);
                f.appendLine((float) x0, (float) y1);   // counter-clockwise on screen
                f.appendLine((float) x1, (float) y1);
                f.appendLine((float) x1, (float) y0);
                f.closedSubpath();
                f.endPath();
                int[] box = new int[4];
                f.getAlphaBox(box);
                if (box[0] != 10 || box[1] != -5 || box[2] != 101 || box[3] != 81) bad++;
                int[] img = render(f, w, h, wide);
                for (int r = 0; r < h; r++)
                    for (int q = 0; q < w; q++) {
                        int n = covered(x0, x1, q) * covered(y0, y1, r);
                        int want = wide ? (int) Math.floor(n * 65535.0 / 64 + 0.5) : alpha8(n);
                        if (img[r * w + q] != want && bad++ < 5)
                            System.out.println("pixel " + q + "," + r + " " + img[r * w + q] + " want " + want);
                    }
            }
        System.out.println("rectangles " + (bad == 0 ? "exact" : bad + " wrong"));
        expect("tile state after the last tile", () -> {
            if (f.getTileState() != -1) throw new IllegalStateException("not -1");
        }, "getTileState: unexpected");
        expect("null box", () -> f.getAlphaBox(null), "getAlphaBox: invalid box destination array");
        f.setOutputArea(0, 0, 64, 64);
        expect("short array", () -> f.writeAlpha8(new byte[1023], 1, 32, 0), "writeAlpha: alpha destination array too short");
        expect("null array", () -> f.writeAlpha16(null, 1, 32, 0), "writeAlpha: invalid alpha destination array and/or strides");
        f.reset();
        expect("mode twice", () -> { f.setFillMode(7); f.setFillMode(PathFiller.EOFILL); }, "setFillMode: unexpected");
        f.finalize();
        System.out.println("done");
    }
}
