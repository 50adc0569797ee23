// A method whose loop jumps back 1000 times in every call, called a few times from main.
public class HotLoop {
    static int spin(int seed) {
        int h = seed;
        for (int i = 0; i < 1000; i++) {
            h = h * 31 + (i ^ seed);
        }
        return h;
    }

    public static void main(String[] args) {
        int h = 0;
        for (int k = 0; k < 6; k++) {
            h ^= spin(k);
        }
        System.out.println("spin " + h);
    }
}
