package spinwait;

// Threads that wait by spinning: each loop reads a volatile field that only another thread
// writes, so it ends only if the other thread gets to run while the loop spins. The loops
// differ in shape: a bare loop, a loop around a call, a loop around a try block, nested loops,
// a loop that keeps a long and a double across its head, a loop whose only way out is a
// thrown exception; two threads spin in turn (ping-pong) and a spinning thread is stopped by a
// third one while main waits in join.
public class Main {
    static volatile int turn;
    static volatile boolean stop;

    static class Answered extends RuntimeException {
        Answered() {
            super("answered");
        }
    }

    static int read() {
        return turn;
    }

    static void check(int want) {
        if (turn == want) {
            throw new Answered();
        }
    }

    // The other thread sets turn to `to` once it runs.
    static Thread answer(int to) {
        Thread t = new Thread(() -> turn = to);
        t.start();
        return t;
    }

    static boolean bare(int want) {
        long n = 0;
        while (turn != want) {
            n++;
        }
        return n >= 0;
    }

    static boolean withCall(int want) {
        int n = 0;
        while (read() != want) {
            n++;
        }
        return n >= 0;
    }

    static boolean withTry(int want) {
        int caught = 0;
        while (true) {
            try {
                check(want);
            } catch (Answered e) {
                caught++;
                break;
            }
        }
        return caught == 1;
    }

    static boolean nested(int want) {
        int rounds = 0;
        while (turn != want) {
            for (int i = 0; i < 100; i++) {
                rounds += i & 1;
            }
        }
        return rounds >= 0;
    }

    static String keepsValues(int want, long l, double d) {
        long n = l;
        double x = d;
        int steps = 0;
        while (turn != want) {
            n += 2;
            x = x * 1.0 + 0.0;
            steps++;
        }
        return ((n - l) == 2L * steps) + " " + (x == d) + " " + x;
    }

    static boolean onlyByThrow(int want) {
        try {
            for (;;) {
                check(want);
            }
        } catch (Answered e) {
            return e.getMessage().equals("answered");
        }
    }

    public static void main(String[] args) throws Exception {
        Thread t = answer(1);
        System.out.println("bare " + bare(1));
        t.join();
        t = answer(2);
        System.out.println("with call " + withCall(2));
        t.join();
        t = answer(3);
        System.out.println("with try " + withTry(3));
        t.join();
        t = answer(4);
        System.out.println("nested " + nested(4));
        t.join();
        t = answer(5);
        System.out.println("keeps values " + keepsValues(5, 1L << 40, 0.1));
        t.join();
        t = answer(6);
        System.out.println("only by throw " + onlyByThrow(6));
        t.join();

        // Ping-pong: main hands odd turns over, the partner answers with the next even one;
        // each waits for the other by spinning.
        turn = 100;
        Thread partner = new Thread(() -> {
            for (int r = 0; r < 20; r++) {
                int mine = 101 + 2 * r;
                while (turn != mine) {
                }
                turn = mine + 1;
            }
        });
        partner.start();
        for (int r = 0; r < 20; r++) {
            int next = 101 + 2 * r;
            turn = next;
            while (turn != next + 1) {
            }
        }
        partner.join();
        System.out.println("ping-pong ends at " + turn);

        // A spinner that only a third thread stops, while main waits in join.
        Thread spinner = new Thread(() -> {
            long n = 0;
            while (!stop) {
                n++;
            }
            System.out.println("spinner stopped " + (n >= 0));
        });
        spinner.start();
        Thread stopper = new Thread(() -> {
            try {
                Thread.sleep(20);
            } catch (InterruptedException e) {
                return;
            }
            stop = true;
        });
        stopper.start();
        spinner.join();
        stopper.join();
        System.out.println("done");
    }
}
