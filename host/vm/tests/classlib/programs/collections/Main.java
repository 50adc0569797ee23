package collections;

import java.util.*;
public class Main { enum Col { RED, GREEN, BLUE }
  static void p(Object o) { System.out.println(o); }
  static class Bad { int v; Bad(int v) { this.v = v; } public int hashCode() { return v % 3; } public boolean equals(Object o) { return o instanceof Bad && ((Bad) o).v == v; } public String toString() { return "B" + v; } }
  public static void main(String[] args) {
    Map<String, Integer> hm = new HashMap<>();
    String[] words = "the quick brown fox jumps over the lazy dog and then some more words to fill a table beyond twelve entries zeta alpha".split(" ");
    for (String w : words) hm.merge(w, 1, new java.util.function.BiFunction<Integer,Integer,Integer>() { public Integer apply(Integer a, Integer b) { return a + b; } });
    p(hm);
    Map<String, Integer> hm2 = new HashMap<>();
    for (String w : words) { Integer c = hm2.get(w); hm2.put(w, c == null ? 1 : c + 1); }
    p(hm2); p(hm2.keySet()); p(hm2.values()); p(hm.equals(hm2) + " " + hm.hashCode());
    Map<Integer, String> im = new HashMap<>();
    for (int i = 0; i < 40; i += 3) im.put(i * 17, "v" + i);
    p(im); im.remove(51); p(im.containsKey(0) + " " + im.get(34) + " " + im.size());
    Map<Object, Integer> bm = new HashMap<>();

    Set<String> hs = new HashSet<>(Arrays.asList(words)); p(hs);
    Set<Integer> lhs = new LinkedHashSet<>(); for (int i = 10; i > 0; i--) lhs.add(i * 7 % 11); p(lhs);
    LinkedHashMap<String,Integer> lru = new LinkedHashMap<String,Integer>(16, 0.75f, true) { protected boolean removeEldestEntry(Map.Entry<String,Integer> e) { return size() > 3; } };
    lru.put("a",1); lru.put("b",2); lru.put("c",3); lru.get("a"); lru.put("d",4); p(lru);
    TreeMap<String,Integer> tm = new TreeMap<>(hm2); p(tm); p(tm.firstKey() + " " + tm.lastKey() + " " + tm.headMap("fox") + " " + tm.tailMap("the", false) + " " + tm.subMap("b", "m") + " " + tm.ceilingKey("g") + " " + tm.floorKey("g") + " " + tm.higherKey("the") + " " + tm.lowerKey("a"));
    p(tm.descendingMap()); p(tm.descendingKeySet()); p(tm.pollFirstEntry() + " " + tm.pollLastEntry() + " " + tm.size());
    TreeSet<Integer> ts = new TreeSet<>(Collections.reverseOrder()); for (int i = 0; i < 10; i++) ts.add(i * 37 % 10); p(ts + " " + ts.first() + " " + ts.headSet(5) + " " + ts.ceiling(11));
    ArrayList<Integer> al = new ArrayList<>(); for (int i = 0; i < 15; i++) al.add((i * 7) % 15);
    p(al); Collections.sort(al); p(al); Collections.reverse(al); p(al); Collections.shuffle(al, new Random(42)); p(al);
    p(al.subList(2, 5) + " " + al.indexOf(3) + " " + al.contains(99) + " " + Collections.max(al) + " " + Collections.min(al) + " " + Collections.frequency(al, 3));
    al.removeIf(new java.util.function.Predicate<Integer>() { public boolean test(Integer x) { return x % 2 == 0; } }); p(al);
    Collections.rotate(al, 2); p(al); p(Collections.nCopies(3, "x")); p(Collections.emptyList() + " " + Collections.singletonMap("k", "v") + " " + Collections.unmodifiableList(al));
    LinkedList<String> ll = new LinkedList<>(Arrays.asList("a", "b", "c")); ll.addFirst("z"); ll.addLast("y"); ll.removeFirstOccurrence("b"); p(ll + " " + ll.peekFirst() + " " + ll.pollLast() + " " + ll.get(1) + " " + ll.indexOf("c"));
    ListIterator<String> li = ll.listIterator(); while (li.hasNext()) { String x = li.next(); if (x.equals("a")) li.add("A"); } p(ll);
    ArrayDeque<Integer> dq = new ArrayDeque<>(); for (int i = 0; i < 20; i++) { if (i % 2 == 0) dq.addFirst(i); else dq.addLast(i); } p(dq + " " + dq.pollFirst() + " " + dq.peekLast() + " " + dq.size());
    PriorityQueue<Integer> pq = new PriorityQueue<>(); for (int i = 0; i < 12; i++) pq.add((i * 5) % 12); p(pq); StringBuilder o = new StringBuilder(); while (!pq.isEmpty()) o.append(pq.poll()).append(' '); p(o);
    PriorityQueue<String> pq2 = new PriorityQueue<>(10, Collections.reverseOrder()); pq2.addAll(Arrays.asList(words)); p(pq2.peek() + " " + pq2.size());
    Stack<Integer> st = new Stack<>(); st.push(1); st.push(2); st.push(3); p(st + " " + st.peek() + " " + st.pop() + " " + st.search(1) + " " + st);
    Vector<String> v = new Vector<>(); v.add("x"); v.addElement("y"); v.insertElementAt("w", 0); p(v + " " + v.elementAt(1) + " " + v.firstElement() + " " + v.capacity());
    Hashtable<String,Integer> ht = new Hashtable<>(); for (String w : words) ht.put(w, w.length()); p(ht); p(ht.keySet()); 
    Enumeration<String> en = ht.keys(); StringBuilder eb = new StringBuilder(); while (en.hasMoreElements()) eb.append(en.nextElement()).append(','); p(eb);
    int[] arr = {5, 3, 9, 1, 7, 3}; Arrays.sort(arr); p(Arrays.toString(arr) + Arrays.binarySearch(arr, 7) + Arrays.binarySearch(arr, 4));
    double[] da = {3.5, -0.0, 0.0, Double.NaN, -1.0}; Arrays.sort(da); p(Arrays.toString(da));
    String[] sa = {"pear", "Apple", "fig", "banana"}; Arrays.sort(sa); p(Arrays.toString(sa)); Arrays.sort(sa, String.CASE_INSENSITIVE_ORDER); p(Arrays.toString(sa));
    Integer[] ia = {3, 1, 2}; Arrays.sort(ia, Collections.reverseOrder()); p(Arrays.toString(ia) + Arrays.asList(ia) + Arrays.deepToString(new int[][]{{1,2},{3}}) + Arrays.deepToString(new Object[]{1, new String[]{"a"}}));
    p(Arrays.equals(new int[]{1}, new int[]{1}) + " " + Arrays.toString(Arrays.copyOf(arr, 8)) + Arrays.toString(Arrays.copyOfRange(arr, 2, 4)) + Arrays.asList(1, 2, 3).hashCode());
    int[] fa = new int[5]; Arrays.fill(fa, 7); Arrays.fill(fa, 1, 3, 0); p(Arrays.toString(fa));
    List<String> sl = Arrays.asList("bb", "a", "ccc", "dd"); Collections.sort(sl, new Comparator<String>() { public int compare(String a, String b) { return a.length() - b.length(); } }); p(sl);
    Comparator<String> c = Comparator.comparing(new java.util.function.Function<String,Integer>() { public Integer apply(String s) { return s.length(); } }); List<String> sl2 = new ArrayList<>(Arrays.asList("bb","a","ccc","dd","e")); sl2.sort(c.reversed().thenComparing(Comparator.<String>naturalOrder())); p(sl2);
    Random r = new Random(12345); p(r.nextInt() + " " + r.nextInt(100) + " " + r.nextLong() + " " + r.nextDouble() + " " + r.nextBoolean() + " " + r.nextFloat() + " " + r.nextGaussian() + " " + r.nextInt(1 << 20));
    BitSet bs = new BitSet(); bs.set(1); bs.set(5, 9); bs.clear(6); p(bs + " " + bs.cardinality() + " " + bs.nextSetBit(2) + " " + bs.length() + " " + bs.get(5));
    Optional<String> op = Optional.of("x"); p(op + " " + Optional.empty() + " " + op.isPresent() + " " + op.orElse("y") + " " + Optional.ofNullable(null).orElse("z"));
    StringJoiner sj = new StringJoiner(", ", "[", "]"); sj.add("a").add("b"); p(sj + " " + new StringJoiner("-").setEmptyValue("EMPTY"));
    IdentityHashMap<String,Integer> ihm = new IdentityHashMap<>(); ihm.put("a", 1); p(ihm.size() + " " + ihm.get("a"));
    EnumMap<Col, Integer> em = new EnumMap<>(Col.class); em.put(Col.BLUE, 1); em.put(Col.RED, 0); p(em); p(EnumSet.of(Col.GREEN, Col.RED) + " " + EnumSet.allOf(Col.class) + " " + EnumSet.complementOf(EnumSet.of(Col.RED)) + Col.valueOf("BLUE").ordinal());
    Map<String,List<Integer>> multi = new TreeMap<>(); for (int i = 0; i < 6; i++) multi.computeIfAbsent(i % 2 == 0 ? "even" : "odd", new java.util.function.Function<String,List<Integer>>() { public List<Integer> apply(String k) { return new ArrayList<>(); } }).add(i); p(multi);
    Iterator<Integer> it = al.iterator(); it.next(); it.remove(); p(al);
    try { for (Integer x : al) al.add(1); } catch (ConcurrentModificationException e) { p("CME " + e.getMessage()); }
    try { new ArrayList<Integer>().get(0); } catch (IndexOutOfBoundsException e) { p(e); }
    try { hm.keySet().iterator().remove(); } catch (IllegalStateException e) { p(e); }
  }
}
