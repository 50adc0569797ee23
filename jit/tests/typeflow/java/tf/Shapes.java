package tf;

// Methods whose bytecode the front end turns into the IR that type flow and the check
// eliminations work on. Each case of a table stores the value under test into `r`, the first
// local after the parameters, in a loop, or accesses fields and arrays in a known order.
public class Shapes {
    static final class Box {
        int v;
        Box next;

        int take(Box other) {
            return other == null ? 0 : 1;
        }
    }

    int f;

    // ---- ranges ----
    static int constInLoop(int n) {
        int seven = 7;
        int s = 0;
        for (int k = 0; k < n; k++)
            s += seven * k;
        return s;
    }

    static int decided(int n) {
        int s = 0;
        for (int k = 0; k < n; k++) {
            int x = k & 5;
            if (x < 10)
                s++;
            s += x;
        }
        return s;
    }

    static int byteInRange(int n) {
        int r = 0;
        for (int k = 0; k < n; k++)
            r = (byte) (k & 100);
        return r;
    }

    static int byteOutOfRange(int n) {
        int r = 0;
        for (int k = 0; k < n; k++)
            r = (byte) (k & 200);
        return r;
    }

    // the converted value reaches the next block through the local s
    static int byteOfLocal(int n) {
        int r = 0;
        int s = 0;
        for (int k = 0; k < n; k++) {
            int x = k & 200;
            s = (byte) x;
            if (k == 3)
                n++;
            r = s;
        }
        return r;
    }

    static int shiftRight(int n) {
        int r = 0;
        for (int k = 0; k < n; k++) {
            int x = k % 21;
            r = x >> 3;
        }
        return r;
    }

    static int remainder(int x, int n) {
        int r = 0;
        for (int k = 0; k < n; k++)
            r = x % 8;
        return r;
    }

    static int andFF(int x, int n) {
        int r = 0;
        for (int k = 0; k < n; k++)
            r = x & 0xFF;
        return r;
    }

    static int andMinus16(int x, int n) {
        int r = 0;
        for (int k = 0; k < n; k++)
            r = x & -16;
        return r;
    }

    static int negateAny(int x, int n) {
        int r = 0;
        for (int k = 0; k < n; k++)
            r = -x;
        return r;
    }

    static int negateSmall(int n) {
        int r = 0;
        for (int k = 0; k < n; k++)
            r = -(k & 10);
        return r;
    }

    static int stepOne(int n) {
        int r = 0;
        for (int i = 0; i < n; i++)
            r = i;
        return r;
    }

    static int stepMillion(int n) {
        int r = 0;
        for (int i = 0; i < n; i += 1000000)
            r = i;
        return r;
    }

    static int stepDown(int n) {
        int r = 0;
        for (int i = 100; i > n; i--)
            r = i;
        return r;
    }

    static int plusTenAny(int x, int n) {
        int r = 0;
        for (int k = 0; k < n; k++) {
            if (x + 10 < 20)
                r = x;
        }
        return r;
    }

    static int plusTenSmall(int n) {
        int r = 0;
        for (int k = 0; k < n; k++) {
            int x = k & 100;
            if (x + 10 < 20)
                r = x;
        }
        return r;
    }

    static int lessThanLocal(int n) {
        int r = 0;
        for (int k = 0; k < n; k++) {
            int x = k & 100;
            int y = 10 + (k & 10);
            if (x < y)
                r = x;
        }
        return r;
    }

    // x is 5 when the access throws: the handler and what follows it see 5 as well as 7
    static int handlerSees(int[] a, int n) {
        int r = 0;
        int x = 0;
        for (int k = 0; k < n; k++) {
            try {
                x = 5;
                r += a[k];
                x = 7;
            } catch (RuntimeException e) {
                r += 1;
            }
            if (x == 5)
                r = x;
        }
        return r;
    }

    static int switchCase(int x, int n) {
        int r = 0;
        for (int k = 0; k < n; k++) {
            switch (x) {
            default:
                r = 3;
                break;
            case 9:
                r = 2;
                break;
            case 5:
                r = x;
            }
        }
        return r;
    }

    static int copyLocal(int n) {
        int r = 0;
        for (int k = 0; k < n; k++) {
            int x = k & 31;
            r = x;
            x = k;
        }
        return r;
    }

    static int charArg(char c, int n) {
        int r = 0;
        for (int k = 0; k < n; k++)
            r = c;
        return r;
    }

    static int byteElement(byte[] b, int n) {
        int r = 0;
        for (int k = 0; k < n; k++) {
            if (b[k] < 128)
                r++;
        }
        return r;
    }

    // ---- null checks (the field loads in code order) ----
    int thisTwice() {
        return f + f;
    }

    static int sameBlock(Box b) {
        return b.v + b.v;
    }

    static int bothPaths(Box b, int k) {
        int s;
        if (k > 0)
            s = b.v;
        else
            s = b.v + 1;
        return s + b.v;
    }

    static int onePath(Box b, int k) {
        int s = 0;
        if (k > 0)
            s = b.v;
        else
            s = k + 1;
        return s + b.v;
    }

    static int fresh(int k) {
        Box b = new Box();
        b.v = k;
        if (k > 0)
            k++;
        return b.v + k;
    }

    static int copied(Box b, int k) {
        int s = b.v;
        Box c = b;
        if (k > 0)
            s++;
        return s + c.v;
    }

    static int nullTestAfterUse(Box b, int k) {
        int s = b.v;
        if (k > 0)
            s++;
        if (b == null)
            return -1;
        return s;
    }

    // b is set to null while its old value is the receiver on the stack
    static int receiverReassigned(Box b, int k) {
        int r = k;
        r += b.take(b = null);
        if (k > 0)
            r++;
        return r + b.v;
    }

    // ---- bound checks (the array accesses in code order) ----
    static int twice(int[] a, int i, int k) {
        int s = a[i] + a[i];
        if (k > 0)
            s++;
        return s;
    }

    static int plusOneThenPlain(int[] a, int i, int k) {
        int s = a[i + 1] + a[i];
        if (k > 0)
            s++;
        return s;
    }

    static int between(int[] a, int i, int k) {
        int s = a[i] + a[i + 2] + a[i + 1];
        if (k > 0)
            s++;
        return s;
    }

    static int incremented(int[] a, int i, int k) {
        int s = a[i];
        i++;
        s += a[i - 1];
        if (k > 0)
            s++;
        return s;
    }

    static int restored(int[] a, int i, int j) {
        int s = a[i];
        i = j;
        s += a[i];
        if (j > 0)
            s++;
        return s;
    }

    static int newTen(int k) {
        int[] a = new int[10];
        a[9] = k;
        a[10] = k;
        if (k > 0)
            k++;
        return a[0] + k;
    }

    static int afterAny(int[] a, int x, int k) {
        int s = a[x];
        if (k > 0)
            s++;
        return s + a[0];
    }

    static int joined(int[] a, int i, int k) {
        int s;
        if (k > 0)
            s = a[i];
        else
            s = a[i] * 2;
        return s + a[i];
    }

    static int oneBranch(int[] a, int i, int k) {
        int s = 0;
        if (k > 0)
            s = a[i];
        else
            s = k;
        return s + a[i];
    }

    static int incrementAcross(int[] a, int j, boolean p, boolean q) {
        int s = a[j];
        if (p)
            s += 1;
        j++;
        s += a[j];
        if (q)
            s += 2;
        return s;
    }

    static int tenLoop(int k) {
        int[] a = new int[10];
        a[k & 7] = k;
        int s = 0;
        for (int i = 0; i < 10; i++)
            s += a[i];
        return s;
    }

    // the compile request fixes the length of a at 5
    static int fixedLength(int[] a, int k) {
        int s = a.length;
        s += a[4];
        if (k > 0)
            s++;
        return s + a[k];
    }

    // ---- 64 and 65 locals: the same accesses ----
    static int locals64(Box b, int[] a, int k) {
        int x0 = k + 0;
        int x1 = k + 1;
        int x2 = k + 2;
        int x3 = k + 3;
        int x4 = k + 4;
        int x5 = k + 5;
        int x6 = k + 6;
        int x7 = k + 7;
        int x8 = k + 8;
        int x9 = k + 9;
        int x10 = k + 10;
        int x11 = k + 11;
        int x12 = k + 12;
        int x13 = k + 13;
        int x14 = k + 14;
        int x15 = k + 15;
        int x16 = k + 16;
        int x17 = k + 17;
        int x18 = k + 18;
        int x19 = k + 19;
        int x20 = k + 20;
        int x21 = k + 21;
        int x22 = k + 22;
        int x23 = k + 23;
        int x24 = k + 24;
        int x25 = k + 25;
        int x26 = k + 26;
        int x27 = k + 27;
        int x28 = k + 28;
        int x29 = k + 29;
        int x30 = k + 30;
        int x31 = k + 31;
        int x32 = k + 32;
        int x33 = k + 33;
        int x34 = k + 34;
        int x35 = k + 35;
        int x36 = k + 36;
        int x37 = k + 37;
        int x38 = k + 38;
        int x39 = k + 39;
        int x40 = k + 40;
        int x41 = k + 41;
        int x42 = k + 42;
        int x43 = k + 43;
        int x44 = k + 44;
        int x45 = k + 45;
        int x46 = k + 46;
        int x47 = k + 47;
        int x48 = k + 48;
        int x49 = k + 49;
        int x50 = k + 50;
        int x51 = k + 51;
        int x52 = k + 52;
        int x53 = k + 53;
        int x54 = k + 54;
        int x55 = k + 55;
        int x56 = k + 56;
        int x57 = k + 57;
        int x58 = k + 58;
        int s = b.v;
        if (k > 3)
            s += b.v + a[k];
        s += b.v + a[k];
        Box c = b;
        if (k > 5)
            s += c.v;
        s += a[k] + a[0];
        return s + x0 + x1 + x2 + x3 + x4 + x5 + x6 + x7 + x8 + x9 + x10 + x11 + x12 + x13 + x14 + x15 + x16 + x17 + x18 + x19 + x20 + x21 + x22 + x23 + x24 + x25 + x26 + x27 + x28 + x29 + x30 + x31 + x32 + x33 + x34 + x35 + x36 + x37 + x38 + x39 + x40 + x41 + x42 + x43 + x44 + x45 + x46 + x47 + x48 + x49 + x50 + x51 + x52 + x53 + x54 + x55 + x56 + x57 + x58;
    }

    static int locals65(Box b, int[] a, int k) {
        int x0 = k + 0;
        int x1 = k + 1;
        int x2 = k + 2;
        int x3 = k + 3;
        int x4 = k + 4;
        int x5 = k + 5;
        int x6 = k + 6;
        int x7 = k + 7;
        int x8 = k + 8;
        int x9 = k + 9;
        int x10 = k + 10;
        int x11 = k + 11;
        int x12 = k + 12;
        int x13 = k + 13;
        int x14 = k + 14;
        int x15 = k + 15;
        int x16 = k + 16;
        int x17 = k + 17;
        int x18 = k + 18;
        int x19 = k + 19;
        int x20 = k + 20;
        int x21 = k + 21;
        int x22 = k + 22;
        int x23 = k + 23;
        int x24 = k + 24;
        int x25 = k + 25;
        int x26 = k + 26;
        int x27 = k + 27;
        int x28 = k + 28;
        int x29 = k + 29;
        int x30 = k + 30;
        int x31 = k + 31;
        int x32 = k + 32;
        int x33 = k + 33;
        int x34 = k + 34;
        int x35 = k + 35;
        int x36 = k + 36;
        int x37 = k + 37;
        int x38 = k + 38;
        int x39 = k + 39;
        int x40 = k + 40;
        int x41 = k + 41;
        int x42 = k + 42;
        int x43 = k + 43;
        int x44 = k + 44;
        int x45 = k + 45;
        int x46 = k + 46;
        int x47 = k + 47;
        int x48 = k + 48;
        int x49 = k + 49;
        int x50 = k + 50;
        int x51 = k + 51;
        int x52 = k + 52;
        int x53 = k + 53;
        int x54 = k + 54;
        int x55 = k + 55;
        int x56 = k + 56;
        int x57 = k + 57;
        int x58 = k + 58;
        int x59 = k + 59;
        int s = b.v;
        if (k > 3)
            s += b.v + a[k];
        s += b.v + a[k];
        Box c = b;
        if (k > 5)
            s += c.v;
        s += a[k] + a[0];
        return s + x0 + x1 + x2 + x3 + x4 + x5 + x6 + x7 + x8 + x9 + x10 + x11 + x12 + x13 + x14 + x15 + x16 + x17 + x18 + x19 + x20 + x21 + x22 + x23 + x24 + x25 + x26 + x27 + x28 + x29 + x30 + x31 + x32 + x33 + x34 + x35 + x36 + x37 + x38 + x39 + x40 + x41 + x42 + x43 + x44 + x45 + x46 + x47 + x48 + x49 + x50 + x51 + x52 + x53 + x54 + x55 + x56 + x57 + x58 + x59;
    }

    // ---- 64 and 65 array locals: array initializers, then one access to each ----
    static int arrays64(int k) {
        int[] a0 = {k, 0};
        int[] a1 = {k, 1};
        int[] a2 = {k, 2};
        int[] a3 = {k, 3};
        int[] a4 = {k, 4};
        int[] a5 = {k, 5};
        int[] a6 = {k, 6};
        int[] a7 = {k, 7};
        int[] a8 = {k, 8};
        int[] a9 = {k, 9};
        int[] a10 = {k, 10};
        int[] a11 = {k, 11};
        int[] a12 = {k, 12};
        int[] a13 = {k, 13};
        int[] a14 = {k, 14};
        int[] a15 = {k, 15};
        int[] a16 = {k, 16};
        int[] a17 = {k, 17};
        int[] a18 = {k, 18};
        int[] a19 = {k, 19};
        int[] a20 = {k, 20};
        int[] a21 = {k, 21};
        int[] a22 = {k, 22};
        int[] a23 = {k, 23};
        int[] a24 = {k, 24};
        int[] a25 = {k, 25};
        int[] a26 = {k, 26};
        int[] a27 = {k, 27};
        int[] a28 = {k, 28};
        int[] a29 = {k, 29};
        int[] a30 = {k, 30};
        int[] a31 = {k, 31};
        int[] a32 = {k, 32};
        int[] a33 = {k, 33};
        int[] a34 = {k, 34};
        int[] a35 = {k, 35};
        int[] a36 = {k, 36};
        int[] a37 = {k, 37};
        int[] a38 = {k, 38};
        int[] a39 = {k, 39};
        int[] a40 = {k, 40};
        int[] a41 = {k, 41};
        int[] a42 = {k, 42};
        int[] a43 = {k, 43};
        int[] a44 = {k, 44};
        int[] a45 = {k, 45};
        int[] a46 = {k, 46};
        int[] a47 = {k, 47};
        int[] a48 = {k, 48};
        int[] a49 = {k, 49};
        int[] a50 = {k, 50};
        int[] a51 = {k, 51};
        int[] a52 = {k, 52};
        int[] a53 = {k, 53};
        int[] a54 = {k, 54};
        int[] a55 = {k, 55};
        int[] a56 = {k, 56};
        int[] a57 = {k, 57};
        int[] a58 = {k, 58};
        int[] a59 = {k, 59};
        int[] a60 = {k, 60};
        int[] a61 = {k, 61};
        int[] a62 = {k, 62};
        int[] a63 = {k, 63};
        if (k > 3)
            k++;
        return k + a0[1] + a1[1] + a2[1] + a3[1] + a4[1] + a5[1] + a6[1] + a7[1] + a8[1] + a9[1] + a10[1] + a11[1] + a12[1] + a13[1] + a14[1] + a15[1] + a16[1] + a17[1] + a18[1] + a19[1] + a20[1] + a21[1] + a22[1] + a23[1] + a24[1] + a25[1] + a26[1] + a27[1] + a28[1] + a29[1] + a30[1] + a31[1] + a32[1] + a33[1] + a34[1] + a35[1] + a36[1] + a37[1] + a38[1] + a39[1] + a40[1] + a41[1] + a42[1] + a43[1] + a44[1] + a45[1] + a46[1] + a47[1] + a48[1] + a49[1] + a50[1] + a51[1] + a52[1] + a53[1] + a54[1] + a55[1] + a56[1] + a57[1] + a58[1] + a59[1] + a60[1] + a61[1] + a62[1] + a63[1];
    }

    static int arrays65(int k) {
        int[] a0 = {k, 0};
        int[] a1 = {k, 1};
        int[] a2 = {k, 2};
        int[] a3 = {k, 3};
        int[] a4 = {k, 4};
        int[] a5 = {k, 5};
        int[] a6 = {k, 6};
        int[] a7 = {k, 7};
        int[] a8 = {k, 8};
        int[] a9 = {k, 9};
        int[] a10 = {k, 10};
        int[] a11 = {k, 11};
        int[] a12 = {k, 12};
        int[] a13 = {k, 13};
        int[] a14 = {k, 14};
        int[] a15 = {k, 15};
        int[] a16 = {k, 16};
        int[] a17 = {k, 17};
        int[] a18 = {k, 18};
        int[] a19 = {k, 19};
        int[] a20 = {k, 20};
        int[] a21 = {k, 21};
        int[] a22 = {k, 22};
        int[] a23 = {k, 23};
        int[] a24 = {k, 24};
        int[] a25 = {k, 25};
        int[] a26 = {k, 26};
        int[] a27 = {k, 27};
        int[] a28 = {k, 28};
        int[] a29 = {k, 29};
        int[] a30 = {k, 30};
        int[] a31 = {k, 31};
        int[] a32 = {k, 32};
        int[] a33 = {k, 33};
        int[] a34 = {k, 34};
        int[] a35 = {k, 35};
        int[] a36 = {k, 36};
        int[] a37 = {k, 37};
        int[] a38 = {k, 38};
        int[] a39 = {k, 39};
        int[] a40 = {k, 40};
        int[] a41 = {k, 41};
        int[] a42 = {k, 42};
        int[] a43 = {k, 43};
        int[] a44 = {k, 44};
        int[] a45 = {k, 45};
        int[] a46 = {k, 46};
        int[] a47 = {k, 47};
        int[] a48 = {k, 48};
        int[] a49 = {k, 49};
        int[] a50 = {k, 50};
        int[] a51 = {k, 51};
        int[] a52 = {k, 52};
        int[] a53 = {k, 53};
        int[] a54 = {k, 54};
        int[] a55 = {k, 55};
        int[] a56 = {k, 56};
        int[] a57 = {k, 57};
        int[] a58 = {k, 58};
        int[] a59 = {k, 59};
        int[] a60 = {k, 60};
        int[] a61 = {k, 61};
        int[] a62 = {k, 62};
        int[] a63 = {k, 63};
        int[] a64 = {k, 64};
        if (k > 3)
            k++;
        return k + a0[1] + a1[1] + a2[1] + a3[1] + a4[1] + a5[1] + a6[1] + a7[1] + a8[1] + a9[1] + a10[1] + a11[1] + a12[1] + a13[1] + a14[1] + a15[1] + a16[1] + a17[1] + a18[1] + a19[1] + a20[1] + a21[1] + a22[1] + a23[1] + a24[1] + a25[1] + a26[1] + a27[1] + a28[1] + a29[1] + a30[1] + a31[1] + a32[1] + a33[1] + a34[1] + a35[1] + a36[1] + a37[1] + a38[1] + a39[1] + a40[1] + a41[1] + a42[1] + a43[1] + a44[1] + a45[1] + a46[1] + a47[1] + a48[1] + a49[1] + a50[1] + a51[1] + a52[1] + a53[1] + a54[1] + a55[1] + a56[1] + a57[1] + a58[1] + a59[1] + a60[1] + a61[1] + a62[1] + a63[1] + a64[1];
    }
}
