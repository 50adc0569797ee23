package vj;

// Calls of a method of Object on local 0 after the method stored another object there (the
// methods are written in jasmin, vj.ReceiverSlot): run hot, each call names the stored object's
// text and hash, not those of the method's own class.
public class ReceiverSlots {
    static final class Other {
        final int v;

        Other(int v) { this.v = v; }

        @Override
        public String toString() { return "other " + v; }

        @Override
        public int hashCode() { return v * 31; }
    }

    public static void main(String[] args) {
        ReceiverSlot self = new ReceiverSlot("self");
        Object[] objs = {"text", Integer.valueOf(42), new Other(5), new ReceiverSlot("another"), self};
        long h = 0;
        StringBuilder last = new StringBuilder();
        for (int r = 0; r < 40; r++) {
            for (int k = 0; k < objs.length; k++) {
                String d = self.describe(objs[k]);
                h = h * 31 + d.hashCode() + self.hashOf(objs[k], k + r);
                if (r == 39) {
                    last.append(d).append(' ').append(self.hashOf(objs[k], k)).append(' ')
                        .append(self.hashOf(objs[k], k + 1)).append('\n');
                }
            }
        }
        System.out.print(last);
        System.out.println(h);
    }
}
