package jarmanifest;

import java.util.*;
import java.util.jar.*;
public class Main {
  public static void main(String[] a) throws Exception {
    JarFile jf = new JarFile(a[0]);
    Manifest m = jf.getManifest();
    Attributes main = m.getMainAttributes();
    System.out.println(main.getValue(Attributes.Name.MAIN_CLASS) + "|" + main.getValue("class-path") + "|" + main.getValue("X-Unicode") + "|" + main.get(Attributes.Name.MANIFEST_VERSION) + "|" + main.getValue("Missing"));
    System.out.println(main.size() + " " + new TreeSet<String>(toStrings(main.keySet())));
    TreeMap<String, Attributes> es = new TreeMap<>(m.getEntries());
    for (Map.Entry<String, Attributes> e : es.entrySet()) System.out.println(e.getKey() + " -> " + e.getValue());
    System.out.println(m.getAttributes("demo/Main.class").getValue("SHA-256-Digest"));
    java.io.ByteArrayOutputStream bo = new java.io.ByteArrayOutputStream(); Manifest m2 = new Manifest(); m2.getMainAttributes().put(Attributes.Name.MANIFEST_VERSION, "1.0"); m2.getMainAttributes().putValue("Main-Class", "x.Y"); m2.write(bo); System.out.println(bo.toString("UTF-8").replace("\r\n", "|"));
    Manifest m3 = new Manifest(new java.io.ByteArrayInputStream(bo.toByteArray())); System.out.println(m3.getMainAttributes().getValue("main-class") + " " + m3.equals(m2));
    try { new Manifest(new java.io.ByteArrayInputStream("Bad line\n".getBytes())); } catch (java.io.IOException e) { System.out.println(e); }
    try { new Attributes.Name("bad name"); } catch (IllegalArgumentException e) { System.out.println(e); }
    jf.close();
  }
  static List<String> toStrings(Set<Object> s) { List<String> r = new ArrayList<>(); for (Object o : s) r.add(o.toString()); return r; }
}
