// Run with -Xmx16m: a chain built in a local until the heap is full, the error caught; once the
// local's scope is left nothing names the chain.
public class DeadLocal {
    public static void main(String[] args) {
        boolean caught = false;
        try {
            Object[] c = null;
            while (true) {
                Object[] n = new Object[1000];
                n[0] = c;
                c = n;
            }
        } catch (OutOfMemoryError e) {
            caught = true;
        }
        Object[] big = new Object[100000];
        System.out.println("caught " + caught + ", allocated " + big.length);
    }
}
