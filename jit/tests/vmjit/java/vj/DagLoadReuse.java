package vj;

// Two reads of one array element with a store to a static between them. While the static's class
// is not initialised yet, the store initialises it first, and its initialiser writes the element:
// the second read sees the new value. Once the class is initialised the store changes nothing the
// reads see, and the second read may reuse the first. A call between the reads that writes the
// element keeps the second read.
public class DagLoadReuse {
    static int[] arr = new int[4];

    static class Init {
        static int f;
        static {
            arr[1] = 42;
        }
    }

    static class Ready {
        static int f;
    }

    // the first calls run no iteration, so the store is compiled before its class is initialised
    static int across(int[] a, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            int x = a[1];
            Init.f = i;
            int y = a[1];
            s += x * 1000 + y;
        }
        return s;
    }

    // the same with a class initialised before the method is compiled
    static int reused(int[] a, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            int x = a[2];
            Ready.f = i;
            int y = a[2];
            s += x * 1000 + y;
        }
        return s;
    }

    static void bump(int[] a) {
        a[3] += 5;
    }

    // a call between the reads: the callee writes the element
    static int called(int[] a, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            int x = a[3];
            bump(a);
            int y = a[3];
            s += x * 1000 + y;
        }
        return s;
    }

    public static void main(String[] args) {
        Ready.f = 1;
        arr[2] = 7;
        for (int k = 0; k < 5; k++) {
            System.out.println("across " + across(arr, 0));
            System.out.println("reused " + reused(arr, 0));
            System.out.println("called " + called(arr, 0));
        }
        System.out.println("across " + across(arr, 1));
        System.out.println("across " + across(arr, 3));
        System.out.println("reused " + reused(arr, 3));
        System.out.println("called " + called(arr, 3) + " arr[3] " + arr[3]);
        System.out.println("arr[1] " + arr[1] + " Init.f " + Init.f + " Ready.f " + Ready.f);
    }
}
