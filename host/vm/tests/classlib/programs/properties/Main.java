package properties;

import java.util.*;
import java.io.*;
public class Main {
  public static void main(String[] a) throws IOException {
    Properties p = new Properties();
    p.load(new StringReader("# comment\n! another\nname = Widget\ncolor:blue\nsize 10\nmulti = one \\\n    two \\\n  three\nescaped\\ key = a\\tb\\u0041\\\\\nempty=\n  spaced   =   value with spaces  \nkey\\:colon=x\nlast"));
    System.out.println(p);
    System.out.println(p.getProperty("name") + "|" + p.getProperty("multi") + "|" + p.getProperty("escaped key") + "|" + p.getProperty("empty") + "|" + p.getProperty("spaced") + "|" + p.getProperty("key:colon") + "|" + p.getProperty("last") + "|" + p.getProperty("missing", "dflt") + "|" + p.size());
    Properties q = new Properties(p); q.setProperty("name", "Override"); q.setProperty("extra", "1");
    System.out.println(q.getProperty("name") + " " + q.getProperty("color") + " " + q.size() + " " + new TreeSet<String>(q.stringPropertyNames()));
    q.list(System.out);
    ThreadLocal<Integer> tl = new ThreadLocal<Integer>() { protected Integer initialValue() { return 5; } };
    System.out.println(tl.get()); tl.set(7); System.out.println(tl.get()); tl.remove(); System.out.println(tl.get());
  }
}
