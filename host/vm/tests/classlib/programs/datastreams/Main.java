package datastreams;

import java.io.*;
import java.util.*;
import java.util.concurrent.atomic.*;
public class Main {
  public static void main(String[] a) throws IOException {
    ByteArrayOutputStream bo = new ByteArrayOutputStream(); DataOutputStream d = new DataOutputStream(bo);
    d.writeInt(-2); d.writeLong(1L << 40); d.writeDouble(Math.PI); d.writeFloat(1.5f); d.writeUTF("héllo\u0000€"); d.writeBoolean(true); d.writeShort(-300); d.writeChar('Z'); d.writeBytes("ab"); d.writeChars("cd");
    System.out.println(d.size() + " " + Arrays.toString(bo.toByteArray()));
    DataInputStream in = new DataInputStream(new ByteArrayInputStream(bo.toByteArray()));
    System.out.println(in.readInt() + " " + in.readLong() + " " + in.readDouble() + " " + in.readFloat() + " " + in.readUTF() + " " + in.readBoolean() + " " + in.readShort() + " " + in.readChar() + " " + (char) in.readByte() + in.readUnsignedByte() + " " + in.readChar() + in.readChar());
    try { in.readInt(); } catch (EOFException e) { System.out.println(e); }
    String f = a.length > 0 ? a[0] : System.getProperty("java.io.tmpdir", "/tmp") + "/vexavm-classlib-datastreams.txt";
    FileWriter fw = new FileWriter(f); PrintWriter pw = new PrintWriter(new BufferedWriter(fw)); for (int i = 0; i < 5; i++) pw.println("line " + i + " ü"); pw.close();
    BufferedReader br = new BufferedReader(new FileReader(f)); String s; int n = 0; while ((s = br.readLine()) != null) { n++; System.out.println(s); } br.close();
    try { new FileReader("/nonexistent/x.txt"); } catch (FileNotFoundException e) { System.out.println("FNF " + e.getMessage()); }
    AtomicInteger ai = new AtomicInteger(5); System.out.println(ai.incrementAndGet() + " " + ai.getAndAdd(10) + " " + ai + " " + ai.compareAndSet(16, 1) + " " + ai.get());
    AtomicLong al = new AtomicLong(); al.addAndGet(1L << 33); System.out.println(al + " " + al.decrementAndGet());
    AtomicReference<String> ar = new AtomicReference<>("x"); ar.compareAndSet("x", "y"); System.out.println(ar + " " + new AtomicBoolean(true));
  }
}
