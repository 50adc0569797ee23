package pv;

// Methods for the field-caching and privatization checks: reads of fields of `this` and of
// statics in and out of loops, stores, volatile fields, monitors and locals.
public class Fields {
    int a, b, c;
    long wide;
    float f;
    volatile int v;
    int stored;
    Fields other;
    static int s;
    static int t;

    int readThrice(int n) {
        int x = a + a + a;
        for (int i = 0; i < n; i++)
            x++;
        return x;
    }

    int readTwice(int n) {
        int x = a + b + b;
        for (int i = 0; i < n; i++)
            x++;
        return x;
    }

    int readInLoop(int n) {
        int x = 0;
        for (int i = 0; i < n; i++)
            x += c + s;
        return x;
    }

    int storedSomewhere(int n) {
        int x = 0;
        for (int i = 0; i < n; i++)
            x += stored;
        other.stored = 1;
        return x;
    }

    int volatileRead(int n) {
        int x = 0;
        for (int i = 0; i < n; i++)
            x += v;
        return x;
    }

    long wideAndNarrow(int n) {
        long x = 0;
        for (int i = 0; i < n; i++)
            x += wide + a;
        return x;
    }

    int underLock(int n) {
        int x = 0;
        for (int i = 0; i < n; i++) {
            synchronized (this) {
                x += a;
            }
        }
        return x;
    }

    int countUp(int n) {
        int x = a;
        for (int i = 0; i < n; i++)
            a += i;
        return x;
    }

    float floatsOnly(int n) {
        float x = f;
        for (int i = 0; i < n; i++)
            f += 1.5f;
        return x;
    }

    int staticUp(int n) {
        int x = t;
        for (int i = 0; i < n; i++)
            t += i;
        return x;
    }

    static int touch(int x) {
        return x + s;
    }
}
