package apitour;

import java.util.*;
public class Main {
  static void p(Object o) { System.out.println(o); }
  public static void main(String[] a) {
    List<String> l = new ArrayList<>(Arrays.asList("d", "a", "c", "b", "e", "f"));
    l.subList(1, 3).clear(); p(l); l.subList(0, 2).set(1, "X"); p(l); Collections.swap(l, 0, 3); p(l);
    ListIterator<String> it = l.listIterator(); while (it.hasNext()) { String s = it.next(); if (s.equals("X")) { it.remove(); it.add("Y"); it.add("Z"); } else it.set(s.toUpperCase()); } p(l);
    while (it.hasPrevious()) p(it.previousIndex() + ":" + it.previous());
    LinkedList<Integer> ll = new LinkedList<>(); for (int i = 0; i < 10; i++) ll.add((i * 7) % 10); ll.sort(null); p(ll); ll.subList(2, 5).clear(); p(ll + " " + ll.removeLastOccurrence(9) + ll.descendingIterator().next());
    List<int[]> pairs = new ArrayList<>(); for (int i = 0; i < 10; i++) pairs.add(new int[]{i % 3, i});
    Collections.sort(pairs, new Comparator<int[]>() { public int compare(int[] x, int[] y) { return Integer.compare(x[0], y[0]); } }); StringBuilder sb = new StringBuilder(); for (int[] q : pairs) sb.append(q[0]).append('/').append(q[1]).append(' '); p(sb);
    String[] arr = Arrays.asList("x", "y").toArray(new String[0]); p(arr.length + arr[1] + arr.getClass().getName());
    Object[] oa = new ArrayList<>(Arrays.asList(1, 2)).toArray(); p(oa.getClass().getName() + oa.length);
    Integer[] ia = new ArrayList<>(Arrays.asList(1, 2, 3)).toArray(new Integer[5]); p(Arrays.toString(ia));
    p(Integer.parseInt("-0") + " " + Integer.parseInt("-2147483648") + " " + Integer.toString(-255, 16) + " " + Long.parseLong("-zz", 36) + " " + Integer.decode("0x1F") + Integer.decode("-010") + Integer.decode("#ff") + " " + Integer.parseUnsignedInt("4294967295") + " " + Integer.toUnsignedString(-1) + " " + Integer.divideUnsigned(-1, 3) + " " + Long.toUnsignedString(-1L, 16) + " " + Long.divideUnsigned(-1L, 10) + " " + Long.remainderUnsigned(-1L, 10));
    p(Short.compare((short) 1, (short) 3) + " " + Byte.toString((byte) -5) + " " + Integer.compare(3, 3) + " " + Long.signum(-9L) + " " + Integer.sum(2, 3) + " " + Character.compare('a', 'b') + " " + Boolean.compare(true, false) + " " + Character.isLetter('é') + Character.isLetter('中') + Character.isDigit('٣') + Character.getNumericValue('٣') + Character.isUpperCase('Σ') + Character.isWhitespace('\u00a0') + Character.isSpaceChar('\u00a0') + Character.isAlphabetic('ª') + Character.isIdeographic('中'));
    StringBuilder b = new StringBuilder(); p(b.capacity()); b.ensureCapacity(100); p(b.capacity()); b.append("0123456789012345678901234567890123456789"); b.trimToSize(); p(b.capacity());
    b.setLength(5); b.insert(0, 1.5).insert(3, true).replace(2, 100, "REPL").append('\u00e9').appendCodePoint(0x1F600).reverse(); p(b + " " + b.length() + " " + b.codePointAt(0) + " " + b.indexOf("L") + " " + b.lastIndexOf("E", 100));
    StringBuffer sf = new StringBuffer("abc"); sf.append(1).insert(1, 'x').deleteCharAt(0).setCharAt(0, 'Q'); p(sf + " " + sf.length());
    p("Hello".compareToIgnoreCase("hello") + " " + "a".compareToIgnoreCase("B") + " " + "Hello World".regionMatches(6, "World", 0, 5) + " " + "abc".indexOf("") + " " + "abc".lastIndexOf("") + " " + "".isEmpty() + " " + "abc".indexOf('c', -5) + " " + "abcabc".lastIndexOf('a', 10) + " " + "a,b,c".lastIndexOf(",", 2));
    switch ("banana") { case "apple": p("A"); break; case "banana": p("B"); break; default: p("?"); }
    String x = "x"; String y = new String("x"); p((x == y) + " " + (x == y.intern()) + " " + x.equals(y));
    p("" + Objects.hashCode(null) + Objects.compare("a", "b", String.CASE_INSENSITIVE_ORDER) + Objects.isNull(null));
    Map<String,Integer> tm = new TreeMap<>(String.CASE_INSENSITIVE_ORDER); tm.put("b", 1); tm.put("B", 2); tm.put("a", 3); p(tm);
    NavigableSet<Integer> ns = new TreeSet<>(Arrays.asList(5, 1, 9, 3, 7)); p(ns.descendingSet() + " " + ns.subSet(2, true, 8, false) + " " + ns.headSet(5, true) + " " + ns.tailSet(5, false) + " " + ns.pollFirst() + ns.pollLast() + ns + ns.lower(5) + ns.floor(4) + ns.higher(9));
    NavigableMap<Integer,String> nm = new TreeMap<>(); for (int i = 0; i < 10; i++) nm.put(i * 10, "v" + i); NavigableMap<Integer,String> sub = nm.subMap(20, true, 60, false); p(sub + " " + sub.firstKey() + sub.lastEntry() + sub.descendingMap() + sub.headMap(40) + sub.tailMap(40, true).keySet() + sub.ceilingEntry(35) + sub.floorKey(100) + sub.size());
    sub.remove(30); sub.put(25, "new"); p(nm); try { sub.put(70, "x"); } catch (IllegalArgumentException e) { p(e); }
    Iterator<Integer> ki = nm.keySet().iterator(); while (ki.hasNext()) if (ki.next() % 20 == 0) ki.remove(); p(nm + " " + nm.descendingKeySet() + nm.navigableKeySet().headSet(50));
    Deque<Integer> dq = new ArrayDeque<>(); dq.push(1); dq.push(2); dq.offerLast(3); p(dq + " " + dq.pop() + dq.pollLast() + dq.peek() + dq.contains(1)); Iterator<Integer> di = new ArrayDeque<>(Arrays.asList(1,2,3,4,5)).descendingIterator(); while (di.hasNext()) System.out.print(di.next()); p("");
    PriorityQueue<int[]> pq = new PriorityQueue<>(new Comparator<int[]>() { public int compare(int[] x1, int[] y1) { return x1[1] - y1[1]; } }); pq.add(new int[]{1, 5}); pq.add(new int[]{2, 1}); pq.add(new int[]{3, 3}); p(pq.poll()[0] + "" + pq.peek()[0] + pq.size()); pq.remove(pq.peek()); p(pq.size());
    Map<Character,Integer> freq = new HashMap<>(); for (char c : "mississippi".toCharArray()) freq.put(c, freq.getOrDefault(c, 0) + 1); p(freq + " " + freq.entrySet());
    List<Map.Entry<Character,Integer>> es = new ArrayList<>(freq.entrySet()); es.sort(Map.Entry.<Character,Integer>comparingByValue().reversed()); p(es);
    Set<List<Integer>> sl = new HashSet<>(); sl.add(Arrays.asList(1, 2)); sl.add(new ArrayList<>(Arrays.asList(1, 2))); sl.add(new LinkedList<>(Arrays.asList(2, 1))); p(sl.size() + " " + sl);
    p(new HashSet<>(Arrays.asList(3, 1, 2)).equals(new TreeSet<>(Arrays.asList(1, 2, 3))) + " " + new HashMap<>().equals(new TreeMap<>()) + " " + Arrays.asList(1, 2).equals(new LinkedList<>(Arrays.asList(1, 2))));
    Object o = new Object(); p(o.equals(o) + " " + new int[0].getClass().getName() + " " + new String[0][0].getClass().getName() + " " + Integer.class.getName() + " " + int.class.getName());
  }
}
