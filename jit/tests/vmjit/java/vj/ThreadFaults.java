package vj;

// Division faults in compiled code on several threads at once, each caught on its own thread.
public class ThreadFaults {
    static final int[] perThread = new int[4];

    public static void main(String[] args) throws InterruptedException {
        Thread[] threads = new Thread[perThread.length];
        for (int t = 0; t < threads.length; t++) {
            final int id = t;
            threads[t] = new Thread(() -> {
                int s = 0;
                for (int i = 0; i < 60; i++) {
                    try {
                        s += Faults.quotient(i * (id + 1), i % (id + 2));
                    } catch (ArithmeticException e) {
                        s -= 1000;
                    }
                    s += Faults.catchHere(s, (i + id) % 3) + Faults.catchCallee(i, i & 1);
                    Thread.yield();
                }
                perThread[id] = s;
            });
        }
        for (Thread t : threads)
            t.start();
        for (Thread t : threads)
            t.join();
        StringBuilder line = new StringBuilder("threads:");
        for (int s : perThread)
            line.append(' ').append(s);
        System.out.println(line);
    }
}
