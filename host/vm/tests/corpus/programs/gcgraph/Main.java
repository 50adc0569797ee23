package gcgraph;

import java.util.*;

// A long-lived object graph (maps, lists, arrays of every type, strings, cycles) stays intact while
// much more garbage than the heap can hold is allocated and dropped around it.
public class Main {
    static final class Item {
        final int id; final long stamp; final double weight; final String name; final int[] data; Item peer; Item self;
        Item(int id) {
            this.id = id; stamp = id * 0x9E3779B97F4A7C15L; weight = id / 7.0; name = "item-" + id;
            data = new int[id % 17 + 1];
            for (int i = 0; i < data.length; i++) data[i] = id * 31 + i;
            self = this;
        }
        boolean ok() {
            if (self != this || stamp != id * 0x9E3779B97F4A7C15L || weight != id / 7.0 || !name.equals("item-" + id)) return false;
            for (int i = 0; i < data.length; i++) if (data[i] != id * 31 + i) return false;
            return peer == null || peer.peer == this;
        }
    }

    static long garbage(int round) {
        long s = 0;
        for (int i = 0; i < 20000; i++) {
            Object o;
            switch (i % 6) {
                case 0: o = new long[64]; break;
                case 1: o = new double[32]; break;
                case 2: o = new String[16]; break;
                case 3: o = "g" + i + "-" + round; break;
                case 4: o = new ArrayList<Integer>(Arrays.asList(i, round)); break;
                default: o = new byte[500]; break;
            }
            s += o.hashCode() != 0 ? 1 : 0;
        }
        return s;
    }

    public static void main(String[] args) {
        Map<String, Item> byName = new HashMap<String, Item>();
        List<Item> list = new ArrayList<Item>();
        for (int i = 0; i < 3000; i++) {
            Item it = new Item(i);
            byName.put(it.name, it);
            list.add(it);
        }
        for (int i = 0; i + 1 < list.size(); i += 2) { list.get(i).peer = list.get(i + 1); list.get(i + 1).peer = list.get(i); }
        TreeMap<Integer, String> tree = new TreeMap<Integer, String>();
        for (int i = 0; i < 2000; i++) tree.put(i * 7 % 2003, Integer.toString(i, 5));
        Set<Object> identities = new HashSet<Object>();
        Object[] plain = new Object[500];
        for (int i = 0; i < plain.length; i++) { plain[i] = new Object(); identities.add(plain[i]); }
        boolean[] zs = new boolean[100]; char[] cs = new char[100]; short[] ss = new short[100]; float[] fs = new float[100];
        for (int i = 0; i < 100; i++) { zs[i] = i % 3 == 0; cs[i] = (char) (i * 600); ss[i] = (short) (i * -300); fs[i] = i * 0.5f; }
        long churn = 0;
        for (int round = 0; round < 40; round++) {
            churn += garbage(round);
            if (round % 10 == 9) {
                int bad = 0;
                for (Item it : list) if (!it.ok() || byName.get(it.name) != it) bad++;
                for (Map.Entry<Integer, String> e : tree.entrySet()) if (e.getKey() < 0) bad++;
                for (Object o : plain) if (!identities.contains(o)) bad++;
                for (int i = 0; i < 100; i++) if (zs[i] != (i % 3 == 0) || cs[i] != (char) (i * 600) || ss[i] != (short) (i * -300) || fs[i] != i * 0.5f) bad++;
                System.out.println("round " + round + " damaged " + bad + " tree " + tree.size() + " first " + tree.firstEntry() + " last " + tree.lastEntry());
            }
        }
        System.out.println("churned " + churn + " items " + list.size() + " map " + byName.size() + " identities " + identities.size());
    }
}
