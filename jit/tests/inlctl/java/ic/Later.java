package ic;

public class Later {
    static int value(int x) { return x - 1; }
}
