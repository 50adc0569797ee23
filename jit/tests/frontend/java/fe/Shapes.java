package fe;

public class Shapes {
    static int straight(int a) {
        return a + 1;
    }

    static int diamond(int a) {
        int r;
        if (a > 0)
            r = 1;
        else
            r = 2;
        return r;
    }

    static int loopRet(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            if (s > 100)
                return -1;
            s += i;
        }
        return s;
    }

    static int nested(int a) {
        try {
            try {
                a = 10 / a;
            } catch (ArithmeticException e) {
                a = 1;
            }
        } catch (RuntimeException e) {
            a = 2;
        }
        return a;
    }

    static int loopTry(int n) {
        int s = 0;
        try {
            for (int i = 0; i < n; i++)
                s += 10 / (i + 1);
        } catch (ArithmeticException e) {
            s = -1;
        }
        return s;
    }

    static int sw(int a) {
        switch (a) {
        case 1:
            return 10;
        case 2:
            return 20;
        default:
            return 0;
        }
    }
}
