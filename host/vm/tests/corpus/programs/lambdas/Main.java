package lambdas;

import java.util.*;
import java.util.function.*;

// Lambdas and method references (invokedynamic): captures of every type, all kinds of method
// references, the java.util.function interfaces with boxing and widening, and the default methods of
// Comparator, Map, List and Iterable that take them.
public class Main {
    interface TriFunction<A, B, C, R> { R apply(A a, B b, C c); default TriFunction<A, B, C, String> described() { return (a, b, c) -> "<" + apply(a, b, c) + ">"; } }

    static class Person {
        final String name; final int age; final double height;
        Person(String name, int age, double height) { this.name = name; this.age = age; this.height = height; }
        Person(String name) { this(name, 0, 0); }
        String getName() { return name; }
        int getAge() { return age; }
        double getHeight() { return height; }
        public String toString() { return name + "/" + age; }
    }

    static class Base { String hello() { return "Base.hello"; } }
    static class Derived extends Base {
        @Override String hello() { return "Derived.hello"; }
        Supplier<String> viaSuper() { return super::hello; }
        Supplier<String> viaThis() { return this::hello; }
    }

    static int twice(int x) { return 2 * x; }
    static IntUnaryOperator fibRef;

    public static void main(String[] args) {
        int i = 7; long l = 1L << 40; double d = 0.5; char c = 'q'; boolean z = true; String s = "str"; int[] arr = {1, 2, 3};
        Supplier<String> cap = () -> i + " " + l + " " + d + " " + c + " " + z + " " + s + " " + arr.length;
        System.out.println(cap.get());
        arr[0] = 100;   // captured reference sees the change
        IntSupplier sum = () -> arr[0] + arr[1] + arr[2];
        System.out.println(sum.getAsInt());
        // Method references of every kind.
        Function<String, Integer> parse = Integer::parseInt;          // static
        String prefix = "pre-";
        Function<String, String> bound = prefix::concat;               // bound instance
        Function<String, Integer> unbound = String::length;            // unbound instance
        Function<String, Person> ctor = Person::new;                   // constructor
        IntFunction<int[]> arrayCtor = int[]::new;                     // array constructor
        IntUnaryOperator stat = Main::twice;
        System.out.println(parse.apply("42") + " " + bound.apply("fix") + " " + unbound.apply("four") + " " + ctor.apply("ann") + " "
                           + arrayCtor.apply(5).length + " " + stat.applyAsInt(21));
        Derived der = new Derived();
        System.out.println(der.viaSuper().get() + " " + der.viaThis().get());
        // Boxing, unboxing and widening across functional interfaces.
        Function<Integer, Integer> boxed = x -> x * x;
        ToLongFunction<Integer> widen = x -> x;
        DoubleUnaryOperator half = x -> x / 2;
        LongBinaryOperator lmul = (a, b) -> a * b;
        BiFunction<Double, Integer, Double> mix = (a, b) -> a + b;
        Predicate<String> empty = String::isEmpty;
        System.out.println(boxed.apply(12) + " " + widen.applyAsLong(Integer.MAX_VALUE) + " " + half.applyAsDouble(5) + " " + lmul.applyAsLong(l, 3)
                           + " " + mix.apply(1.5, 2) + " " + empty.negate().test("") + " " + empty.or(x -> x.startsWith("a")).test("abc"));
        // Composition and currying.
        Function<Integer, Integer> plus1 = x -> x + 1, times3 = x -> x * 3;
        System.out.println(plus1.andThen(times3).apply(4) + " " + plus1.compose(times3).apply(4) + " " + Function.<Integer>identity().apply(9));
        Function<Integer, Function<Integer, Function<Integer, Integer>>> curried = a -> b -> cc -> a * 100 + b * 10 + cc;
        System.out.println(curried.apply(1).apply(2).apply(3));
        TriFunction<Integer, Long, String, String> tri = (a, b, str) -> str + (a + b);
        System.out.println(tri.described().apply(1, 2L, "sum="));
        BinaryOperator<Integer> max = BinaryOperator.maxBy(Comparator.<Integer>naturalOrder());
        UnaryOperator<String> upper = String::toUpperCase;
        System.out.println(max.apply(3, 9) + " " + upper.apply("shout"));
        // Recursion through a static field.
        fibRef = n -> n < 2 ? n : fibRef.applyAsInt(n - 1) + fibRef.applyAsInt(n - 2);
        System.out.println("fib " + fibRef.applyAsInt(20));
        // Collections with lambdas.
        List<Person> people = new ArrayList<>(Arrays.asList(new Person("cid", 30, 1.8), new Person("ann", 25, 1.6), new Person("bob", 30, 1.7),
                                                            new Person("dan", 25, 1.9), new Person("eve", 41, 1.65)));
        people.sort(Comparator.comparing(Person::getAge).thenComparing(Person::getName, Comparator.reverseOrder()));
        System.out.println(people);
        people.sort(Comparator.comparingDouble(Person::getHeight).reversed());
        System.out.println(people);
        people.sort(Comparator.comparingInt((Person p) -> p.name.charAt(0)).thenComparingInt(Person::getAge));
        System.out.println(people);
        Map<Integer, List<String>> byAge = new TreeMap<>();
        for (Person p : people) byAge.computeIfAbsent(p.age, k -> new ArrayList<>()).add(p.name);
        System.out.println(byAge);
        Map<String, Integer> counts = new TreeMap<>();
        for (String w : "a b a c b a".split(" ")) counts.merge(w, 1, Integer::sum);
        StringBuilder sb = new StringBuilder();
        counts.forEach((k, v) -> sb.append(k).append('=').append(v).append(';'));
        System.out.println(sb);
        List<Integer> nums = new ArrayList<>();
        for (int k = 0; k < 12; k++) nums.add(k);
        nums.removeIf(x -> x % 3 == 0);
        nums.replaceAll(x -> x * x);
        StringBuilder sb2 = new StringBuilder();
        nums.forEach(x -> sb2.append(x).append(','));
        System.out.println(sb2);
        Optional<String> first = Optional.of("value").map(String::toUpperCase).filter(v -> v.length() > 3);
        System.out.println(first.orElse("none") + " " + Optional.empty().isPresent() + " " + Optional.ofNullable(null).map(Object::toString).orElseGet(() -> "lazy"));
        Runnable[] tasks = new Runnable[3];
        StringBuilder ran = new StringBuilder();
        for (int k = 0; k < tasks.length; k++) { final int id = k; tasks[k] = () -> ran.append("task").append(id).append(' '); }
        for (Runnable t : tasks) t.run();
        System.out.println(ran);
        Comparator<String> byLen = (a, b) -> Integer.compare(a.length(), b.length());
        String[] words = {"ccc", "a", "bb", "dddd", "ee"};
        Arrays.sort(words, byLen.thenComparing(Comparator.naturalOrder()));
        System.out.println(Arrays.toString(words));
        BiConsumer<List<String>, String> adder = List::add;
        List<String> target = new ArrayList<>();
        adder.accept(target, "x");
        adder.andThen((lst, v) -> lst.add(v + v)).accept(target, "y");
        System.out.println(target);
        Supplier<List<String>> factory = ArrayList::new;
        List<String> made = factory.get();
        made.add("made");
        System.out.println(made + " " + ((Function<Object, String>) String::valueOf).apply(null));
    }
}
