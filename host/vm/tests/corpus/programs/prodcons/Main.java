package prodcons;

// Producers and consumers over a bounded buffer with wait/notifyAll.
public class Main {
    static final class Buffer {
        private final int[] items;
        private int head, count;

        Buffer(int size) {
            items = new int[size];
        }

        synchronized void put(int v) throws InterruptedException {
            while (count == items.length) {
                wait();
            }
            items[(head + count) % items.length] = v;
            count++;
            notifyAll();
        }

        synchronized int take() throws InterruptedException {
            while (count == 0) {
                wait();
            }
            int v = items[head];
            head = (head + 1) % items.length;
            count--;
            notifyAll();
            return v;
        }
    }

    public static void main(String[] args) throws Exception {
        // one producer, one consumer: the order is kept
        Buffer b = new Buffer(3);
        StringBuilder got = new StringBuilder();
        Thread producer = new Thread(() -> {
            try {
                for (int i = 1; i <= 30; i++) {
                    b.put(i);
                }
                b.put(-1);
            } catch (InterruptedException e) {
                throw new RuntimeException(e);
            }
        }, "producer");
        Thread consumer = new Thread(() -> {
            try {
                for (int v; (v = b.take()) != -1;) {
                    got.append(v).append(' ');
                }
            } catch (InterruptedException e) {
                throw new RuntimeException(e);
            }
        }, "consumer");
        consumer.start();
        producer.start();
        producer.join();
        consumer.join();
        System.out.println("in order: " + got.toString().trim());

        // several producers and consumers: sums and counts
        Buffer shared = new Buffer(4);
        int producers = 4, consumers = 3, perProducer = 250;
        long[] sums = new long[consumers];
        int[] counts = new int[consumers];
        Thread[] ps = new Thread[producers];
        Thread[] cs = new Thread[consumers];
        for (int c = 0; c < consumers; c++) {
            final int k = c;
            cs[c] = new Thread(() -> {
                try {
                    for (int v; (v = shared.take()) != 0;) {
                        sums[k] += v;
                        counts[k]++;
                    }
                } catch (InterruptedException e) {
                    throw new RuntimeException(e);
                }
            });
            cs[c].start();
        }
        for (int p = 0; p < producers; p++) {
            final int base = p * 1000;
            ps[p] = new Thread(() -> {
                try {
                    for (int i = 1; i <= perProducer; i++) {
                        shared.put(base + i);
                    }
                } catch (InterruptedException e) {
                    throw new RuntimeException(e);
                }
            });
            ps[p].start();
        }
        for (Thread p : ps) {
            p.join();
        }
        for (int c = 0; c < consumers; c++) {
            shared.put(0); // one end mark per consumer
        }
        long total = 0;
        int n = 0;
        for (int c = 0; c < consumers; c++) {
            cs[c].join();
            total += sums[c];
            n += counts[c];
        }
        System.out.println("items " + n + " sum " + total);

        // ping-pong: two threads take turns through one monitor
        final Object turn = new Object();
        final int[] state = {0};
        StringBuilder log = new StringBuilder();
        Thread[] players = new Thread[2];
        for (int i = 0; i < 2; i++) {
            final int me = i;
            players[i] = new Thread(() -> {
                for (int round = 0; round < 10; round++) {
                    synchronized (turn) {
                        while (state[0] % 2 != me) {
                            try {
                                turn.wait();
                            } catch (InterruptedException e) {
                                return;
                            }
                        }
                        log.append(me == 0 ? "ping " : "pong ");
                        state[0]++;
                        turn.notify();
                    }
                }
            });
        }
        players[1].start();
        players[0].start();
        players[0].join();
        players[1].join();
        System.out.println(log.toString().trim());
    }
}
