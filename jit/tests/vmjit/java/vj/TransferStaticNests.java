package vj;

// Statics, array elements and instance fields updated in loop nests of methods whose first
// calls go on in compiled code from a running loop (a transfer entry at their first loop), then
// run compiled from their start. An inner loop's stores may reach memory only where the nest
// ends, but a load that the compiled code keeps (from the loop in front of the nest, or from the
// transfer entry, nothing of the field's value is at hand) must see every store before it. Each
// class holds its own statics: a method of the shape of a generated program (its first loop
// shifts by a long static, the nest updates an int static and a long one with a narrowing cast
// into a byte), the same with one of its statements or loops left out, and nests updating
// elements, instance fields, narrow statics and a static shifted by itself.
public class TransferStaticNests {
    static class Fuzzed {
        static long instanceCount = -1291395999L;
        static int iFld = -6295;
        static int[] iArrFld = new int[40];
        static long sum;

        static int run() {
            byte by = 114;
            int i4 = 22, i5 = 70, i7 = 28488, i9 = -230, i11 = -62825;
            iFld -= (int) instanceCount;
            instanceCount <<= by;
            for (i4 = 1; i4 < 34; i4++) {
                i5 <<= (int) instanceCount;
                iArrFld[i4 + 1] >>= i4;
                i5 += (i4 * i4);
                iFld >>= iFld;
            }
            for (i7 = 1; i7 < 30; ++i7) {
                for (i9 = 1; i9 < 4; i9++)
                    iFld -= -139;
                for (i11 = 1; i11 < 4; ++i11) {
                    instanceCount += i11;
                    by -= (byte) instanceCount;
                }
            }
            long r = by + i4 + i5 + i7 + i9 + i11;
            sum += r;
            return (int) r;
        }

        static String state() { return sum + " " + instanceCount + " " + iFld; }
    }

    // Without the long static's shift in front of the loops.
    static class NoShift {
        static long instanceCount = -1291395999L;
        static int iFld = -6295;
        static int[] iArrFld = new int[40];
        static long sum;

        static int run() {
            byte by = 114;
            int i4 = 22, i5 = 70, i7 = 28488, i9 = -230, i11 = -62825;
            iFld -= (int) instanceCount;
            for (i4 = 1; i4 < 34; i4++) {
                i5 <<= (int) instanceCount;
                iArrFld[i4 + 1] >>= i4;
                i5 += (i4 * i4);
                iFld >>= iFld;
            }
            for (i7 = 1; i7 < 30; ++i7) {
                for (i9 = 1; i9 < 4; i9++)
                    iFld -= -139;
                for (i11 = 1; i11 < 4; ++i11) {
                    instanceCount += i11;
                    by -= (byte) instanceCount;
                }
            }
            long r = by + i4 + i5 + i7 + i9 + i11;
            sum += r;
            return (int) r;
        }

        static String state() { return sum + " " + instanceCount + " " + iFld; }
    }

    // Without the element update of the first loop (nothing there may fail).
    static class NoElement {
        static long instanceCount = -1291395999L;
        static int iFld = -6295;
        static long sum;

        static int run() {
            byte by = 114;
            int i4 = 22, i5 = 70, i7 = 28488, i9 = -230, i11 = -62825;
            iFld -= (int) instanceCount;
            instanceCount <<= by;
            for (i4 = 1; i4 < 34; i4++) {
                i5 <<= (int) instanceCount;
                i5 += (i4 * i4);
                iFld >>= iFld;
            }
            for (i7 = 1; i7 < 30; ++i7) {
                for (i9 = 1; i9 < 4; i9++)
                    iFld -= -139;
                for (i11 = 1; i11 < 4; ++i11) {
                    instanceCount += i11;
                    by -= (byte) instanceCount;
                }
            }
            long r = by + i4 + i5 + i7 + i9 + i11;
            sum += r;
            return (int) r;
        }

        static String state() { return sum + " " + instanceCount + " " + iFld; }
    }

    // The second inner loop updating the long static only, and no int static in front.
    static class LongOnly {
        static long instanceCount = -1291395999L;
        static int iFld = -6295;
        static int[] iArrFld = new int[40];
        static long sum;

        static int run() {
            byte by = 114;
            int i4 = 22, i5 = 70, i7 = 28488, i9 = -230, i11 = -62825;
            instanceCount <<= by;
            for (i4 = 1; i4 < 34; i4++) {
                iArrFld[i4 + 1] >>= i4;
                i5 += (i4 * i4);
                iFld >>= iFld;
            }
            for (i7 = 1; i7 < 30; ++i7) {
                for (i9 = 1; i9 < 4; i9++)
                    iFld -= -139;
                for (i11 = 1; i11 < 4; ++i11)
                    instanceCount += i11;
            }
            long r = by + i4 + i5 + i7 + i9 + i11;
            sum += r;
            return (int) r;
        }

        static String state() { return sum + " " + instanceCount + " " + iFld; }
    }

    // Elements of a static array, one read and written in the inner loop, another after it.
    static class Elements {
        static int[] a = new int[8];

        static int run() {
            int i = 1, j = 2, k = 3;
            for (i = 0; i < 15; i++)
                a[7] += i;
            for (j = 0; j < 8; j++) {
                for (k = 0; k < 3; k++) {
                    a[5] -= 17;
                    a[5] >>= 1;
                }
                a[6] += a[5];
            }
            return a[5] + a[6] + i + j + k;
        }

        static String state() { return a[5] + " " + a[6] + " " + a[7]; }
    }

    // Narrow statics: a byte and a short updated through narrowing casts.
    static class Narrow {
        static byte bf = 3;
        static short sf = 7;
        static char cf = 9;

        static int run() {
            byte by = 114;
            int i = 1, j = 2, k = 3;
            for (i = 0; i < 15; i++)
                sf += (short) (i * 1000);
            for (j = 0; j < 8; j++) {
                for (k = 0; k < 3; k++) {
                    bf += (byte) (k * 77);
                    by -= (byte) bf;
                    cf -= (char) (bf << 9);
                }
                sf >>= 1;
            }
            return by + i + j + k;
        }

        static String state() { return bf + " " + sf + " " + (int) cf; }
    }

    // An int static shifted left by itself and by a long static's low bits in the nest.
    static class Shifts {
        static int fi = -6295;
        static long lf = 0x7F00FF00FF00FF0FL;

        static int run() {
            int i = 0, j = 0, k = 0;
            for (i = 1; i < 20; i++)
                fi ^= i << i;
            for (j = 0; j < 9; j++) {
                for (k = 0; k < 3; k++) {
                    fi <<= (int) lf;
                    fi += k * 7919;
                }
                lf >>>= fi & 7;
                lf += j;
            }
            return fi + i + j + k;
        }

        static String state() { return fi + " " + lf; }
    }

    // Instance fields of the receiver.
    static class Fields {
        int inst = 11;
        long linst = 5;

        int run() {
            int a = 0, b = 0, c = 0;
            for (a = 0; a < 15; a++)
                inst += a;
            for (b = 0; b < 8; b++) {
                for (c = 0; c < 3; c++) {
                    inst -= 17;
                    linst >>>= 1;
                    linst += inst;
                }
            }
            return inst + (int) linst + a + b + c;
        }

        String state() { return inst + " " + linst; }
    }

    public static void main(String[] args) {
        Fields f = new Fields();
        for (int k = 0; k < 6; k++) {
            System.out.println(k + " fuzzed " + Fuzzed.run() + " " + Fuzzed.state());
            System.out.println(k + " noshift " + NoShift.run() + " " + NoShift.state());
            System.out.println(k + " noelement " + NoElement.run() + " " + NoElement.state());
            System.out.println(k + " longonly " + LongOnly.run() + " " + LongOnly.state());
            System.out.println(k + " elements " + Elements.run() + " " + Elements.state());
            System.out.println(k + " narrow " + Narrow.run() + " " + Narrow.state());
            System.out.println(k + " shifts " + Shifts.run() + " " + Shifts.state());
            System.out.println(k + " fields " + f.run() + " " + f.state());
        }
    }
}
