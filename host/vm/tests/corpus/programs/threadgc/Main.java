package threadgc;

// Collections while several threads allocate: each thread keeps a list and an array of its own in
// its frames while the others fill the heap; every structure is checked after many collections.
public class Main {
    static final class Node {
        final int value;
        final String text;
        Node next;

        Node(int value, Node next) {
            this.value = value;
            this.text = "n" + value;
            this.next = next;
        }
    }

    static long check(Node n, int count) {
        long sum = 0;
        int seen = 0;
        for (; n != null; n = n.next) {
            if (!n.text.equals("n" + n.value)) {
                return -1;
            }
            sum += n.value;
            seen++;
        }
        return seen == count ? sum : -2;
    }

    public static void main(String[] args) throws Exception {
        int threads = 5;
        long[] results = new long[threads];
        Thread[] ts = new Thread[threads];
        for (int i = 0; i < threads; i++) {
            final int k = i;
            ts[i] = new Thread(() -> {
                Node kept = null;
                int[][] arrays = new int[50][];
                long garbage = 0;
                for (int round = 0; round < 3000; round++) {
                    kept = new Node(round + k * 100000, kept);
                    arrays[round % 50] = new int[64 + round % 7];
                    arrays[round % 50][0] = round;
                    // garbage that only lives in this iteration
                    StringBuilder sb = new StringBuilder();
                    for (int j = 0; j < 8; j++) {
                        sb.append(j).append(new int[100].length);
                    }
                    garbage += sb.length();
                }
                long arraySum = 0;
                for (int[] a : arrays) {
                    arraySum += a[0];
                }
                results[k] = check(kept, 3000) * 1000 + arraySum % 1000 + garbage % 7;
            });
        }
        for (Thread t : ts) {
            t.start();
        }
        for (Thread t : ts) {
            t.join();
        }
        for (int i = 0; i < threads; i++) {
            System.out.println("thread " + i + ": " + results[i]);
        }
    }
}
