package vj;

// A loop whose branches leave ten float and double locals in different x87 registers, joined
// again at every block edge: compiled at its first call under the default options, the
// rearrangement at the back edge must put each value where the loop head keeps it (a wrong one
// takes the wrong branch and stores into elements the loop must not touch). The last call runs
// off the array's end.
public class FloatEdges {
  static String m0(double[] a, int n, double p, float q) {
    double d0 = p, d1 = 1.5, d2 = -0.25, d3 = p * 2, d4 = 3, d5 = 0.1;
    float f0 = q, f1 = 2.5f, f2 = -1.25f, f3 = q * 3;
    for (int i = 0; i < n; i++) {
      if (d0 < d2) { a[i] = d2; f3 = f0; } else { f3 = 0.5f; }
      if (d4 == d0) { f2 = f1; } else { d3 = a[i]; }
      d3 = a[i + 2];
      d2 = d4;
      if (d1 > d5) { if (d5 == d2) { d0 = d4; } else { d5 = d0; } f0 = 1.5f; }
    }
    return d0 + " " + d1 + " " + d2 + " " + d3 + " " + d4 + " " + d5 + " " + f0 + " " + f1 + " " + f2 + " " + f3;
  }
  static String show(double[] a) { StringBuilder b = new StringBuilder(); for (double v : a) b.append(' ').append(v); return b.toString(); }
  public static void main(String[] x) {
    for (int t = 0; t < 5; t++) {
      double[] a = new double[12];
      for (int i = 0; i < 12; i++) a[i] = i * 0.75 - 2 + t;
      int n = t == 4 ? 12 : 3 + 2 * t;
      try { System.out.println(m0(a, n, 0.3 + t, 1.75f - t) + " |" + show(a)); }
      catch (ArrayIndexOutOfBoundsException e) { System.out.println("! " + e.getMessage() + " |" + show(a)); }
    }
  }
}
