// Compares the outlines made by the native stroker (read from a file) with the strokes of
// the same shapes by the JDK's own BasicStroke: both are filled by the JDK's rasterizer
// (non-zero winding, no antialiasing) at a fine scale, and the pixels covered by one and
// not the other must stay within the case's share of the stroke's area.
import java.awt.BasicStroke;
import java.awt.Color;
import java.awt.Graphics2D;
import java.awt.RenderingHints;
import java.awt.Shape;
import java.awt.geom.AffineTransform;
import java.awt.geom.Path2D;
import java.awt.image.BufferedImage;
import java.io.BufferedReader;
import java.io.FileReader;
import java.io.IOException;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

public class OutlineCheck {
    static final int SCALE = 4;
    static final int SIZE = 220 * SCALE;
    static final int MARGIN = 10;

    public static void main(String[] args) throws IOException {
        Map<String, Path2D> outlines = readOutlines(args[1]);
        int passed = 0, failed = 0;
        try (BufferedReader in = new BufferedReader(new FileReader(args[0]))) {
            String line;
            while ((line = in.readLine()) != null) {
                line = line.trim();
                if (line.isEmpty() || line.startsWith("#"))
                    continue;
                String[] f = line.split("\\s+");
                String name = f[0];
                double tolerance = Double.parseDouble(f[1]);
                Path2D ours = outlines.get(name);
                if (ours == null) {
                    System.out.println(name + ": no outline from the native stroker");
                    failed++;
                    continue;
                }
                Shape reference = stroke(f).createStrokedShape(path(f, 8));
                long[] counts = compare(ours, reference);
                double ratio = (double) counts[0] / counts[1];
                boolean ok = counts[1] > 0 && ratio <= tolerance;
                System.out.printf("%-16s %s differing %d of %d pixels (%.4f, at most %.4f)%n",
                    name, ok ? "ok  " : "FAIL", counts[0], counts[1], ratio, tolerance);
                if (ok) passed++; else failed++;
            }
        }
        System.out.println(passed + " passed, " + failed + " failed");
        System.exit(failed == 0 && passed > 0 ? 0 : 1);
    }

    // f: name, tolerance, width, cap, join, miter limit, dash, phase, path.
    static BasicStroke stroke(String[] f) {
        f = java.util.Arrays.copyOfRange(f, 1, f.length);
        float width = Float.parseFloat(f[1]);
        int cap = f[2].equals("butt") ? BasicStroke.CAP_BUTT
            : f[2].equals("square") ? BasicStroke.CAP_SQUARE : BasicStroke.CAP_ROUND;
        int join = f[3].equals("miter") ? BasicStroke.JOIN_MITER
            : f[3].equals("bevel") ? BasicStroke.JOIN_BEVEL : BasicStroke.JOIN_ROUND;
        float miter = Float.parseFloat(f[4]);
        float phase = Float.parseFloat(f[6]);
        if (f[5].equals("-"))
            return new BasicStroke(width, cap, join, Math.max(miter, 1f));
        String[] parts = f[5].split(",");
        float[] dash = new float[parts.length];
        for (int i = 0; i < dash.length; i++)
            dash[i] = Float.parseFloat(parts[i]);
        return new BasicStroke(width, cap, join, Math.max(miter, 1f), dash, phase);
    }

    static Path2D path(String[] f, int from) {
        Path2D.Float p = new Path2D.Float(Path2D.WIND_NON_ZERO);
        for (int i = from; i < f.length; ) {
            String op = f[i++];
            float[] v = new float[6];
            int n = op.equals("M") || op.equals("L") ? 2 : op.equals("Q") ? 4 : op.equals("C") ? 6 : 0;
            for (int k = 0; k < n; k++)
                v[k] = Float.parseFloat(f[i++]);
            switch (op) {
                case "M": p.moveTo(v[0], v[1]); break;
                case "L": p.lineTo(v[0], v[1]); break;
                case "Q": p.quadTo(v[0], v[1], v[2], v[3]); break;
                case "C": p.curveTo(v[0], v[1], v[2], v[3], v[4], v[5]); break;
                case "Z": p.closePath(); break;
                default: throw new IllegalArgumentException("bad path op " + op);
            }
        }
        return p;
    }

    static Map<String, Path2D> readOutlines(String file) throws IOException {
        Map<String, Path2D> out = new LinkedHashMap<>();
        try (BufferedReader in = new BufferedReader(new FileReader(file))) {
            String line, name = null;
            List<String> ops = new ArrayList<>();
            while ((line = in.readLine()) != null) {
                if (line.startsWith("case ")) {
                    name = line.substring(5).trim();
                    ops.clear();
                } else if (line.equals("end")) {
                    out.put(name, path(ops.toArray(new String[0]), 0));
                } else {
                    for (String t : line.trim().split("\\s+"))
                        ops.add(t);
                }
            }
        }
        return out;
    }

    static BufferedImage fill(Shape s) {
        BufferedImage img = new BufferedImage(SIZE, SIZE, BufferedImage.TYPE_BYTE_GRAY);
        Graphics2D g = img.createGraphics();
        g.setRenderingHint(RenderingHints.KEY_ANTIALIASING, RenderingHints.VALUE_ANTIALIAS_OFF);
        g.setColor(Color.WHITE);
        AffineTransform t = new AffineTransform();
        t.scale(SCALE, SCALE);
        t.translate(MARGIN, MARGIN);
        g.fill(t.createTransformedShape(s));
        g.dispose();
        return img;
    }

    // {pixels covered by exactly one of the two, pixels covered by either}
    static long[] compare(Shape a, Shape b) {
        BufferedImage ia = fill(a), ib = fill(b);
        long diff = 0, union = 0;
        for (int y = 0; y < SIZE; y++)
            for (int x = 0; x < SIZE; x++) {
                boolean pa = (ia.getRaster().getSample(x, y, 0)) != 0;
                boolean pb = (ib.getRaster().getSample(x, y, 0)) != 0;
                if (pa != pb) diff++;
                if (pa || pb) union++;
            }
        return new long[] {diff, union};
    }
}
