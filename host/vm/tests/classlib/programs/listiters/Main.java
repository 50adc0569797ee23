package listiters;

import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collection;
import java.util.Deque;
import java.util.HashMap;
import java.util.Iterator;
import java.util.LinkedHashMap;
import java.util.LinkedList;
import java.util.List;
import java.util.ListIterator;
import java.util.Map;
import java.util.Queue;
import java.util.TreeMap;
import java.util.Vector;

// Methods that walk list iterators and other collection interfaces of parameters called with
// several implementations, the first one differing from method to method; each compiled method
// inlines the first receiver's code behind guards and keeps the others' calls.
public class Main {
    static void expect(boolean v) {
        if (!v)
            throw new RuntimeException();
    }

    // Forward and backward through a list iterator, the list filled by the method itself.
    static void t(List<Integer> l) {
        l.add(1); l.add(2); l.add(3);
        ListIterator<Integer> it = l.listIterator();
        expect(it.next().equals(Integer.valueOf(1)));
        expect(it.next().equals(Integer.valueOf(2)));
        expect(!it.hasNext() == false);
        it = l.listIterator(3);
        expect(it.previous().equals(Integer.valueOf(3)));
        expect(it.previous().equals(Integer.valueOf(2)));
        expect(it.hasPrevious());
    }

    // The same shape, first called with a linked list.
    static void u(List<Integer> l) {
        l.add(1); l.add(2); l.add(3);
        ListIterator<Integer> it = l.listIterator();
        expect(it.next().equals(Integer.valueOf(1)));
        expect(it.next().equals(Integer.valueOf(2)));
        expect(!it.hasNext() == false);
        it = l.listIterator(3);
        expect(it.previous().equals(Integer.valueOf(3)));
        expect(it.previous().equals(Integer.valueOf(2)));
        expect(it.hasPrevious());
    }

    // Edits through the iterator in a loop: set, remove and add, then the list's contents.
    static String edit(List<Integer> l, int n) {
        for (int i = 0; i < n; i++)
            l.add(i * 3);
        ListIterator<Integer> it = l.listIterator();
        int sum = 0;
        while (it.hasNext()) {
            int v = it.next();
            sum += v * it.previousIndex();
            if (v % 2 == 0)
                it.set(v + 1);
            else if (v % 5 == 0)
                it.remove();
            else
                it.add(-v);
        }
        while (it.hasPrevious())
            sum ^= it.previous() + it.nextIndex();
        return sum + " " + l;
    }

    // Queues and deques through their interfaces.
    static String queues(Deque<String> d, Queue<String> q, int n) {
        StringBuilder sb = new StringBuilder();
        for (int i = 0; i < n; i++) {
            d.addFirst("f" + i);
            d.addLast("l" + i);
            q.offer("q" + i);
        }
        while (!d.isEmpty()) {
            sb.append(d.pollFirst());
            if (!d.isEmpty())
                sb.append(d.pollLast());
            String s = q.poll();
            if (s != null)
                sb.append('<').append(s).append('>');
            sb.append(',');
        }
        return sb.toString();
    }

    // Collections through the most general interfaces: sizes, membership, iteration.
    static int collections(Collection<Integer> c, Iterable<Integer> other, int n) {
        for (int i = 0; i < n; i++)
            c.add(i * i % 7);
        int s = c.size() * 1000;
        for (Integer v : other)
            if (c.contains(v))
                s += v;
        Iterator<Integer> it = c.iterator();
        while (it.hasNext())
            if (it.next() == 3)
                it.remove();
        return s + c.size();
    }

    // Maps through their interface: puts, merges, views.
    static String maps(Map<String, Integer> m, List<String> keys) {
        for (String k : keys) {
            Integer old = m.get(k);
            m.put(k, old == null ? 1 : old + 1);
        }
        int s = 0;
        for (Map.Entry<String, Integer> e : m.entrySet())
            s += e.getKey().length() * e.getValue();
        m.remove(keys.get(0));
        return s + " " + m.size() + " " + m.containsKey(keys.get(keys.size() - 1));
    }

    public static void main(String[] a) {
        t(new ArrayList<Integer>());
        t(new LinkedList<Integer>());
        t(new Vector<Integer>());
        System.out.println("ok");
        u(new LinkedList<Integer>());
        u(new ArrayList<Integer>());
        System.out.println("ok linked first");

        List<List<Integer>> lists = Arrays.asList(new ArrayList<Integer>(), new LinkedList<Integer>(),
                new Vector<Integer>());
        for (int round = 0; round < 3; round++)
            for (List<Integer> l : lists) {
                l.clear();
                System.out.println(l.getClass().getSimpleName() + " " + edit(l, 6 + round));
            }
        System.out.println(queues(new ArrayDeque<String>(), new LinkedList<String>(), 3));
        System.out.println(queues(new LinkedList<String>(), new ArrayDeque<String>(), 4));
        System.out.println(queues(new ArrayDeque<String>(), new ArrayDeque<String>(), 2));
        List<Integer> probe = Arrays.asList(0, 1, 2, 3, 4, 5, 6, 9);
        System.out.println(collections(new ArrayList<Integer>(), probe, 9));
        System.out.println(collections(new LinkedList<Integer>(), new ArrayDeque<Integer>(probe), 10));
        System.out.println(collections(new ArrayDeque<Integer>(), new Vector<Integer>(probe), 11));
        System.out.println(collections(new Vector<Integer>(), probe, 12));
        List<String> keys = Arrays.asList("ab", "c", "ab", "def", "c", "ab", "gh");
        System.out.println(maps(new TreeMap<String, Integer>(), keys));
        System.out.println(maps(new HashMap<String, Integer>(), new LinkedList<String>(keys)));
        System.out.println(maps(new LinkedHashMap<String, Integer>(), new Vector<String>(keys)));
        TreeMap<String, Integer> tm = new TreeMap<String, Integer>();
        maps(tm, keys);
        System.out.println(tm);
    }
}
