package lambdastreams;

import java.util.*;
import java.util.function.*;
import java.util.stream.*;
public class Main {
  public static void main(String[] args) {
    List<String> words = Arrays.asList("delta", "alpha", "charlie", "bravo", "echo", "alpha");
    System.out.println(words.stream().filter(w -> w.length() == 5).map(String::toUpperCase).sorted().collect(Collectors.toList()));
    Map<Integer, List<String>> byLen = words.stream().collect(Collectors.groupingBy(String::length));
    System.out.println(byLen);
    TreeMap<Character, Long> tm = words.stream().collect(Collectors.groupingBy(w -> w.charAt(0), TreeMap::new, Collectors.counting()));
    System.out.println(tm);
    System.out.println(IntStream.rangeClosed(1, 10).filter(i -> i % 2 == 0).mapToObj(Integer::toString).collect(Collectors.joining("+")) + " = " + IntStream.rangeClosed(1, 10).filter(i -> i % 2 == 0).sum());
    List<Integer> nums = new ArrayList<>(Arrays.asList(5, 3, 9, 1));
    nums.sort(Comparator.reverseOrder()); System.out.println(nums);
    nums.removeIf(n -> n < 4); nums.forEach(n -> System.out.print(n + ";")); System.out.println();
    Map<String, Integer> counts = new HashMap<>(); for (String w : words) counts.merge(w, 1, Integer::sum); System.out.println(counts);
    counts.computeIfAbsent("zulu", k -> k.length()); counts.forEach((k, v) -> System.out.print(k + "=" + v + " ")); System.out.println();
    Supplier<List<String>> sup = ArrayList::new; List<String> l = sup.get(); l.add("x"); System.out.println(l);
    Function<Integer, Integer> twice = x -> x * 2; System.out.println(twice.andThen(x -> x + 1).compose((Integer x) -> x * 10).apply(3));
    System.out.println(Stream.iterate(new int[]{0, 1}, f -> new int[]{f[1], f[0] + f[1]}).limit(10).map(f -> f[0]).map(String::valueOf).collect(Collectors.joining(",")));
    Optional<String> longest = words.stream().max(Comparator.comparingInt(String::length).thenComparing(Comparator.naturalOrder())); System.out.println(longest.orElse("none"));
    System.out.println(words.stream().mapToInt(String::length).summaryStatistics());
    Runnable r = () -> System.out.println("run " + words.size()); r.run();
    BiFunction<Integer, Integer, Integer> add = Integer::sum; BinaryOperator<Integer> mul = (a, b) -> a * b; System.out.println(add.apply(2, 3) + mul.apply(4, 5));
    LinkedHashMap<String, Integer> lm = words.stream().distinct().collect(Collectors.toMap(w -> w, String::length, (a, b) -> a, LinkedHashMap::new));
    System.out.println(lm);
    Iterable<Integer> it = () -> Arrays.asList(3, 1, 2).iterator();
    System.out.println(StreamSupport.stream(it.spliterator(), false).map(x -> x * 10).collect(Collectors.toList()));
    List<String> l2 = Arrays.asList("a", "b", "c");
    System.out.println(StreamSupport.stream(l2.spliterator(), false).count() + " " + l2.spliterator().estimateSize() + " " + l2.spliterator().hasCharacteristics(Spliterator.SIZED));
    Iterator<String> back = Spliterators.iterator(new ArrayList<>(l2).spliterator()); while (back.hasNext()) System.out.print(back.next()); System.out.println();
    Spliterator<String> sp = l2.spliterator(); sp.tryAdvance(x -> System.out.print("first " + x)); sp.forEachRemaining(x -> System.out.print(" " + x)); System.out.println();
  }
}
