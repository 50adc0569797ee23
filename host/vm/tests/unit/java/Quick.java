// Methods the interpreter's quick forms and profiles are checked on.
public class Quick {
    int f;
    long g;
    static int s;

    static int loop(int n) {
        int t = 0;
        for (int i = 0; i < n; i++) {
            if ((i & 1) == 0) {
                t += i;
            }
        }
        return t;
    }

    static int fields() {
        Quick q = new Quick();
        q.f = 5;
        q.g = 7;
        s = q.f;
        return s + (int) q.g;
    }

    static int sw(int k) {
        switch (k) {
        case 1:
            return 10;
        case 2:
            return 20;
        case 3:
            return 30;
        default:
            return 0;
        }
    }
}
