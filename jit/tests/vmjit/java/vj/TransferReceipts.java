package vj;

// Loops of methods called once, entered from the interpreter after their backward jumps, whose
// first argument words are never read (the receiver of a method that does not use it, a long
// argument left unread) while later arguments are read in the loop. Arguments that arrive in
// registers go into locals of their own; at the transfer each must be taken from its own
// argument word, not from the word of a receipt that was dropped.
public class TransferReceipts {
    final int unused = 12345;

    // The receiver is never read: only the two strings.
    int compareIgnoringCase(String s1, String s2) {
        int n1 = s1.length(), n2 = s2.length();
        int min = Math.min(n1, n2);
        int acc = 0;
        for (int i = 0; i < min; i++) {
            char c1 = Character.toUpperCase(s1.charAt(i));
            char c2 = Character.toUpperCase(s2.charAt(i));
            acc = acc * 31 + (c1 - c2) + c1;
        }
        return acc + n1 - n2;
    }

    // A long argument never read, an array and an int read in the loop.
    static long skipLong(long unused, int[] a, int k) {
        long s = 0;
        for (int i = 0; i < a.length; i++)
            s = s * 7 + a[i] * k;
        return s;
    }

    // The receiver and an int never read; an array read in the loop.
    int skipTwo(int unusedInt, char[] cs) {
        int h = 0;
        for (int i = 0; i < cs.length; i++)
            h = 31 * h + cs[i];
        return h;
    }

    // The receiver read, the first int argument never read, the second read.
    int skipMiddle(int unusedInt, int step) {
        int s = unused;
        for (int i = 0; i < 3000; i++)
            s += (i ^ step) & 0xff;
        return s;
    }

    static String letters(char base, int stride) {
        StringBuilder b = new StringBuilder();
        for (int i = 0; i < 2000; i++)
            b.append((char) (base + (i * stride) % 26));
        return b.toString();
    }

    static int[] numbers() {
        int[] xs = new int[3000];
        for (int i = 0; i < xs.length; i++)
            xs[i] = i * 17 % 1001;
        return xs;
    }

    // No loop here: main stays interpreted and calls each method once; a fault in one case is
    // printed and the next case runs.
    public static void main(String[] args) {
        String a = letters('a', 1), b = letters('A', 7);
        int[] xs = numbers();
        TransferReceipts t = new TransferReceipts();
        for (int k = 0; k < 4; k++) {
            try {
                switch (k) {
                case 0: System.out.println("compare " + t.compareIgnoringCase(a, b)); break;
                case 1: System.out.println("skipLong " + skipLong(0x123456789L, xs, 3)); break;
                case 2: System.out.println("skipTwo " + t.skipTwo(-1, a.toCharArray())); break;
                default: System.out.println("skipMiddle " + t.skipMiddle(99, 0x5a)); break;
                }
            } catch (RuntimeException e) {
                System.out.println("case " + k + " threw " + e.getClass().getName());
            }
        }
    }
}
