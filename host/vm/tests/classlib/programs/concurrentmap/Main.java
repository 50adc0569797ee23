package concurrentmap;

import java.util.*;
import java.util.concurrent.*;
public class Main {
  static class K { final int h, id; K(int h, int id) { this.h = h; this.id = id; } public int hashCode() { return h; } public boolean equals(Object o) { return o instanceof K && ((K) o).id == id; } public String toString() { return "K" + id; } }
  public static void main(String[] a) {
    Random r = new Random(5);
    for (int round = 0; round < 6; round++) {
      ConcurrentHashMap<Object, Integer> m = round == 0 ? new ConcurrentHashMap<>() : round == 1 ? new ConcurrentHashMap<>(5) : round == 2 ? new ConcurrentHashMap<>(100) : new ConcurrentHashMap<>(round * 7);
      int n = 20 + r.nextInt(300);
      for (int i = 0; i < n; i++) {
        int op = r.nextInt(10);
        Object key = round >= 4 ? (Object) new K(r.nextInt(5) * 64, r.nextInt(400)) : (Object) ("k" + r.nextInt(n));
        if (op < 6) m.put(key, i); else if (op < 8) m.remove(key); else if (op < 9) m.merge(key, 1, new java.util.function.BiFunction<Integer,Integer,Integer>() { public Integer apply(Integer x, Integer y) { return x + y; } }); else m.putIfAbsent(key, -i);
      }
      System.out.println(m.size() + " " + m);
      System.out.println(m.keySet());
    }
    Map<String,Integer> hm = new HashMap<>(); for (int i = 0; i < 50; i++) hm.put("w" + i, i);
    ConcurrentHashMap<String,Integer> c2 = new ConcurrentHashMap<>(hm); System.out.println(c2);
    c2.putAll(hm); for (int i = 0; i < 50; i += 2) c2.remove("w" + i); System.out.println(c2 + " " + c2.get("w1") + " " + c2.containsKey("w2") + " " + c2.getOrDefault("zz", 7));
    try { c2.put(null, 1); } catch (NullPointerException e) { System.out.println("NPE"); }
  }
}
