public class LateThread {
    static int total;

    static synchronized void add(int x) { total += x; }

    public static void main(String[] a) throws InterruptedException {
        System.out.println("start");
        Thread t = new Thread() {
            public void run() {
                for (int i = 0; i < 100; i++) add(i);
                System.out.println("in thread");
            }
        };
        t.start();
        t.join();
        System.out.println("total " + total);
    }
}
