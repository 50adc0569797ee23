package vj;

// Methods whose try region always throws: the code after the handler is reached only through
// it, and every loop there counts as handler code. Loop straightening lays those loops out in
// order, each first with the exit paths behind it, which already take in the loops that follow;
// a later loop of two inner loops was once laid out a second time from its header (the new block
// order one block too long), and the method was given up.
public class HandlerOnlyLoops {
  static int[] arr = new int[40];

  // a counted loop, then a loop of two counted inner loops
  static int twoInner(int n) {
    int s = 0;
    try {
      if (true) throw new IllegalStateException();
    } catch (RuntimeException e) {
      s += e.getClass().getName().length();
    }
    for (int i = 0; i < n; i++) s += arr[i];
    for (int i = 1; i < n; i++) {
      for (int j = 0; j < i; j++) s += arr[j];
      for (int j = i; j > 0; j--) s ^= j;
    }
    return s;
  }

  // the same after a finally, the inner loops a while and a do-while, the outer one a while
  static long whileAndDo(int n, long acc) {
    int k = 0;
    try {
      acc = n - 1;
      if (true) throw new ArithmeticException();
    } catch (ArithmeticException e) {
      acc += 3;
    } finally {
      acc++;
    }
    while (k < n) acc += arr[k++];
    while (--k > 0) {
      int j = k;
      while (j < n) acc ^= arr[j++];
      do acc += j; while (--j > k);
    }
    return acc;
  }

  // three loops in a row, the last of three inner loops
  static int threeInner(int n) {
    int s = 1;
    try {
      s = arr[n];
      if (true) throw new ArrayIndexOutOfBoundsException();
    } catch (ArrayIndexOutOfBoundsException e) {
      s = 7;
    }
    for (int i = 0; i < n; i++) s += i;
    for (int i = n; i > 0; i--) s -= arr[i];
    for (int i = 0; i < n; i++) {
      for (int j = 0; j < 3; j++) s += arr[i + j];
      for (int j = 0; j < i; j++) s ^= j << 2;
      for (int j = 5; j > i; j--) s -= j;
    }
    return s;
  }

  public static void main(String[] args) {
    for (int i = 0; i < 40; i++) arr[i] = i * 7 - 3;
    for (int r = 0; r < 3; r++) {
      System.out.println("twoInner " + twoInner(10 + r));
      System.out.println("whileAndDo " + whileAndDo(9 + r, r * 11L));
      System.out.println("threeInner " + threeInner(6 + r));
    }
  }
}
