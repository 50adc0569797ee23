import java.awt.Graphics2D;
import java.awt.RenderingHints;
import java.awt.geom.AffineTransform;
import java.awt.geom.Path2D;
import java.awt.image.BufferedImage;
import java.io.BufferedReader;
import java.io.File;
import java.io.FileReader;
import java.io.PrintWriter;
import java.util.ArrayList;
import java.util.List;
import javax.imageio.ImageIO;

/**
 * "dump CASES OUT" (on the JVM that loads our library): the filler's 8-bit masks of the cases.
 * "compare CASES MASKS PNGDIR" (on the host JDK): each mask against the JDK's
 * antialiased fill of the same path, pixel by pixel; both are written as PNG images side by side.
 */
public class MaskCheck {
    static class Case {
        String name;
        int tolerance;
        boolean evenOdd;
        float x, y;
        int w, h;
        String[] path;
    }

    static List<Case> read(String file) throws Exception {
        List<Case> cases = new ArrayList<>();
        try (BufferedReader in = new BufferedReader(new FileReader(file))) {
            for (String line; (line = in.readLine()) != null;) {
                line = line.trim();
                if (line.isEmpty() || line.startsWith("#")) continue;
                String[] t = line.split("\\s+");
                Case c = new Case();
                c.name = t[0];
                c.tolerance = Integer.parseInt(t[1]);
                c.evenOdd = t[2].equals("evenodd");
                c.x = Float.parseFloat(t[3]);
                c.y = Float.parseFloat(t[4]);
                c.w = Integer.parseInt(t[5]);
                c.h = Integer.parseInt(t[6]);
                c.path = java.util.Arrays.copyOfRange(t, 7, t.length);
                cases.add(c);
            }
        }
        return cases;
    }

    interface Sink {
        void op(char op, float[] v);
    }

    static void walk(String[] p, Sink sink) {
        for (int i = 0; i < p.length;) {
            char op = p[i++].charAt(0);
            int n = op == 'M' || op == 'L' ? 2 : op == 'Q' ? 4 : op == 'C' ? 6 : 0;
            float[] v = new float[n];
            for (int k = 0; k < n; k++) v[k] = Float.parseFloat(p[i++]);
            sink.op(op, v);
        }
    }

    static int[] ours(Object filler, Case c) throws Exception {
        pellam.qv.pr.PathFiller f = (pellam.qv.pr.PathFiller) filler;
        f.reset();
        f.setFillMode(c.evenOdd ? pellam.qv.pr.PathFiller.EOFILL : pellam.qv.pr.PathFiller.NZFILL);
        f.beginPath();
        walk(c.path, (op, v) -> {
            switch (op) {
                case 'M': f.beginSubpath(v[0], v[1]); break;
                case 'L': f.appendLine(v[0], v[1]); break;
                case 'Q': f.appendQuadratic(v[0], v[1], v[2], v[3]); break;
                case 'C': f.appendCubic(v[0], v[1], v[2], v[3], v[4], v[5]); break;
                default: f.closedSubpath();
            }
        });
        f.endPath();
        byte[] a = new byte[c.w * c.h];
        f.setOutputArea(c.x, c.y, c.w, c.h);
        for (int row = 0; row * 32 < c.h; row++)
            for (int col = 0; col * 32 < c.w; col++) {
                int s = f.getTileState();
                int off = row * 32 * c.w + col * 32;
                if (s == 2) {
                    f.writeAlpha8(a, 1, c.w, off);
                    continue;
                }
                for (int r = row * 32; r < Math.min(c.h, row * 32 + 32); r++)
                    for (int q = col * 32; q < Math.min(c.w, col * 32 + 32); q++)
                        a[r * c.w + q] = (byte) (s == 1 ? 255 : 0);
                f.nextTile();
            }
        int[] m = new int[a.length];
        for (int i = 0; i < a.length; i++) m[i] = a[i] & 0xFF;
        return m;
    }

    static int[] jdk(Case c) {
        Path2D.Float p = new Path2D.Float(c.evenOdd ? Path2D.WIND_EVEN_ODD : Path2D.WIND_NON_ZERO);
        walk(c.path, (op, v) -> {
            switch (op) {
                case 'M': p.moveTo(v[0], v[1]); break;
                case 'L': p.lineTo(v[0], v[1]); break;
                case 'Q': p.quadTo(v[0], v[1], v[2], v[3]); break;
                case 'C': p.curveTo(v[0], v[1], v[2], v[3], v[4], v[5]); break;
                default: p.closePath();
            }
        });
        BufferedImage img = new BufferedImage(c.w, c.h, BufferedImage.TYPE_BYTE_GRAY);
        Graphics2D g = img.createGraphics();
        g.setRenderingHint(RenderingHints.KEY_ANTIALIASING, RenderingHints.VALUE_ANTIALIAS_ON);
        g.setRenderingHint(RenderingHints.KEY_STROKE_CONTROL, RenderingHints.VALUE_STROKE_PURE);
        g.setColor(java.awt.Color.WHITE);
        g.transform(AffineTransform.getTranslateInstance(-c.x, -c.y));
        g.fill(p);
        g.dispose();
        int[] m = new int[c.w * c.h];
        img.getRaster().getPixels(0, 0, c.w, c.h, m);
        return m;
    }

    public static void main(String[] args) throws Exception {
        List<Case> cases = read(args[1]);
        if (args[0].equals("dump")) {
            Object f = new pellam.qv.pr.PathFiller();
            try (PrintWriter out = new PrintWriter(args[2])) {
                for (Case c : cases) {
                    StringBuilder sb = new StringBuilder(c.name);
                    for (int v : ours(f, c)) sb.append(' ').append(v);
                    out.println(sb);
                }
            }
            return;
        }
        List<String> masks = java.nio.file.Files.readAllLines(new File(args[2]).toPath());
        File dir = new File(args[3]);
        dir.mkdirs();
        boolean ok = masks.size() == cases.size();
        for (int n = 0; n < cases.size() && n < masks.size(); n++) {
            Case c = cases.get(n);
            String[] t = masks.get(n).split(" ");
            int[] jdk = jdk(c);
            BufferedImage both = new BufferedImage(2 * c.w + 4, c.h, BufferedImage.TYPE_BYTE_GRAY);
            int worst = 0;
            long sum = 0, want = 0;
            for (int i = 0; i < jdk.length; i++) {
                int v = Integer.parseInt(t[i + 1]);
                worst = Math.max(worst, Math.abs(v - jdk[i]));
                sum += v;
                want += jdk[i];
                both.getRaster().setSample(i % c.w, i / c.w, 0, v);
                both.getRaster().setSample(c.w + 4 + i % c.w, i / c.w, 0, jdk[i]);
            }
            ImageIO.write(both, "png", new File(dir, c.name + ".png"));
            boolean good = t[0].equals(c.name) && worst <= c.tolerance && Math.abs(sum - want) <= 0.01 * want + 255;
            ok &= good;
            System.out.println(c.name + " largest difference " + worst + " coverage " + sum / 255 + " vs " + want / 255
                + (good ? "" : " FAILED"));
        }
        System.out.println(ok ? "masks match" : "masks differ");
    }
}
