package stringbuilder;

// StringBuilder and StringBuffer: appends of every type, insert, delete, reverse, growth.
public class Main {
    public static void main(String[] args) {
        StringBuilder sb = new StringBuilder();
        sb.append(true).append(' ').append('c').append(' ').append(42).append(' ').append(-7L).append(' ').append(1.25f).append(' ')
          .append(-0.5).append(' ').append((Object) null).append(' ').append((String) null).append(' ').append(new char[]{'x', 'y'})
          .append(' ').append("abcdef", 2, 4).append(' ').append(Integer.MIN_VALUE).append(' ').append(Long.MIN_VALUE)
          .append(' ').append(Float.NaN).append(' ').append(Double.NEGATIVE_INFINITY).append(' ').append(new StringBuilder("inner"));
        System.out.println(sb + " len=" + sb.length());
        sb.setLength(0);
        sb.append("0123456789");
        sb.insert(0, "<").insert(sb.length(), '>').insert(5, 3.5).insert(1, true).insert(2, new char[]{'#', '#'});
        System.out.println(sb);
        sb.delete(1, 4).deleteCharAt(0).replace(0, 3, "REPLACED").reverse();
        System.out.println(sb + " " + sb.indexOf("DE") + " " + sb.lastIndexOf("5") + " " + sb.charAt(2));
        sb.setCharAt(0, '!');
        sb.setLength(5);
        System.out.println("[" + sb + "] " + sb.length());
        sb.setLength(8);
        System.out.println(sb.toString().replace('\0', '_') + " " + sb.length());
        // Growth well past the initial capacity.
        StringBuilder big = new StringBuilder(4);
        for (int i = 0; i < 5000; i++) big.append(i % 10);
        int digitSum = 0;
        for (int i = 0; i < big.length(); i++) digitSum += big.charAt(i) - '0';
        System.out.println(big.length() + " " + digitSum + " " + big.substring(4990) + " " + big.subSequence(0, 3));
        // StringBuffer behaves the same (its methods are synchronized).
        StringBuffer buf = new StringBuffer("buffer");
        buf.append(1).append('!').insert(0, "a ").reverse();
        System.out.println(buf + " " + buf.length());
        // Reverse keeps surrogate pairs together.
        StringBuilder pair = new StringBuilder("a\ud83d\ude00b");
        pair.reverse();
        System.out.println((int) pair.charAt(0) + " " + (int) pair.charAt(1) + " " + (int) pair.charAt(2) + " " + (int) pair.charAt(3));
        try {
            new StringBuilder("abc").insert(5, "x");
        } catch (StringIndexOutOfBoundsException e) {
            System.out.println("caught " + e.getClass().getName());
        }
        try {
            new StringBuilder("abc").charAt(3);
        } catch (IndexOutOfBoundsException e) {
            System.out.println("caught " + e.getClass().getName());
        }
        // A table built with padding.
        StringBuilder table = new StringBuilder();
        String[] names = {"one", "three", "eleven"};
        for (int i = 0; i < names.length; i++) {
            table.append(names[i]);
            for (int p = names[i].length(); p < 8; p++) table.append('.');
            table.append(i * i * 1000).append('\n');
        }
        System.out.print(table);
        System.out.println(new StringBuilder("abc").toString().compareTo("abd") < 0);
    }
}
