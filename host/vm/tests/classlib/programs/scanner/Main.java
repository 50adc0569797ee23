package scanner;

import java.util.*;
public class Main {
  public static void main(String[] a) {
    Scanner sc = new Scanner("12 abc -7 3.5 true\nsecond line here\n  42\n1,234 99999999999 x\n\nlast");
    System.out.println(sc.nextInt() + "|" + sc.next() + "|" + sc.hasNextInt() + "|" + sc.nextInt() + "|" + sc.nextDouble() + "|" + sc.nextBoolean());
    System.out.println("[" + sc.nextLine() + "][" + sc.nextLine() + "]");
    System.out.println(sc.nextInt() + " [" + sc.nextLine() + "] " + sc.nextInt());
    try { sc.nextInt(); } catch (InputMismatchException e) { System.out.println(e); }
    try { sc.nextInt(); } catch (InputMismatchException e) { System.out.println(e); }
    System.out.println(sc.next() + "|" + sc.hasNextInt() + "|[" + sc.nextLine() + "]|[" + sc.nextLine() + "]|" + sc.hasNextLine() + "|" + sc.nextLine() + "|" + sc.hasNextLine() + "|" + sc.hasNext());
    try { sc.nextLine(); } catch (NoSuchElementException e) { System.out.println(e); }
    try { sc.next(); } catch (NoSuchElementException e) { System.out.println(e); }
    Scanner s2 = new Scanner("a,b;;c").useDelimiter("[,;]"); while (s2.hasNext()) System.out.print("<" + s2.next() + ">"); System.out.println();
    Scanner s3 = new Scanner(new java.io.ByteArrayInputStream("5\n1 2 3 4 5\nname with spaces\r\nend".getBytes()));
    int n = s3.nextInt(); long sum = 0; for (int i = 0; i < n; i++) sum += s3.nextLong(); s3.nextLine(); System.out.println(sum + " " + s3.nextLine() + "|" + s3.next());
    s3.close(); try { s3.next(); } catch (IllegalStateException e) { System.out.println(e); }
    Scanner in = new Scanner(System.in); System.out.println(in.hasNext() + " " + in.hasNextLine());
  }
}
