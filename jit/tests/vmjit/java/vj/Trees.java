package vj;

// Allocation-heavy compiled code: binary trees built and checked by compiled methods while the
// collector runs many times, and collections forced while compiled frames hold the only
// references to new objects and arrays (in registers and frame slots). The methods named i_*
// stay interpreted.
public class Trees {
    static final class Node {
        Node left, right;
        int item;
        Node(Node left, Node right, int item) { this.left = left; this.right = right; this.item = item; }
    }

    static Node bottomUp(int depth, int item) {
        if (depth <= 0)
            return new Node(null, null, item);
        return new Node(bottomUp(depth - 1, 2 * item - 1), bottomUp(depth - 1, 2 * item), item);
    }

    static int check(Node n) { return n.left == null ? n.item : n.item + check(n.left) - check(n.right); }

    static void i_collect() { System.gc(); }

    // New objects and arrays whose only references are this frame's, across collections and
    // the garbage of other trees.
    static int held(int rounds) {
        Node a = new Node(null, null, 7);
        int[] ia = new int[100];
        long[] la = new long[3];
        Object[] oa = new Object[2];
        byte[] big = new byte[5000];
        ia[99] = 42;
        la[2] = 1L << 40;
        oa[1] = "kept" + rounds;
        oa[0] = new Node(a, null, 9);
        big[4999] = 5;
        int s = 0;
        for (int r = 0; r < rounds; r++) {
            Node fresh = new Node(null, a, r);
            i_collect();
            Node junk = bottomUp(7, r);
            s += check(junk) + ia[99] + (int) (la[2] >> 40) + ((Node) oa[0]).left.item + fresh.right.item + big[4999];
        }
        return s + a.item + ((String) oa[1]).length();
    }

    // Arrays of new objects, filled while the collector runs.
    static int forest(int n, int depth) {
        Node[] trees = new Node[n];
        for (int i = 0; i < n; i++) {
            trees[i] = bottomUp(depth, i);
            if (i % 7 == 0)
                i_collect();
        }
        int s = 0;
        for (int i = 0; i < n; i++)
            s += check(trees[i]);
        return s;
    }

    public static void main(String[] args) {
        int minDepth = 4, maxDepth = 12;
        int stretch = maxDepth + 1;
        System.out.println("stretch tree of depth " + stretch + "\t check: " + check(bottomUp(stretch, 0)));
        Node longLived = bottomUp(maxDepth, 0);
        for (int depth = minDepth; depth <= maxDepth; depth += 2) {
            int iterations = 1 << (maxDepth - depth + minDepth);
            int sum = 0;
            for (int i = 1; i <= iterations; i++)
                sum += check(bottomUp(depth, i)) + check(bottomUp(depth, -i));
            System.out.println((iterations * 2) + "\t trees of depth " + depth + "\t check: " + sum);
        }
        System.out.println("long lived tree of depth " + maxDepth + "\t check: " + check(longLived));
        for (int k = 0; k < 3; k++)
            System.out.println("held " + held(6) + " forest " + forest(40, 6));
    }
}
