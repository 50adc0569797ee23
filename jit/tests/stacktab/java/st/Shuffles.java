package st;

// Straight-line methods whose javac bytecode uses the stack shuffles, and a main that runs them
// with the assembled ones.
public class Shuffles {
    static int postInc(int[] a, int i) {
        return a[i]++;
    }

    static long storeLong(long[] a, int i, long v) {
        return a[i] = v;
    }

    static double chain(double[] a, double x) {
        return a[0] = a[1] = x;
    }

    static float addInPlace(float[] a, float x) {
        return a[0] += x;
    }

    public static void main(String[] args) {
        Object o = new Object();
        StringBuilder sb = new StringBuilder();
        sb.append(postInc(new int[] {5}, 0)).append(' ');
        sb.append(storeLong(new long[1], 0, 7L)).append(' ');
        sb.append(chain(new double[2], 1.5)).append(' ');
        sb.append(addInPlace(new float[] {1f}, 2f)).append(' ');
        sb.append(StAsm.dupX1FloatOverInt(3, 1.5f)).append(' ');
        sb.append(StAsm.dupX2RefOverLong(o, 9L)).append(' ');
        sb.append(StAsm.dup2X2LongOverDouble(2.5, 0, 4L)).append(' ');
        sb.append(StAsm.dup2X2Ints(1, 2, 3, 4)).append(' ');
        sb.append(StAsm.dup2X2LongOverInts(1, 2, 10L)).append(' ');
        sb.append(StAsm.dup2X2PairOverLong(100L, 0.5f, 2)).append(' ');
        sb.append(StAsm.dup2RefFloat(o, 1.25f)).append(' ');
        sb.append(StAsm.pop2Double(3.0));
        System.out.println(sb);
    }
}
