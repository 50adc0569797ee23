package generics;

import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;

// Generic classes and methods after erasure: bridge methods, bounded types, wildcards, covariant overrides.
public class Main {
    static class Pair<A, B> {
        final A first; final B second;
        Pair(A a, B b) { first = a; second = b; }
        <C> Pair<A, C> withSecond(C c) { return new Pair<A, C>(first, c); }
        Pair<B, A> swap() { return new Pair<B, A>(second, first); }
        public String toString() { return "<" + first + ", " + second + ">"; }
    }

    interface Container<T> { T get(); void put(T t); }
    static class IntBox implements Container<Integer> {
        private int v;
        public Integer get() { return v; }          // bridge: Object get()
        public void put(Integer t) { v = t * 2; }   // bridge: void put(Object)
    }

    static <T extends Comparable<? super T>> T max(List<? extends T> xs) {
        T best = null;
        for (T x : xs) if (best == null || x.compareTo(best) > 0) best = x;
        return best;
    }

    static double total(List<? extends Number> nums) { double s = 0; for (Number n : nums) s += n.doubleValue(); return s; }
    static void fill(List<? super Integer> out, int n) { for (int i = 0; i < n; i++) out.add(i); }

    static class Tree<K extends Comparable<K>, V> {
        class Node { K k; V v; Node l, r; Node(K k, V v) { this.k = k; this.v = v; } }
        Node root; int size;
        void put(K k, V v) { root = put(root, k, v); }
        Node put(Node n, K k, V v) {
            if (n == null) { size++; return new Node(k, v); }
            int c = k.compareTo(n.k);
            if (c < 0) n.l = put(n.l, k, v); else if (c > 0) n.r = put(n.r, k, v); else n.v = v;
            return n;
        }
        V get(K k) { Node n = root; while (n != null) { int c = k.compareTo(n.k); if (c == 0) return n.v; n = c < 0 ? n.l : n.r; } return null; }
        void inorder(Node n, StringBuilder sb) { if (n == null) return; inorder(n.l, sb); sb.append(n.k).append('=').append(n.v).append(' '); inorder(n.r, sb); }
        int height(Node n) { return n == null ? 0 : 1 + Math.max(height(n.l), height(n.r)); }
    }

    static abstract class Animal implements Comparable<Animal> {
        abstract String name();
        public int compareTo(Animal o) { return name().compareTo(o.name()); }
        Animal self() { return this; }
    }
    static class Cat extends Animal { String name() { return "cat"; } @Override Cat self() { return this; } void purr() { System.out.println("purr"); } }
    static class Dog extends Animal { String name() { return "dog"; } }

    @SuppressWarnings("unchecked")
    static <T> T[] toArray(List<T> list, T[] proto) { return list.toArray(proto); }

    public static void main(String[] args) {
        Pair<String, Integer> p = new Pair<String, Integer>("one", 1);
        System.out.println(p + " " + p.swap() + " " + p.withSecond(2.5) + " " + p.swap().first.getClass().getName());
        Container<Integer> box = new IntBox();
        box.put(21);
        System.out.println(box.get());
        @SuppressWarnings({"rawtypes", "unchecked"})
        Container raw = box;
        try {
            raw.put("string");
        } catch (ClassCastException e) {
            System.out.println("bridge cast " + e.getClass().getName());
        }
        List<String> words = new ArrayList<String>();
        for (String w : "kiwi apple zebra mango".split(" ")) words.add(w);
        List<Double> ds = new ArrayList<Double>();
        ds.add(1.5); ds.add(-2.0); ds.add(9.25);
        System.out.println(max(words) + " " + max(ds) + " " + total(ds));
        List<Number> nums = new ArrayList<Number>();
        fill(nums, 5);
        nums.add(2.5);
        System.out.println(nums + " " + total(nums));
        Tree<String, Integer> t = new Tree<String, Integer>();
        String[] keys = "m f t b h p w a c g i n q u z".split(" ");
        for (int i = 0; i < keys.length; i++) t.put(keys[i], i);
        t.put("h", 100);
        StringBuilder sb = new StringBuilder();
        t.inorder(t.root, sb);
        System.out.println(sb + "size " + t.size + " height " + t.height(t.root) + " get(q) " + t.get("q") + " get(x) " + t.get("x"));
        List<Animal> zoo = new ArrayList<Animal>();
        zoo.add(new Dog()); zoo.add(new Cat()); zoo.add(new Dog());
        java.util.Collections.sort(zoo);
        StringBuilder names = new StringBuilder();
        for (Animal a : zoo) names.append(a.name()).append(' ');
        System.out.println(names + " " + max(zoo).name());
        new Cat().self().purr();
        Animal a = new Cat();
        System.out.println(a.self().name() + " " + a.self().getClass().getName());
        String[] arr = toArray(words, new String[0]);
        System.out.println(arr.length + " " + arr.getClass().getName());
        Comparator<Pair<String, Integer>> bySecond = new Comparator<Pair<String, Integer>>() {
            public int compare(Pair<String, Integer> x, Pair<String, Integer> y) { return x.second.compareTo(y.second); }
        };
        List<Pair<String, Integer>> pairs = new ArrayList<Pair<String, Integer>>();
        for (int i = 0; i < 5; i++) pairs.add(new Pair<String, Integer>("p" + i, (i * 3) % 5));
        java.util.Collections.sort(pairs, bySecond);
        System.out.println(pairs);
    }
}
