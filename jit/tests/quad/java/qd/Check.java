package qd;

// Runs the assembled methods of the end-to-end test, so that the reference machine shows they
// are valid and compute what their shapes say.
public class Check {
    public static void main(String[] args) {
        System.out.println(QAsm.sub(0) + " " + QAsm.sub(5) + " " + QAsm.wide(7) + " " + QAsm.constants() + " "
            + QAsm.shuffle(3, 4) + " " + QAsm.compareValues(1L, 2L, 1f, 2f, 2d, 1d) + " " + QAsm.split(0) + " "
            + QAsm.split(5) + " " + QAsm.unresolved(0));
    }
}
