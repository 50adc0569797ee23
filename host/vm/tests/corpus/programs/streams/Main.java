package streams;

import java.util.*;
import java.util.stream.*;

// Sequential streams: sources, intermediate operations, collectors, primitive streams and their statistics.
public class Main {
    public static void main(String[] args) {
        List<String> words = Arrays.asList("delta", "alpha", "charlie", "bravo", "echo", "alpha", "foxtrot", "golf", "hotel", "india");
        System.out.println(words.stream().filter(w -> w.length() > 4).map(String::toUpperCase).sorted().distinct().collect(Collectors.toList()));
        TreeMap<Integer, Long> byLength = words.stream().collect(Collectors.groupingBy(String::length, TreeMap::new, Collectors.counting()));
        System.out.println(byLength);
        System.out.println(words.stream().collect(Collectors.joining(", ", "[", "]")));
        System.out.println(words.stream().mapToInt(String::length).summaryStatistics());
        System.out.println(IntStream.rangeClosed(1, 10).map(x -> x * x).filter(x -> x % 2 == 1).boxed().collect(Collectors.toList()));
        System.out.println(IntStream.range(0, 20).sum() + " " + LongStream.rangeClosed(1, 20).reduce(1, (a, b) -> a * b) + " "
                           + DoubleStream.of(1.5, 2.5, 3.0).average().getAsDouble() + " " + IntStream.empty().max().isPresent());
        System.out.println(Stream.iterate(1, x -> x * 3).limit(10).map(String::valueOf).collect(Collectors.joining("-")));
        System.out.println(words.stream().anyMatch(w -> w.startsWith("e")) + " " + words.stream().allMatch(w -> w.length() > 3) + " "
                           + words.stream().noneMatch(String::isEmpty) + " " + words.stream().findFirst().get() + " " + words.stream().count());
        System.out.println(words.stream().collect(Collectors.partitioningBy(w -> w.compareTo("d") < 0)));
        Map<Character, String> byInitial = words.stream().distinct().collect(Collectors.toMap(w -> w.charAt(0), w -> w, (a, b) -> a + "|" + b, TreeMap::new));
        System.out.println(byInitial);
        System.out.println(Arrays.stream(new int[]{5, 3, 8, 1}).sorted().mapToObj(Integer::toString).collect(Collectors.joining(",")));
        System.out.println("hello world".chars().filter(Character::isLetter).mapToObj(ch -> String.valueOf((char) ch)).collect(Collectors.joining()));
        List<List<Integer>> nested = Arrays.asList(Arrays.asList(1, 2), Arrays.asList(3), Arrays.<Integer>asList(), Arrays.asList(4, 5, 6));
        System.out.println(nested.stream().flatMap(List::stream).map(x -> x * 10).reduce(0, Integer::sum) + " "
                           + nested.stream().mapToInt(List::size).max().getAsInt());
        System.out.println(Stream.of("b", "a", "c").sorted(Comparator.reverseOrder()).collect(Collectors.toList()) + " "
                           + Stream.of(3, 1, 2).min(Comparator.naturalOrder()).get() + " " + IntStream.of(4, 4, 2).distinct().count());
        List<Integer> peeked = new ArrayList<>();
        System.out.println(IntStream.range(0, 100).peek(peeked::add).filter(x -> x > 5).findFirst().getAsInt() + " peeked " + peeked);
        TreeSet<String> window = words.stream().skip(3).limit(4).collect(Collectors.toCollection(TreeSet::new));
        System.out.println(window);
        System.out.println(words.stream().collect(Collectors.averagingInt(String::length)) + " "
                           + words.stream().collect(Collectors.summingInt(String::length)) + " "
                           + words.stream().map(String::length).collect(Collectors.toSet()).size());
    }
}
