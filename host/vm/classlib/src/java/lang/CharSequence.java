package java.lang;

public interface CharSequence {
    int length();

    char charAt(int index);

    CharSequence subSequence(int start, int end);

    public String toString();

    public default java.util.stream.IntStream chars() {
        int n = length();
        int[] values = new int[n];
        for (int i = 0; i < n; i++) {
            values[i] = charAt(i);
        }
        return java.util.stream.IntStream.of(values);
    }

    public default java.util.stream.IntStream codePoints() {
        String s = toString();
        int n = s.codePointCount(0, s.length());
        int[] values = new int[n];
        for (int i = 0, k = 0; k < n; k++) {
            int cp = s.codePointAt(i);
            values[k] = cp;
            i += Character.charCount(cp);
        }
        return java.util.stream.IntStream.of(values);
    }
}
