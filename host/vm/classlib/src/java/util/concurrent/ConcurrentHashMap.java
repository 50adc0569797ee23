package java.util.concurrent;

import java.util.AbstractCollection;
import java.util.AbstractMap;
import java.util.AbstractSet;
import java.util.Collection;
import java.util.Enumeration;
import java.util.Iterator;
import java.util.Map;
import java.util.NoSuchElementException;
import java.util.Set;
import java.util.function.BiConsumer;
import java.util.function.BiFunction;
import java.util.function.Function;

/**
 * Hash map with the table growth, bin splitting and bin ordering of the platform's concurrent map, so it
 * iterates in the same order. Operations hold the map's monitor (one thread at a time).
 */
public class ConcurrentHashMap<K, V> extends AbstractMap<K, V> implements ConcurrentMap<K, V>, java.io.Serializable {
    private static final long serialVersionUID = 7249069246763182397L;

    private static final int MAXIMUM_CAPACITY = 1 << 30;
    private static final int DEFAULT_CAPACITY = 16;
    private static final float LOAD_FACTOR = 0.75f;
    static final int TREEIFY_THRESHOLD = 8;
    static final int UNTREEIFY_THRESHOLD = 6;
    static final int MIN_TREEIFY_CAPACITY = 64;
    static final int HASH_BITS = 0x7fffffff;

    static class Node<K, V> implements Map.Entry<K, V> {
        final int hash;
        final K key;
        V val;
        Node<K, V> next;

        Node(int hash, K key, V val, Node<K, V> next) {
            this.hash = hash;
            this.key = key;
            this.val = val;
            this.next = next;
        }

        public final K getKey() {
            return key;
        }

        public final V getValue() {
            return val;
        }

        public final int hashCode() {
            return key.hashCode() ^ val.hashCode();
        }

        public final String toString() {
            return key + "=" + val;
        }

        public final V setValue(V value) {
            if (value == null) {
                throw new NullPointerException();
            }
            V old = val;
            val = value;
            return old;
        }

        public final boolean equals(Object o) {
            Object k;
            Object v;
            Object u;
            Map.Entry<?, ?> e;
            return ((o instanceof Map.Entry) && (k = (e = (Map.Entry<?, ?>) o).getKey()) != null
                    && (v = e.getValue()) != null && (k == key || k.equals(key)) && (v == (u = val) || v.equals(u)));
        }
    }

    /**
     * Head of a bin holding many colliding keys. The entries form a list in which new entries go first;
     * the list order is the bin's iteration order.
     */
    static final class TreeBin<K, V> extends Node<K, V> {
        Node<K, V> first;
        int count;

        TreeBin(Node<K, V> list) {
            super(-2, null, null, null);
            first = list;
            for (Node<K, V> p = list; p != null; p = p.next) {
                count++;
            }
        }

        Node<K, V> find(int h, Object k) {
            for (Node<K, V> p = first; p != null; p = p.next) {
                if (p.hash == h && (p.key == k || k.equals(p.key))) {
                    return p;
                }
            }
            return null;
        }

        Node<K, V> putTreeVal(int h, K k, V v) {
            Node<K, V> p = find(h, k);
            if (p != null) {
                return p;
            }
            first = new Node<K, V>(h, k, v, first);
            count++;
            return null;
        }

        /** Unlinks p; returns true when the bin has become small enough to be a plain list again. */
        boolean removeNode(Node<K, V> p) {
            Node<K, V> prev = null;
            for (Node<K, V> q = first; q != null; prev = q, q = q.next) {
                if (q == p) {
                    if (prev == null) {
                        first = q.next;
                    } else {
                        prev.next = q.next;
                    }
                    count--;
                    break;
                }
            }
            return first == null || count <= UNTREEIFY_THRESHOLD;
        }
    }

    private transient Node<K, V>[] table;
    private transient long baseCount;
    private transient int sizeCtl;
    private transient int modCount;

    static final int spread(int h) {
        return (h ^ (h >>> 16)) & HASH_BITS;
    }

    private static final int tableSizeFor(int c) {
        int n = -1 >>> Integer.numberOfLeadingZeros(c - 1);
        return (n < 0) ? 1 : (n >= MAXIMUM_CAPACITY) ? MAXIMUM_CAPACITY : n + 1;
    }

    public ConcurrentHashMap() {
    }

    public ConcurrentHashMap(int initialCapacity) {
        this(initialCapacity, LOAD_FACTOR, 1);
    }

    public ConcurrentHashMap(Map<? extends K, ? extends V> m) {
        this.sizeCtl = DEFAULT_CAPACITY;
        putAll(m);
    }

    public ConcurrentHashMap(int initialCapacity, float loadFactor) {
        this(initialCapacity, loadFactor, 1);
    }

    public ConcurrentHashMap(int initialCapacity, float loadFactor, int concurrencyLevel) {
        if (!(loadFactor > 0.0f) || initialCapacity < 0 || concurrencyLevel <= 0) {
            throw new IllegalArgumentException();
        }
        if (initialCapacity < concurrencyLevel) {
            initialCapacity = concurrencyLevel;
        }
        long size = (long) (1.0 + (long) initialCapacity / loadFactor);
        int cap = (size >= (long) MAXIMUM_CAPACITY) ? MAXIMUM_CAPACITY : tableSizeFor((int) size);
        this.sizeCtl = cap;
    }

    public synchronized int size() {
        long n = baseCount;
        return ((n < 0L) ? 0 : (n > (long) Integer.MAX_VALUE) ? Integer.MAX_VALUE : (int) n);
    }

    public long mappingCount() {
        return size();
    }

    public synchronized boolean isEmpty() {
        return baseCount <= 0L;
    }

    private Node<K, V> findNode(Object key) {
        int h = spread(key.hashCode());
        Node<K, V>[] tab = table;
        if (tab == null) {
            return null;
        }
        Node<K, V> e = tab[(tab.length - 1) & h];
        if (e instanceof TreeBin) {
            return ((TreeBin<K, V>) e).find(h, key);
        }
        for (; e != null; e = e.next) {
            if (e.hash == h && (e.key == key || key.equals(e.key))) {
                return e;
            }
        }
        return null;
    }

    public synchronized V get(Object key) {
        Node<K, V> e = findNode(key);
        return e == null ? null : e.val;
    }

    public synchronized boolean containsKey(Object key) {
        return findNode(key) != null;
    }

    public synchronized boolean containsValue(Object value) {
        if (value == null) {
            throw new NullPointerException();
        }
        for (Node<K, V> p : nodesInOrder()) {
            if (p.val == value || value.equals(p.val)) {
                return true;
            }
        }
        return false;
    }

    @SuppressWarnings("unchecked")
    private Node<K, V>[] initTable() {
        int sc = sizeCtl;
        int n = (sc > 0) ? sc : DEFAULT_CAPACITY;
        Node<K, V>[] nt = (Node<K, V>[]) new Node<?, ?>[n];
        table = nt;
        sizeCtl = n - (n >>> 2);
        return nt;
    }

    public synchronized V put(K key, V value) {
        return putVal(key, value, false);
    }

    final V putVal(K key, V value, boolean onlyIfAbsent) {
        if (key == null || value == null) {
            throw new NullPointerException();
        }
        int hash = spread(key.hashCode());
        int binCount = 0;
        Node<K, V>[] tab = table;
        if (tab == null || tab.length == 0) {
            tab = initTable();
        }
        int i = (tab.length - 1) & hash;
        Node<K, V> f = tab[i];
        if (f == null) {
            tab[i] = new Node<K, V>(hash, key, value, null);
        } else if (f instanceof TreeBin) {
            binCount = 2;
            Node<K, V> p = ((TreeBin<K, V>) f).putTreeVal(hash, key, value);
            if (p != null) {
                V oldVal = p.val;
                if (!onlyIfAbsent) {
                    p.val = value;
                }
                return oldVal;
            }
        } else {
            binCount = 1;
            for (Node<K, V> e = f;; ++binCount) {
                if (e.hash == hash && (e.key == key || key.equals(e.key))) {
                    V oldVal = e.val;
                    if (!onlyIfAbsent) {
                        e.val = value;
                    }
                    return oldVal;
                }
                Node<K, V> pred = e;
                if ((e = e.next) == null) {
                    pred.next = new Node<K, V>(hash, key, value, null);
                    break;
                }
            }
            if (binCount >= TREEIFY_THRESHOLD) {
                treeifyBin(tab, i);
            }
        }
        addCount(1L, binCount);
        return null;
    }

    public synchronized void putAll(Map<? extends K, ? extends V> m) {
        tryPresize(m.size());
        for (Map.Entry<? extends K, ? extends V> e : m.entrySet()) {
            putVal(e.getKey(), e.getValue(), false);
        }
    }

    public synchronized V remove(Object key) {
        return replaceNode(key, null, null);
    }

    final V replaceNode(Object key, V value, Object cv) {
        int hash = spread(key.hashCode());
        Node<K, V>[] tab = table;
        if (tab == null) {
            return null;
        }
        int i = (tab.length - 1) & hash;
        Node<K, V> f = tab[i];
        if (f == null) {
            return null;
        }
        V oldVal = null;
        boolean validated = false;
        if (f instanceof TreeBin) {
            validated = true;
            TreeBin<K, V> t = (TreeBin<K, V>) f;
            Node<K, V> p = t.find(hash, key);
            if (p != null) {
                V pv = p.val;
                if (cv == null || cv == pv || (pv != null && cv.equals(pv))) {
                    oldVal = pv;
                    if (value != null) {
                        p.val = value;
                    } else if (t.removeNode(p)) {
                        tab[i] = untreeify(t.first);
                    }
                }
            }
        } else {
            validated = true;
            for (Node<K, V> e = f, pred = null;;) {
                if (e.hash == hash && (e.key == key || key.equals(e.key))) {
                    V ev = e.val;
                    if (cv == null || cv == ev || (ev != null && cv.equals(ev))) {
                        oldVal = ev;
                        if (value != null) {
                            e.val = value;
                        } else if (pred != null) {
                            pred.next = e.next;
                        } else {
                            tab[i] = e.next;
                        }
                    }
                    break;
                }
                pred = e;
                if ((e = e.next) == null) {
                    break;
                }
            }
        }
        if (validated && oldVal != null) {
            if (value == null) {
                addCount(-1L, -1);
            }
            return oldVal;
        }
        return null;
    }

    public synchronized void clear() {
        long delta = 0L;
        Node<K, V>[] tab = table;
        if (tab != null) {
            for (int i = 0; i < tab.length; i++) {
                Node<K, V> f = tab[i];
                if (f == null) {
                    continue;
                }
                Node<K, V> p = (f instanceof TreeBin) ? ((TreeBin<K, V>) f).first : f;
                for (; p != null; p = p.next) {
                    --delta;
                }
                tab[i] = null;
            }
        }
        if (delta != 0L) {
            addCount(delta, -1);
        }
    }

    private void addCount(long x, int check) {
        modCount++;
        long s = baseCount += x;
        if (check >= 0) {
            Node<K, V>[] tab;
            int n;
            while (s >= (long) sizeCtl && (tab = table) != null && (n = tab.length) < MAXIMUM_CAPACITY) {
                transfer(tab);
                s = baseCount;
            }
        }
    }

    private void tryPresize(int size) {
        int c = (size >= (MAXIMUM_CAPACITY >>> 1)) ? MAXIMUM_CAPACITY : tableSizeFor(size + (size >>> 1) + 1);
        int sc;
        while ((sc = sizeCtl) >= 0) {
            Node<K, V>[] tab = table;
            int n;
            if (tab == null || (n = tab.length) == 0) {
                n = (sc > c) ? sc : c;
                @SuppressWarnings("unchecked")
                Node<K, V>[] nt = (Node<K, V>[]) new Node<?, ?>[n];
                table = nt;
                sizeCtl = n - (n >>> 2);
            } else if (c <= sc || n >= MAXIMUM_CAPACITY) {
                break;
            } else {
                transfer(tab);
            }
        }
    }

    /** Doubles the table, splitting each bin the way the concurrent map does. */
    @SuppressWarnings("unchecked")
    private void transfer(Node<K, V>[] tab) {
        int n = tab.length;
        Node<K, V>[] nextTab = (Node<K, V>[]) new Node<?, ?>[n << 1];
        for (int i = n - 1; i >= 0; i--) {
            Node<K, V> f = tab[i];
            if (f == null) {
                continue;
            }
            Node<K, V> ln;
            Node<K, V> hn;
            if (!(f instanceof TreeBin)) {
                int fh = f.hash;
                int runBit = fh & n;
                Node<K, V> lastRun = f;
                for (Node<K, V> p = f.next; p != null; p = p.next) {
                    int b = p.hash & n;
                    if (b != runBit) {
                        runBit = b;
                        lastRun = p;
                    }
                }
                if (runBit == 0) {
                    ln = lastRun;
                    hn = null;
                } else {
                    hn = lastRun;
                    ln = null;
                }
                for (Node<K, V> p = f; p != lastRun; p = p.next) {
                    int ph = p.hash;
                    K pk = p.key;
                    V pv = p.val;
                    if ((ph & n) == 0) {
                        ln = new Node<K, V>(ph, pk, pv, ln);
                    } else {
                        hn = new Node<K, V>(ph, pk, pv, hn);
                    }
                }
            } else {
                TreeBin<K, V> t = (TreeBin<K, V>) f;
                Node<K, V> lo = null;
                Node<K, V> loTail = null;
                Node<K, V> hi = null;
                Node<K, V> hiTail = null;
                int lc = 0;
                int hc = 0;
                for (Node<K, V> e = t.first; e != null; e = e.next) {
                    int h = e.hash;
                    Node<K, V> p = new Node<K, V>(h, e.key, e.val, null);
                    if ((h & n) == 0) {
                        if (loTail == null) {
                            lo = p;
                        } else {
                            loTail.next = p;
                        }
                        loTail = p;
                        ++lc;
                    } else {
                        if (hiTail == null) {
                            hi = p;
                        } else {
                            hiTail.next = p;
                        }
                        hiTail = p;
                        ++hc;
                    }
                }
                ln = (lc <= UNTREEIFY_THRESHOLD) ? lo : (hc != 0) ? new TreeBin<K, V>(lo) : t;
                hn = (hc <= UNTREEIFY_THRESHOLD) ? hi : (lc != 0) ? new TreeBin<K, V>(hi) : t;
            }
            nextTab[i] = ln;
            nextTab[i + n] = hn;
        }
        table = nextTab;
        sizeCtl = (n << 1) - (n >>> 1);
    }

    private void treeifyBin(Node<K, V>[] tab, int index) {
        int n = tab.length;
        if (n < MIN_TREEIFY_CAPACITY) {
            tryPresize(n << 1);
        } else {
            Node<K, V> b = tab[index];
            if (b != null && !(b instanceof TreeBin)) {
                Node<K, V> hd = null;
                Node<K, V> tl = null;
                for (Node<K, V> e = b; e != null; e = e.next) {
                    Node<K, V> p = new Node<K, V>(e.hash, e.key, e.val, null);
                    if (tl == null) {
                        hd = p;
                    } else {
                        tl.next = p;
                    }
                    tl = p;
                }
                tab[index] = new TreeBin<K, V>(hd);
            }
        }
    }

    private static <K, V> Node<K, V> untreeify(Node<K, V> b) {
        Node<K, V> hd = null;
        Node<K, V> tl = null;
        for (Node<K, V> q = b; q != null; q = q.next) {
            Node<K, V> p = new Node<K, V>(q.hash, q.key, q.val, null);
            if (tl == null) {
                hd = p;
            } else {
                tl.next = p;
            }
            tl = p;
        }
        return hd;
    }

    /** Snapshot of the entries in table order. */
    @SuppressWarnings("unchecked")
    private Node<K, V>[] nodesInOrder() {
        Node<K, V>[] out = (Node<K, V>[]) new Node<?, ?>[size()];
        int k = 0;
        Node<K, V>[] tab = table;
        if (tab != null) {
            for (Node<K, V> f : tab) {
                Node<K, V> p = (f instanceof TreeBin) ? ((TreeBin<K, V>) f).first : f;
                for (; p != null && k < out.length; p = p.next) {
                    out[k++] = p;
                }
            }
        }
        return out;
    }

    public synchronized V putIfAbsent(K key, V value) {
        return putVal(key, value, true);
    }

    public synchronized boolean remove(Object key, Object value) {
        if (key == null) {
            throw new NullPointerException();
        }
        return value != null && replaceNode(key, null, value) != null;
    }

    public synchronized boolean replace(K key, V oldValue, V newValue) {
        if (key == null || oldValue == null || newValue == null) {
            throw new NullPointerException();
        }
        return replaceNode(key, newValue, oldValue) != null;
    }

    public synchronized V replace(K key, V value) {
        if (key == null || value == null) {
            throw new NullPointerException();
        }
        return replaceNode(key, value, null);
    }

    public synchronized V getOrDefault(Object key, V defaultValue) {
        V v = get(key);
        return v == null ? defaultValue : v;
    }

    public synchronized V computeIfAbsent(K key, Function<? super K, ? extends V> mappingFunction) {
        if (key == null || mappingFunction == null) {
            throw new NullPointerException();
        }
        Node<K, V> e = findNode(key);
        if (e != null) {
            return e.val;
        }
        V v = mappingFunction.apply(key);
        if (v != null) {
            putVal(key, v, false);
        }
        return v;
    }

    public synchronized V computeIfPresent(K key, BiFunction<? super K, ? super V, ? extends V> remappingFunction) {
        if (key == null || remappingFunction == null) {
            throw new NullPointerException();
        }
        Node<K, V> e = findNode(key);
        if (e == null) {
            return null;
        }
        V v = remappingFunction.apply(key, e.val);
        if (v != null) {
            e.val = v;
        } else {
            replaceNode(key, null, null);
        }
        return v;
    }

    public synchronized V compute(K key, BiFunction<? super K, ? super V, ? extends V> remappingFunction) {
        if (key == null || remappingFunction == null) {
            throw new NullPointerException();
        }
        Node<K, V> e = findNode(key);
        V v = remappingFunction.apply(key, e == null ? null : e.val);
        if (e != null) {
            if (v != null) {
                e.val = v;
            } else {
                replaceNode(key, null, null);
            }
        } else if (v != null) {
            putVal(key, v, false);
        }
        return v;
    }

    public synchronized V merge(K key, V value, BiFunction<? super V, ? super V, ? extends V> remappingFunction) {
        if (key == null || value == null || remappingFunction == null) {
            throw new NullPointerException();
        }
        Node<K, V> e = findNode(key);
        if (e == null) {
            putVal(key, value, false);
            return value;
        }
        V v = remappingFunction.apply(e.val, value);
        if (v != null) {
            e.val = v;
        } else {
            replaceNode(key, null, null);
        }
        return v;
    }

    public void forEach(BiConsumer<? super K, ? super V> action) {
        if (action == null) {
            throw new NullPointerException();
        }
        for (Node<K, V> p : nodesInOrder()) {
            action.accept(p.key, p.val);
        }
    }

    public synchronized void replaceAll(BiFunction<? super K, ? super V, ? extends V> function) {
        if (function == null) {
            throw new NullPointerException();
        }
        for (Node<K, V> p : nodesInOrder()) {
            V v = function.apply(p.key, p.val);
            if (v == null) {
                throw new NullPointerException();
            }
            p.val = v;
        }
    }

    public boolean contains(Object value) {
        return containsValue(value);
    }

    public Enumeration<K> keys() {
        final Iterator<K> it = keySet().iterator();
        return new Enumeration<K>() {
            public boolean hasMoreElements() {
                return it.hasNext();
            }

            public K nextElement() {
                return it.next();
            }
        };
    }

    public Enumeration<V> elements() {
        final Iterator<V> it = values().iterator();
        return new Enumeration<V>() {
            public boolean hasMoreElements() {
                return it.hasNext();
            }

            public V nextElement() {
                return it.next();
            }
        };
    }

    public int hashCode() {
        int h = 0;
        for (Node<K, V> p : nodesInOrder()) {
            h += p.key.hashCode() ^ p.val.hashCode();
        }
        return h;
    }

    /** Iterates over a snapshot taken when the iterator was made; remove() deletes from the map. */
    private final class SnapshotIterator<T> implements Iterator<T> {
        private final Node<K, V>[] nodes = nodesInOrder();
        private final int kind;
        private int index;
        private Node<K, V> last;

        SnapshotIterator(int kind) {
            this.kind = kind;
        }

        public boolean hasNext() {
            return index < nodes.length;
        }

        @SuppressWarnings("unchecked")
        public T next() {
            if (index >= nodes.length) {
                throw new NoSuchElementException();
            }
            Node<K, V> p = last = nodes[index++];
            if (kind == 0) {
                return (T) p.key;
            }
            if (kind == 1) {
                return (T) p.val;
            }
            return (T) new MapEntry(p.key, p.val);
        }

        public void remove() {
            Node<K, V> p = last;
            if (p == null) {
                throw new IllegalStateException();
            }
            last = null;
            ConcurrentHashMap.this.remove(p.key);
        }
    }

    private final class MapEntry implements Map.Entry<K, V> {
        final K key;
        V val;

        MapEntry(K key, V val) {
            this.key = key;
            this.val = val;
        }

        public K getKey() {
            return key;
        }

        public V getValue() {
            return val;
        }

        public int hashCode() {
            return key.hashCode() ^ val.hashCode();
        }

        public String toString() {
            return key + "=" + val;
        }

        public boolean equals(Object o) {
            Object k;
            Object v;
            Map.Entry<?, ?> e;
            return ((o instanceof Map.Entry) && (k = (e = (Map.Entry<?, ?>) o).getKey()) != null
                    && (v = e.getValue()) != null && (k == key || k.equals(key)) && (v == val || v.equals(val)));
        }

        public V setValue(V value) {
            if (value == null) {
                throw new NullPointerException();
            }
            V v = val;
            val = value;
            put(key, value);
            return v;
        }
    }

    private transient KeySetView<K, V> keySetView;
    private transient Collection<V> valuesView;
    private transient Set<Map.Entry<K, V>> entrySetView;

    public KeySetView<K, V> keySet() {
        KeySetView<K, V> ks = keySetView;
        if (ks != null) {
            return ks;
        }
        return keySetView = new KeySetView<K, V>(this, null);
    }

    public KeySetView<K, V> keySet(V mappedValue) {
        if (mappedValue == null) {
            throw new NullPointerException();
        }
        return new KeySetView<K, V>(this, mappedValue);
    }

    public static <K> KeySetView<K, Boolean> newKeySet() {
        return new KeySetView<K, Boolean>(new ConcurrentHashMap<K, Boolean>(), Boolean.TRUE);
    }

    public static <K> KeySetView<K, Boolean> newKeySet(int initialCapacity) {
        return new KeySetView<K, Boolean>(new ConcurrentHashMap<K, Boolean>(initialCapacity), Boolean.TRUE);
    }

    /** The keys of a map as a set; adding a key maps it to the view's value (if it has one). */
    public static class KeySetView<K, V> extends AbstractSet<K> implements Set<K>, java.io.Serializable {
        private static final long serialVersionUID = 7249069246763182397L;
        private final ConcurrentHashMap<K, V> map;
        private final V value;

        KeySetView(ConcurrentHashMap<K, V> map, V value) {
            this.map = map;
            this.value = value;
        }

        public ConcurrentHashMap<K, V> getMap() {
            return map;
        }

        public V getMappedValue() {
            return value;
        }

        public Iterator<K> iterator() {
            return map.new SnapshotIterator<K>(0);
        }

        public int size() {
            return map.size();
        }

        public boolean contains(Object o) {
            return map.containsKey(o);
        }

        public boolean remove(Object o) {
            return map.remove(o) != null;
        }

        public void clear() {
            map.clear();
        }

        public boolean add(K e) {
            V v;
            if ((v = value) == null) {
                throw new UnsupportedOperationException();
            }
            return map.putIfAbsent(e, v) == null;
        }

        public boolean addAll(java.util.Collection<? extends K> c) {
            boolean added = false;
            V v;
            if ((v = value) == null) {
                throw new UnsupportedOperationException();
            }
            for (K e : c) {
                if (map.putIfAbsent(e, v) == null) {
                    added = true;
                }
            }
            return added;
        }
    }

    public Collection<V> values() {
        Collection<V> vs = valuesView;
        if (vs != null) {
            return vs;
        }
        return valuesView = new AbstractCollection<V>() {
            public Iterator<V> iterator() {
                return new SnapshotIterator<V>(1);
            }

            public int size() {
                return ConcurrentHashMap.this.size();
            }

            public boolean contains(Object o) {
                return containsValue(o);
            }

            public void clear() {
                ConcurrentHashMap.this.clear();
            }
        };
    }

    public Set<Map.Entry<K, V>> entrySet() {
        Set<Map.Entry<K, V>> es = entrySetView;
        if (es != null) {
            return es;
        }
        return entrySetView = new AbstractSet<Map.Entry<K, V>>() {
            public Iterator<Map.Entry<K, V>> iterator() {
                return new SnapshotIterator<Map.Entry<K, V>>(2);
            }

            public int size() {
                return ConcurrentHashMap.this.size();
            }

            public boolean contains(Object o) {
                if (!(o instanceof Map.Entry)) {
                    return false;
                }
                Map.Entry<?, ?> e = (Map.Entry<?, ?>) o;
                Object k = e.getKey();
                Object v = e.getValue();
                Object r;
                return k != null && v != null && (r = get(k)) != null && (v == r || v.equals(r));
            }

            public boolean remove(Object o) {
                if (!(o instanceof Map.Entry)) {
                    return false;
                }
                Map.Entry<?, ?> e = (Map.Entry<?, ?>) o;
                Object k = e.getKey();
                Object v = e.getValue();
                return k != null && v != null && ConcurrentHashMap.this.remove(k, v);
            }

            public void clear() {
                ConcurrentHashMap.this.clear();
            }
        };
    }
}
