// Start-up and shut-down only: the baseline contained in every other figure.
public class Hello {
    public static void main(String[] args) {
        System.out.println("hello");
    }
}
