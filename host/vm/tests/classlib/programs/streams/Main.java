package streams;

import java.util.*;
import java.util.function.*;
import java.util.stream.*;
public class Main {
  public static void main(String[] a) {
    List<String> words = Arrays.asList("apple", "banana", "cherry", "date", "fig", "grape", "kiwi", "banana", "apple");
    System.out.println(words.stream().filter(new Predicate<String>() { public boolean test(String s) { return s.length() > 4; } }).map(new Function<String, String>() { public String apply(String s) { return s.toUpperCase(); } }).collect(Collectors.toList()));
    System.out.println(words.stream().distinct().sorted().collect(Collectors.joining(", ", "[", "]")));
    System.out.println(words.stream().collect(Collectors.groupingBy(new Function<String, Integer>() { public Integer apply(String s) { return s.length(); } })));
    System.out.println(words.stream().collect(Collectors.groupingBy(new Function<String, Character>() { public Character apply(String s) { return s.charAt(0); } }, new Supplier<TreeMap<Character,Long>>() { public TreeMap<Character,Long> get() { return new TreeMap<>(); } }, Collectors.counting())));
    System.out.println(words.stream().collect(Collectors.partitioningBy(new Predicate<String>() { public boolean test(String s) { return s.contains("a"); } })));
    System.out.println(words.stream().distinct().collect(Collectors.toMap(new Function<String, String>() { public String apply(String s) { return s; } }, new Function<String, Integer>() { public Integer apply(String s) { return s.length(); } })));
    try { words.stream().collect(Collectors.toMap(new Function<String, String>() { public String apply(String s) { return s; } }, new Function<String, Integer>() { public Integer apply(String s) { return s.length(); } })); } catch (IllegalStateException e) { System.out.println(e.getMessage()); }
    System.out.println(IntStream.range(0, 10).sum() + " " + IntStream.rangeClosed(1, 5).map(new IntUnaryOperator() { public int applyAsInt(int x) { return x * x; } }).boxed().collect(Collectors.toList()) + " " + IntStream.of(3, 1, 2).sorted().boxed().collect(Collectors.toList()) + " " + IntStream.range(0, 5).average() + " " + IntStream.empty().max() + " " + IntStream.of(4, 9).summaryStatistics());
    System.out.println(Stream.iterate(1, new UnaryOperator<Integer>() { public Integer apply(Integer x) { return x * 2; } }).limit(10).collect(Collectors.toList()));
    final StringBuilder log = new StringBuilder();
    Optional<Integer> first = Stream.of(5, 6, 7, 8).peek(new Consumer<Integer>() { public void accept(Integer x) { log.append("p").append(x); } }).filter(new Predicate<Integer>() { public boolean test(Integer x) { return x % 2 == 0; } }).findFirst();
    System.out.println(first + " " + log);
    final StringBuilder log2 = new StringBuilder();
    long c = words.stream().peek(new Consumer<String>() { public void accept(String s) { log2.append(s.charAt(0)); } }).map(new Function<String, Integer>() { public Integer apply(String s) { return s.length(); } }).count();
    System.out.println(c + " [" + log2 + "]");
    System.out.println(Stream.of("a", "b", "c").reduce("", new BinaryOperator<String>() { public String apply(String x, String y) { return x + y; } }) + " " + Stream.of(3, 9, 2).max(Comparator.<Integer>naturalOrder()) + " " + Stream.of(1, 2, 3, 4).anyMatch(new Predicate<Integer>() { public boolean test(Integer x) { return x > 3; } }) + Stream.of(1, 2).allMatch(new Predicate<Integer>() { public boolean test(Integer x) { return x > 1; } }) + Stream.empty().findAny());
    System.out.println(Arrays.stream(new int[]{5, 3, 8}).map(new IntUnaryOperator() { public int applyAsInt(int x) { return -x; } }).min() + " " + Arrays.toString(Arrays.stream(new String[]{"x", "y"}).toArray(new IntFunction<String[]>() { public String[] apply(int n) { return new String[n]; } })) + " " + "hello".chars().filter(new IntPredicate() { public boolean test(int ch) { return ch == 'l'; } }).count() + " " + DoubleStream.of(0.1, 0.2, 0.3).sum() + " " + LongStream.rangeClosed(1, 20).reduce(1, new LongBinaryOperator() { public long applyAsLong(long x, long y) { return x * y; } }));
    System.out.println(Stream.of(Arrays.asList(1, 2), Arrays.asList(3), Collections.<Integer>emptyList()).flatMap(new Function<List<Integer>, Stream<Integer>>() { public Stream<Integer> apply(List<Integer> l) { return l.stream(); } }).map(new Function<Integer, String>() { public String apply(Integer i) { return String.valueOf(i); } }).collect(Collectors.joining("-")));
    System.out.println(words.stream().collect(Collectors.averagingInt(new ToIntFunction<String>() { public int applyAsInt(String x) { return x.length(); } })) + " " + words.stream().collect(Collectors.summingInt(new ToIntFunction<String>() { public int applyAsInt(String x) { return x.length(); } })) + " " + words.stream().collect(Collectors.summarizingInt(new ToIntFunction<String>() { public int applyAsInt(String x) { return x.length(); } })) + " " + words.stream().skip(7).collect(Collectors.toSet()) + " " + words.stream().collect(Collectors.mapping(new Function<String, Integer>() { public Integer apply(String s) { return s.length(); } }, Collectors.toCollection(new Supplier<TreeSet<Integer>>() { public TreeSet<Integer> get() { return new TreeSet<>(); } }))));
    Random r = new Random(42);
    System.out.println(r.ints(8, 0, 10).boxed().collect(Collectors.toList()) + " " + r.ints(5, -3, 1000).sum() + " " + r.ints(3).boxed().collect(Collectors.toList()) + " " + r.doubles(2).sum() + " " + r.ints(4, 0, 16).boxed().collect(Collectors.toList()));
    Stream<Integer> s = Stream.of(1); s.count(); try { s.count(); } catch (IllegalStateException e) { System.out.println(e.getMessage()); }
  }
}
