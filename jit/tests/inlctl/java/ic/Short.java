package ic;

public class Short {
    static int code(int x) { return x + 8; }
}
