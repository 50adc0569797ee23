package maps;

import java.util.*;

// HashMap and HashSet (including their iteration order), LinkedHashMap, TreeMap, TreeSet.
public class Main {
    static final class Key {
        final int id;
        Key(int id) { this.id = id; }
        @Override public boolean equals(Object o) { return o instanceof Key && ((Key) o).id == id; }
        @Override public int hashCode() { return id % 4; }   // many collisions on purpose
        @Override public String toString() { return "K" + id; }
    }

    public static void main(String[] args) {
        Map<String, Integer> hm = new HashMap<String, Integer>();
        String[] words = "the quick brown fox jumps over the lazy dog and the cat sat on the mat with a hat".split(" ");
        for (String w : words) {
            Integer c = hm.get(w);
            hm.put(w, c == null ? 1 : c + 1);
        }
        System.out.println(hm);
        System.out.println(hm.size() + " " + hm.get("the") + " " + hm.get("nothing") + " " + hm.containsKey("fox") + " " + hm.containsValue(4));
        for (Map.Entry<String, Integer> e : hm.entrySet()) if (e.getValue() > 1) System.out.print(e.getKey() + ":" + e.getValue() + " ");
        System.out.println();
        System.out.println(hm.keySet());
        System.out.println(hm.values());
        hm.remove("the");
        hm.put(null, -1);
        System.out.println(hm.get(null) + " " + hm.getOrDefault("zzz", 0) + " " + hm.putIfAbsent("fox", 100) + " " + hm.size());
        // Integer keys iterate in bucket order, growing the table rehashes.
        Map<Integer, String> im = new HashMap<Integer, String>();
        for (int i = 0; i < 100; i += 7) im.put(i * 37 % 101, "v" + i);
        System.out.println(im);
        Set<Integer> hs = new HashSet<Integer>();
        for (int i = 0; i < 50; i++) hs.add((i * 7919) % 257);
        System.out.println(hs.size() + " " + hs);
        Set<String> strs = new HashSet<String>(Arrays.asList("delta", "alpha", "charlie", "bravo", "echo", "Aa", "BB"));
        System.out.println(strs + " " + strs.contains("echo") + " " + strs.remove("alpha") + " " + strs.remove("alpha"));
        // Colliding keys.
        Map<Key, Integer> km = new HashMap<Key, Integer>();
        for (int i = 0; i < 20; i++) km.put(new Key(i), i * i);
        km.remove(new Key(4));
        System.out.println(km.get(new Key(13)) + " " + km.get(new Key(4)) + " " + km.size() + " " + km);
        // Insertion order and access order.
        LinkedHashMap<String, Integer> lhm = new LinkedHashMap<String, Integer>();
        for (String w : words) lhm.put(w, w.length());
        System.out.println(lhm.keySet());
        LinkedHashMap<Integer, Integer> lru = new LinkedHashMap<Integer, Integer>(16, 0.75f, true) {
            @Override protected boolean removeEldestEntry(Map.Entry<Integer, Integer> eldest) { return size() > 3; }
        };
        for (int i = 0; i < 5; i++) { lru.put(i, i); lru.get(i - 1 < 0 ? 0 : i - 1); }
        System.out.println("lru " + lru);
        // Sorted maps.
        TreeMap<String, Integer> tm = new TreeMap<String, Integer>();
        for (String w : words) tm.put(w, w.hashCode() % 100);
        System.out.println(tm);
        System.out.println(tm.firstKey() + " " + tm.lastKey() + " " + tm.headMap("dog") + " " + tm.tailMap("sat").keySet() + " " + tm.ceilingKey("p")
                           + " " + tm.floorKey("p") + " " + tm.higherKey("the") + " " + tm.lowerEntry("a"));
        System.out.println(tm.descendingMap().keySet() + " " + tm.pollFirstEntry() + " " + tm.size());
        TreeMap<Integer, String> rev = new TreeMap<Integer, String>(Collections.reverseOrder());
        for (int i = -3; i <= 3; i++) rev.put(i * i * i, "c" + i);
        System.out.println(rev + " " + rev.subMap(8, -8));
        TreeSet<Double> ts = new TreeSet<Double>();
        for (double x : new double[]{3.5, -1, 2, 0.0, -0.0, Double.NaN, 1e10, 2}) ts.add(x);
        System.out.println(ts + " " + ts.first() + " " + ts.last() + " " + ts.headSet(2.0) + " " + ts.ceiling(2.5));
        // Map equality and hash codes are defined by content.
        Map<String, Integer> copy = new TreeMap<String, Integer>(lhm);
        System.out.println(copy.equals(lhm) + " " + (copy.hashCode() == lhm.hashCode()) + " " + new HashSet<String>(lhm.keySet()).equals(copy.keySet()));
        // Iteration with removal.
        Iterator<Map.Entry<String, Integer>> it = lhm.entrySet().iterator();
        while (it.hasNext()) if (it.next().getValue() == 3) it.remove();
        System.out.println(lhm);
        Map<Character, Integer> freq = new TreeMap<Character, Integer>();
        for (char ch : "mississippi river".toCharArray()) freq.put(ch, freq.containsKey(ch) ? freq.get(ch) + 1 : 1);
        System.out.println(freq);
        IdentityHashMap<String, Integer> ihm = new IdentityHashMap<String, Integer>();
        String k1 = "k", k2 = new String("k");
        ihm.put(k1, 1); ihm.put(k2, 2);
        System.out.println(ihm.size() + " " + ihm.get(k1) + " " + ihm.get(k2));
    }
}
