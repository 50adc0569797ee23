package vj;

// Makes the receivers (the classes here are loaded only once the program has put them on the
// class path).
public class LdFactory {
    static LdShape shape(int i) {
        switch (i % 3) {
        case 0:
            return new LdSquare(i);
        case 1:
            return new LdCircle(i);
        default:
            return new LdRing(i);
        }
    }

    static LdSized sized(int i) {
        if (i % 4 == 3)
            return new LdCounter();
        return shape(i);
    }
}
