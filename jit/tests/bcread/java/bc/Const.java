package bc;

public class Const {
    public static int K = 3;
}
