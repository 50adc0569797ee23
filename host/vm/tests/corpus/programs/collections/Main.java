package collections;

import java.util.*;

// Lists, queues and deques: ArrayList, LinkedList, ArrayDeque, PriorityQueue, Stack, iterators.
public class Main {
    public static void main(String[] args) {
        List<String> list = new ArrayList<String>();
        for (int i = 0; i < 12; i++) list.add("item" + i);
        list.add(3, "inserted");
        list.set(0, "first");
        list.remove("item5");
        list.remove(list.size() - 1);
        System.out.println(list + " size " + list.size());
        System.out.println(list.indexOf("item7") + " " + list.lastIndexOf("nope") + " " + list.contains("inserted") + " " + list.subList(2, 5));
        Iterator<String> it = list.iterator();
        while (it.hasNext()) if (it.next().endsWith("2")) it.remove();
        System.out.println(list);
        ListIterator<String> li = list.listIterator(list.size());
        StringBuilder back = new StringBuilder();
        while (li.hasPrevious()) back.append(li.previous().length()).append(',');
        System.out.println(back);
        try {
            for (String s : list) if (s.equals("item4")) list.remove(s);
        } catch (ConcurrentModificationException e) {
            System.out.println("CME " + e.getClass().getName());
        }
        try {
            list.get(100);
        } catch (IndexOutOfBoundsException e) {
            System.out.println("IOOBE " + e.getMessage());
        }
        List<Integer> nums = new ArrayList<Integer>(Arrays.asList(5, 3, 9, 1, 7));
        nums.addAll(Arrays.asList(2, 8));
        nums.removeAll(Arrays.asList(3, 7));
        System.out.println(nums + " " + nums.equals(Arrays.asList(5, 9, 1, 2, 8)) + " " + nums.hashCode() + " " + Collections.max(nums) + " " + Collections.min(nums));
        Integer[] asArray = nums.toArray(new Integer[0]);
        System.out.println(asArray.length + " " + asArray[4]);

        LinkedList<Integer> linked = new LinkedList<Integer>();
        for (int i = 0; i < 6; i++) { linked.addFirst(i); linked.addLast(i * 10); }
        System.out.println(linked + " " + linked.getFirst() + " " + linked.getLast() + " " + linked.peekFirst());
        linked.removeFirst(); linked.removeLast(); linked.remove(Integer.valueOf(20)); linked.add(2, 99);
        System.out.println(linked + " " + linked.size() + " " + linked.get(2) + " " + linked.indexOf(99));
        Queue<Integer> queue = new LinkedList<Integer>();
        queue.offer(1); queue.offer(2); queue.offer(3);
        System.out.println(queue.poll() + " " + queue.peek() + " " + queue.size());

        ArrayDeque<String> deque = new ArrayDeque<String>();
        for (int i = 0; i < 40; i++) { if (i % 3 == 0) deque.addFirst("f" + i); else deque.addLast("l" + i); }
        System.out.println(deque.size() + " " + deque.peekFirst() + " " + deque.peekLast() + " " + deque.pollFirst() + " " + deque.pollLast());
        Deque<Integer> stack = new ArrayDeque<Integer>();
        for (int i = 0; i < 5; i++) stack.push(i);
        StringBuilder popped = new StringBuilder();
        while (!stack.isEmpty()) popped.append(stack.pop());
        System.out.println(popped + " " + stack.poll());
        Iterator<String> desc = deque.descendingIterator();
        StringBuilder ds = new StringBuilder();
        for (int i = 0; i < 5 && desc.hasNext(); i++) ds.append(desc.next()).append(' ');
        System.out.println(ds);

        PriorityQueue<Integer> pq = new PriorityQueue<Integer>();
        int[] vals = {42, 7, 19, 3, 88, 3, 56, 1};
        for (int v : vals) pq.add(v);
        StringBuilder order = new StringBuilder();
        while (!pq.isEmpty()) order.append(pq.poll()).append(' ');
        System.out.println(order);
        PriorityQueue<String> rev = new PriorityQueue<String>(10, Collections.<String>reverseOrder());
        rev.addAll(Arrays.asList("pear", "apple", "zucchini", "fig"));
        System.out.println(rev.poll() + " " + rev.poll());

        Stack<Character> st = new Stack<Character>();
        String expr = "{[()()]}(";
        for (char ch : expr.toCharArray()) {
            if ("([{".indexOf(ch) >= 0) st.push(ch);
            else if (!st.isEmpty() && "([{".indexOf(st.peek()) == ")]}".indexOf(ch)) st.pop();
        }
        System.out.println("unbalanced " + st.size() + " " + st);

        List<Integer> unmod = Collections.unmodifiableList(nums);
        try {
            unmod.add(1);
        } catch (UnsupportedOperationException e) {
            System.out.println("unmodifiable " + e.getClass().getName());
        }
        List<String> fixed = Arrays.asList("x", "y");
        try {
            fixed.add("z");
        } catch (UnsupportedOperationException e) {
            System.out.println("fixed-size " + e.getClass().getName());
        }
        System.out.println(Collections.nCopies(3, "ab") + " " + Collections.emptyList() + " " + Collections.singletonList(1) + " " + Collections.frequency(Arrays.asList(1, 2, 1, 1), 1));
        List<Integer> rot = new ArrayList<Integer>(Arrays.asList(1, 2, 3, 4, 5));
        Collections.rotate(rot, 2);
        Collections.swap(rot, 0, 4);
        System.out.println(rot);
        Vector<String> v = new Vector<String>();
        v.add("v1"); v.addElement("v2");
        System.out.println(v + " " + v.elementAt(1) + " " + v.firstElement());
    }
}
