public class LateHot {
    static int f(int x) { return x * 31 + 7; }
    public static void main(String[] a) {
        System.out.println("start");
        int s = 0;
        for (int i = 0; i < 3000; i++) s += f(i);
        System.out.println("sum " + s);
    }
}
