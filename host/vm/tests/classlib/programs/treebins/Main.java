package treebins;

import java.util.*;
public class Main {
  static class K implements Comparable<K> { final int h, id; K(int h, int id) { this.h = h; this.id = id; } public int hashCode() { return h; } public boolean equals(Object o) { return o instanceof K && ((K) o).id == id; } public int compareTo(K o) { return Integer.compare(id, o.id); } public String toString() { return "K" + id; } }
  public static void main(String[] a) {
    List<String> coll = new ArrayList<>();
    String[] parts = {"Aa", "BB"};
    for (int i = 0; i < 32; i++) { StringBuilder sb = new StringBuilder(); for (int b = 0; b < 5; b++) sb.append(parts[(i >> b) & 1]); coll.add(sb.toString()); }
    Collections.shuffle(coll, new Random(7));
    Map<String, Integer> m = new HashMap<>();
    for (int i = 0; i < coll.size(); i++) { m.put(coll.get(i), i); m.put("x" + i, i); }
    System.out.println(m);
    for (int i = 0; i < 32; i += 3) m.remove(coll.get(i));
    System.out.println(m);
    for (int i = 0; i < 20; i++) m.remove("x" + i);
    System.out.println(m);
    Map<K, Integer> km = new HashMap<>();
    for (int i = 0; i < 40; i++) km.put(new K(i % 4 == 0 ? 7 : i, (i * 37) % 101), i);
    System.out.println(km);
    for (int i = 0; i < 40; i += 4) km.remove(new K(7, (i * 37) % 101));
    System.out.println(km);
    Map<K, Integer> km2 = new HashMap<>();
    for (int i = 0; i < 30; i++) km2.merge(new K(3, (i * 13) % 31), 1, new java.util.function.BiFunction<Integer,Integer,Integer>() { public Integer apply(Integer x, Integer y) { return x + y; } });
    for (int i = 0; i < 30; i++) km2.computeIfAbsent(new K(i, i + 100), new java.util.function.Function<K,Integer>() { public Integer apply(K k) { return k.id; } });
    System.out.println(km2);
    Set<String> hs = new HashSet<>(coll); System.out.println(hs);
    LinkedHashMap<String,Integer> lm = new LinkedHashMap<>(); for (String s : coll) lm.put(s, s.length()); lm.remove(coll.get(3)); System.out.println(lm.keySet());
    Map<Integer,Integer> big = new HashMap<>(); for (int i = 0; i < 2000; i += 7) big.put(i * 64, i); int sum = 0; for (Map.Entry<Integer,Integer> e : big.entrySet()) sum = sum * 31 + e.getKey(); System.out.println(sum + " " + big.size());
  }
}
