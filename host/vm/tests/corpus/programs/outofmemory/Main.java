package outofmemory;

import java.util.ArrayList;
import java.util.List;

// Filling a limited heap raises OutOfMemoryError; after dropping the data the program continues normally.
public class Main {
    public static void main(String[] args) {
        List<long[]> hog = new ArrayList<long[]>();
        try {
            while (true) hog.add(new long[128 * 1024]);   // 1 MB each
        } catch (OutOfMemoryError e) {
            int blocks = hog.size();
            hog = null;
            System.out.println("caught " + e.getClass().getName() + ": " + e.getMessage() + " after many blocks: " + (blocks > 4));
        }
        try {
            long[] huge = new long[Integer.MAX_VALUE / 2];
            System.out.println("huge " + huge.length);
        } catch (OutOfMemoryError e) {
            System.out.println("huge array: " + e.getClass().getName());
        }
        // Memory is available again.
        List<int[]> again = new ArrayList<int[]>();
        long sum = 0;
        for (int i = 0; i < 100; i++) { int[] a = new int[10000]; a[i] = i; sum += a[i]; if (i % 10 == 0) again.add(a); }
        System.out.println("recovered " + sum + " " + again.size());
    }
}
