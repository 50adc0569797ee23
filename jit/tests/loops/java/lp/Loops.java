package lp;

import java.util.ArrayList;
import java.util.Iterator;
import java.util.List;

// Loops of every shape the loop construction rewrites, each run 0, 1 and 5 times and more, in
// methods compiled at their third call: while and do-while loops, nests, loops whose test loads
// an array element that lies out of bounds only at the last test, labeled break and continue to
// outer loops, loops inside try/finally and synchronized blocks, tests on longs, doubles,
// references and calls, and several exits to one place. Every result is printed.
public class Loops {
    static final class Node {
        final int v;
        final Node next;
        Node(int v, Node next) { this.v = v; this.next = next; }
    }

    static int whileLess(int n) {
        int i = 0, s = 0;
        while (i < n) {
            s += i * 3 + 1;
            i++;
        }
        return s;
    }

    static int doWhile(int n) {
        int i = 0, s = 0;
        do {
            s = s * 2 + i;
            i++;
        } while (i < n);
        return s;
    }

    static int nested(int n, int m) {
        int s = 0;
        for (int i = 0; i < n; i++)
            for (int j = 0; j < m; j++)
                s += i * 7 + j;
        return s;
    }

    static int triple(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            int k = 0;
            while (k < i) {
                for (int j = n; j > k; j--)
                    s ^= (i << 4) + j + k;
                k++;
            }
            s += i;
        }
        return s;
    }

    // The last test reads a[a.length]: the exception comes from the test.
    static int sumUntilNegative(int[] a) {
        int i = 0, s = 0;
        while (a[i] >= 0) {
            s += a[i];
            i++;
        }
        return s;
    }

    // The first test guards the second, which loads: only the first is copied to the bottom.
    static int findOrEnd(int[] a, int n, int k) {
        int i = 0;
        while (i < n && a[i] != k)
            i++;
        return i;
    }

    static int labeled(int n) {
        int c = 0;
        outer:
        for (int i = 0; i < n; i++) {
            for (int j = 0; j < n; j++) {
                if (j == i)
                    continue outer;
                if (i + j > n + 1)
                    break outer;
                c += i * 10 + j;
            }
            c++;
        }
        return c;
    }

    static int labeledWhile(int n) {
        int i = 0, c = 0;
        scan:
        while (i < n) {
            int j = 0;
            while (j < i) {
                if ((i ^ j) == 3) {
                    i += 2;
                    continue scan;
                }
                if (i * j > 40)
                    break scan;
                c += j;
                j++;
            }
            i++;
        }
        return c * 100 + i;
    }

    static int tryFinally(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            try {
                s += i;
                if (i == 3)
                    continue;
                if (i == 7)
                    break;
                s *= 2;
            } finally {
                s -= 1;
            }
        }
        return s;
    }

    static int loopInTry(int[] a) {
        int s = 0;
        try {
            for (int i = 0; i <= a.length; i++)
                s += 100 / a[i];
        } catch (ArithmeticException e) {
            s += 1000;
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 2000;
        } finally {
            s += 5;
        }
        return s;
    }

    static int tryInLoop(int n) {
        int s = 0, caught = 0;
        int i = 0;
        while (i < n) {
            try {
                s += 60 / (i % 4);
            } catch (ArithmeticException e) {
                caught++;
            }
            i++;
        }
        return s * 100 + caught;
    }

    static final Object LOCK = new Object();

    static int syncBlock(int n) {
        int s = 0;
        synchronized (LOCK) {
            while (s < n)
                s += 3;
        }
        for (int i = 0; i < n; i++) {
            synchronized (LOCK) {
                s++;
            }
        }
        return s;
    }

    static synchronized int syncMethod(int n) {
        int s = 1;
        for (int i = 0; i < n; i++)
            s = s * 3 % 1000003;
        return s;
    }

    static long longLoop(long n) {
        long s = 0;
        for (long i = 0; i < n; i++)
            s += i * i;
        return s;
    }

    static int halvings(double x) {
        int k = 0;
        while (x > 1.0) {
            x /= 2;
            k++;
        }
        return k;
    }

    static int walk(Node n) {
        int c = 0;
        while (n != null) {
            c += n.v;
            n = n.next;
        }
        return c;
    }

    static int listSum(List<Integer> l) {
        int s = 0;
        Iterator<Integer> it = l.iterator();
        while (it.hasNext())
            s += it.next();
        return s;
    }

    // Two exits to the same place.
    static int indexOf(int[] a, int k) {
        int i = 0;
        while (i < a.length) {
            if (a[i] == k)
                break;
            i++;
        }
        return i;
    }

    static int countDown(int n) {
        int c = 0;
        for (int i = n; i > 0; i -= 2)
            c += i;
        return c;
    }

    static int infiniteWithReturn(int n) {
        int i = 0;
        for (;;) {
            if (i * i >= n)
                return i;
            i++;
        }
    }

    public static void main(String[] args) {
        int[] sizes = {0, 1, 5, 0, 1, 5, 9};
        for (int n : sizes) {
            System.out.println("n=" + n + " while " + whileLess(n) + " do " + doWhile(n) + " nested " + nested(n, n + 1)
                    + " triple " + triple(n) + " labeled " + labeled(n) + " labeledWhile " + labeledWhile(n * 3)
                    + " finally " + tryFinally(n) + " tryInLoop " + tryInLoop(n) + " sync " + syncBlock(n)
                    + " syncm " + syncMethod(n) + " long " + longLoop(n) + " halve " + halvings(n * 1.5)
                    + " down " + countDown(n) + " root " + infiniteWithReturn(n * n + 3));
            int[] a = new int[n];
            for (int i = 0; i < n; i++)
                a[i] = i * 5 + 2;
            try {
                System.out.println("- sum " + sumUntilNegative(a));
            } catch (ArrayIndexOutOfBoundsException e) {
                System.out.println("- sum out of bounds: " + e.getMessage());
            }
            System.out.println("- find " + findOrEnd(a, n, 7) + " " + findOrEnd(a, n, 8) + " index " + indexOf(a, 12)
                    + " " + indexOf(a, 13) + " inTry " + loopInTry(a));
            int[] z = {4, 5, 0, 2};
            System.out.println("- inTry zero " + loopInTry(z));
            Node list = null;
            List<Integer> l = new ArrayList<>();
            for (int i = 0; i < n; i++) {
                list = new Node(i * i, list);
                l.add(i + 100);
            }
            System.out.println("- walk " + walk(list) + " list " + listSum(l));
        }
    }
}
