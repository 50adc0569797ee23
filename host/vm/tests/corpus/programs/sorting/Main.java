package sorting;

import java.util.*;

// Library sorting: Arrays.sort on primitives and objects, Collections.sort, comparators, stability, searches.
public class Main {
    static final class Person {
        final String name; final int age;
        Person(String n, int a) { name = n; age = a; }
        public String toString() { return name + "/" + age; }
    }

    public static void main(String[] args) {
        Random r = new Random(12345);
        int[] ints = new int[2000];
        for (int i = 0; i < ints.length; i++) ints[i] = r.nextInt(1000) - 500;
        Arrays.sort(ints);
        boolean ok = true;
        for (int i = 1; i < ints.length; i++) ok &= ints[i - 1] <= ints[i];
        System.out.println("ints sorted " + ok + " " + ints[0] + " " + ints[999] + " " + ints[1999] + " search " + Arrays.binarySearch(ints, ints[1234]));
        long[] longs = {5L, -1L, Long.MAX_VALUE, Long.MIN_VALUE, 0L, 3L};
        Arrays.sort(longs);
        double[] doubles = {3.5, Double.NaN, -0.0, 0.0, Double.NEGATIVE_INFINITY, -1e300, 1e-300};
        Arrays.sort(doubles);
        float[] floats = {2f, Float.NaN, -2f, 0f, -0f};
        Arrays.sort(floats);
        char[] chars = "sorting characters".toCharArray();
        Arrays.sort(chars);
        byte[] bytes = {5, -128, 127, 0, -1};
        Arrays.sort(bytes);
        short[] shorts = {300, -300, 0, 5};
        Arrays.sort(shorts, 1, 4);
        System.out.println(Arrays.toString(longs) + Arrays.toString(doubles) + Arrays.toString(floats) + new String(chars) + Arrays.toString(bytes) + Arrays.toString(shorts));
        String[] words = "pear Apple banana apple Cherry date elderberry fig Grape".split(" ");
        String[] w1 = words.clone();
        Arrays.sort(w1);
        String[] w2 = words.clone();
        Arrays.sort(w2, String.CASE_INSENSITIVE_ORDER);
        String[] w3 = words.clone();
        Arrays.sort(w3, new Comparator<String>() {
            public int compare(String a, String b) { return a.length() != b.length() ? a.length() - b.length() : a.compareTo(b); }
        });
        System.out.println(Arrays.toString(w1) + "\n" + Arrays.toString(w2) + "\n" + Arrays.toString(w3));
        // Stability: sorting by age keeps the name order of equals.
        List<Person> people = new ArrayList<Person>();
        String[] names = {"ann", "bob", "cid", "dan", "eve", "fay", "gus", "hal", "ivy", "jon", "kim", "lea"};
        for (int i = 0; i < names.length; i++) people.add(new Person(names[i], 20 + (i * 7) % 4));
        Collections.sort(people, new Comparator<Person>() {
            public int compare(Person a, Person b) { return Integer.compare(a.age, b.age); }
        });
        System.out.println(people);
        Collections.sort(people, Collections.reverseOrder(new Comparator<Person>() {
            public int compare(Person a, Person b) { return a.name.compareTo(b.name); }
        }));
        System.out.println(people);
        List<Integer> li = new ArrayList<Integer>();
        for (int i = 0; i < 30; i++) li.add(r.nextInt(100));
        Collections.sort(li);
        System.out.println(li + " " + Collections.binarySearch(li, li.get(17)) + " " + Collections.binarySearch(li, 1000));
        Collections.reverse(li);
        System.out.println(li.subList(0, 5));
        Collections.shuffle(li, new Random(7));
        System.out.println(li);
        // Large object sort (merge sort path) and sorting a sub-range.
        Integer[] big = new Integer[5000];
        for (int i = 0; i < big.length; i++) big[i] = r.nextInt();
        Arrays.sort(big);
        long check = 0;
        for (int i = 0; i < big.length; i++) check = check * 31 + big[i];
        System.out.println("big " + check + " " + big[0] + " " + big[4999]);
        int[] part = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
        Arrays.sort(part, 3, 7);
        System.out.println(Arrays.toString(part));
        // Many duplicates.
        int[] dups = new int[3000];
        for (int i = 0; i < dups.length; i++) dups[i] = r.nextInt(3);
        Arrays.sort(dups);
        System.out.println(dups[0] + " " + dups[999] + " " + dups[1999] + " " + dups[2999]);
        // Comparable natural order of the boxed types and Strings.
        List<Object> mixed = new ArrayList<Object>();
        Character[] cs = {'z', 'A', 'm', '0'};
        List<Character> cl = new ArrayList<Character>(Arrays.asList(cs));
        Collections.sort(cl);
        mixed.add(cl);
        Boolean[] bs = {true, false, true};
        Arrays.sort(bs);
        mixed.add(Arrays.toString(bs));
        System.out.println(mixed);
    }
}
