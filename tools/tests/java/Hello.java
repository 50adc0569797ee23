// Prints Hello and its arguments, one a line.
public class Hello {
    public static void main(String[] args) {
        System.out.println("Hello");
        for (String a : args)
            System.out.println(a);
    }
}
