package malformed;

// Loads a class whose file may have been damaged; the failure is a LinkageError the program can catch.
public class Main {
    public static void main(String[] args) {
        System.out.println("before");
        for (int attempt = 1; attempt <= 2; attempt++) {
            try {
                System.out.println(Victim.hello());
            } catch (LinkageError e) {
                System.out.println("attempt " + attempt + ": " + e.getClass().getName() + " is ClassFormatError "
                                   + (e instanceof ClassFormatError));
            }
        }
        System.out.println("after");
    }
}
