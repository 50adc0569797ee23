package gcstress;

// Allocation heavy: binary trees of depth 16 built and dropped repeatedly, with one long-lived tree kept throughout.
// Several hundred megabytes are allocated in total while the heap is limited to 64 MB.
public class Main {
    static final class Tree {
        final Tree left, right;
        Tree(Tree l, Tree r) { left = l; right = r; }
        int check() { return left == null ? 1 : 1 + left.check() + right.check(); }
    }

    static Tree build(int depth) { return depth == 0 ? new Tree(null, null) : new Tree(build(depth - 1), build(depth - 1)); }

    public static void main(String[] args) {
        int maxDepth = 16;
        Tree longLived = build(maxDepth);
        long allocatedNodes = (1L << (maxDepth + 1)) - 1;
        for (int depth = 4; depth <= maxDepth; depth += 2) {
            int iterations = 1 << (maxDepth - depth + 4);
            long check = 0;
            for (int i = 0; i < iterations; i++) check += build(depth).check();
            allocatedNodes += (long) iterations * ((1L << (depth + 1)) - 1);
            System.out.println(iterations + " trees of depth " + depth + " check " + check);
        }
        // Arrays and strings dropped as soon as they are made.
        long sum = 0;
        for (int i = 0; i < 2000; i++) {
            int[] block = new int[4096 + i % 100];
            block[block.length - 1] = i;
            sum += block[block.length - 1] + block.length;
            String s = "garbage-" + i;
            sum += s.length();
        }
        System.out.println("arrays " + sum);
        System.out.println("long lived tree check " + longLived.check());
        System.out.println("nodes allocated " + allocatedNodes);
    }
}
