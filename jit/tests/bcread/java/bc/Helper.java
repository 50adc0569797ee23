package bc;

public class Helper {
    public static int twice(int x) { return inner(x) * 2; }

    static int inner(int x) { return x + Const.K; }
}
