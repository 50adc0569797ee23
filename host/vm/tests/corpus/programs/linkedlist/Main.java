package linkedlist;

// Data structures built from objects: a linked list, a hash map with chaining, a binary heap and an LRU cache of our own.
public class Main {
    static final class Node<T> { T value; Node<T> next, prev; Node(T v) { value = v; } }

    static final class DList<T> {
        Node<T> head, tail; int size;
        void addLast(T v) { Node<T> n = new Node<T>(v); if (tail == null) head = tail = n; else { tail.next = n; n.prev = tail; tail = n; } size++; }
        void addFirst(T v) { Node<T> n = new Node<T>(v); if (head == null) head = tail = n; else { n.next = head; head.prev = n; head = n; } size++; }
        void unlink(Node<T> n) {
            if (n.prev != null) n.prev.next = n.next; else head = n.next;
            if (n.next != null) n.next.prev = n.prev; else tail = n.prev;
            n.next = n.prev = null; size--;
        }
        void reverse() {
            Node<T> cur = head; Node<T> t = null;
            tail = head;
            while (cur != null) { t = cur.prev; cur.prev = cur.next; cur.next = t; cur = cur.prev; }
            if (t != null) head = t.prev;
        }
        public String toString() {
            StringBuilder sb = new StringBuilder("[");
            for (Node<T> n = head; n != null; n = n.next) { sb.append(n.value); if (n.next != null) sb.append(", "); }
            return sb.append(']').toString();
        }
    }

    static final class ChainMap {
        static final class Entry { final String key; int value; Entry next; Entry(String k, int v, Entry n) { key = k; value = v; next = n; } }
        Entry[] table = new Entry[4]; int size;
        int index(String k, int len) { int h = k.hashCode(); return (h ^ (h >>> 16)) & (len - 1); }
        void put(String k, int v) {
            for (Entry e = table[index(k, table.length)]; e != null; e = e.next) if (e.key.equals(k)) { e.value = v; return; }
            if (size + 1 > table.length * 3 / 4) grow();
            int i = index(k, table.length);
            table[i] = new Entry(k, v, table[i]);
            size++;
        }
        Integer get(String k) {
            for (Entry e = table[index(k, table.length)]; e != null; e = e.next) if (e.key.equals(k)) return e.value;
            return null;
        }
        void grow() {
            Entry[] old = table;
            table = new Entry[old.length * 2];
            for (Entry e : old) for (; e != null; e = e.next) { int i = index(e.key, table.length); table[i] = new Entry(e.key, e.value, table[i]); }
        }
    }

    static final class MinHeap {
        long[] a = new long[2]; int n;
        void push(long v) {
            if (n == a.length) a = java.util.Arrays.copyOf(a, n * 2);
            int i = n++;
            a[i] = v;
            while (i > 0 && a[(i - 1) / 2] > a[i]) { long t = a[i]; a[i] = a[(i - 1) / 2]; a[(i - 1) / 2] = t; i = (i - 1) / 2; }
        }
        long pop() {
            long top = a[0];
            a[0] = a[--n];
            int i = 0;
            while (true) {
                int l = 2 * i + 1, r = l + 1, m = i;
                if (l < n && a[l] < a[m]) m = l;
                if (r < n && a[r] < a[m]) m = r;
                if (m == i) break;
                long t = a[i]; a[i] = a[m]; a[m] = t; i = m;
            }
            return top;
        }
    }

    public static void main(String[] args) {
        DList<Integer> list = new DList<Integer>();
        for (int i = 0; i < 10; i++) { if (i % 2 == 0) list.addLast(i); else list.addFirst(i); }
        System.out.println(list + " " + list.size);
        for (Node<Integer> n = list.head; n != null; ) { Node<Integer> nx = n.next; if (n.value % 3 == 0) list.unlink(n); n = nx; }
        System.out.println(list + " " + list.size);
        list.reverse();
        System.out.println(list + " head " + list.head.value + " tail " + list.tail.value);
        ChainMap map = new ChainMap();
        for (int i = 0; i < 2000; i++) map.put("key" + (i % 1500), i);
        int hits = 0; long sum = 0;
        for (int i = 0; i < 1600; i++) { Integer v = map.get("key" + i); if (v != null) { hits++; sum += v; } }
        System.out.println("map size " + map.size + " table " + map.table.length + " hits " + hits + " sum " + sum);
        MinHeap heap = new MinHeap();
        long x = 1;
        for (int i = 0; i < 1000; i++) { x = x * 6364136223846793005L + 1442695040888963407L; heap.push(x >> 20); }
        StringBuilder sb = new StringBuilder();
        long prev = Long.MIN_VALUE; boolean ordered = true;
        for (int i = 0; i < 1000; i++) { long v = heap.pop(); ordered &= v >= prev; prev = v; if (i < 3 || i > 996) sb.append(v).append(' '); }
        System.out.println("heap ordered " + ordered + " " + sb);
        // An LRU cache on top of the list and java.util.HashMap.
        final int capacity = 4;
        DList<String> order = new DList<String>();
        java.util.HashMap<String, Node<String>> index = new java.util.HashMap<String, Node<String>>();
        String[] accesses = "a b c a d e b f a c g a".split(" ");
        StringBuilder evicted = new StringBuilder();
        for (String k : accesses) {
            Node<String> n = index.get(k);
            if (n != null) order.unlink(n);
            else if (order.size == capacity) { evicted.append(order.head.value); index.remove(order.head.value); order.unlink(order.head); }
            order.addLast(k);
            index.put(k, order.tail);
        }
        System.out.println("lru " + order + " evicted " + evicted);
    }
}
