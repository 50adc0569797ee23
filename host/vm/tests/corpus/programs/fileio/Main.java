package fileio;

import java.io.BufferedReader;
import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.FileInputStream;
import java.io.FileNotFoundException;
import java.io.FileOutputStream;
import java.io.FileReader;
import java.io.FileWriter;
import java.io.IOException;
import java.io.PrintWriter;

// Files written, appended, read back, skipped through and measured with available(); data and
// text streams over files; the failures of opening what cannot be opened. The first argument
// names this run's files (in the working folder).
public class Main {
    static int checksum(byte[] b, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            s = s * 31 + b[i];
        }
        return s;
    }

    public static void main(String[] args) throws IOException {
        String tag = args.length > 0 ? args[0] : "plain";
        String path = "fileio-" + tag + ".bin";

        byte[] block = new byte[5000];
        for (int i = 0; i < block.length; i++) {
            block[i] = (byte) (i * 7 + i / 256);
        }
        FileOutputStream out = new FileOutputStream(path);
        out.write(block);
        out.write(42);
        out.close();
        FileOutputStream app = new FileOutputStream(path, true);
        app.write("tail".getBytes("UTF-8"));
        app.close();

        FileInputStream in = new FileInputStream(path);
        System.out.println("available at start: " + in.available());
        byte[] buf = new byte[100];
        int n = in.read(buf);
        System.out.println("read " + n + " checksum " + checksum(buf, n));
        System.out.println("available after read: " + in.available());
        System.out.println("skipped " + in.skip(4000));
        System.out.println("available after skip: " + in.available());
        int total = 0, b;
        byte[] rest = new byte[2000];
        while ((n = in.read(rest, total, rest.length - total)) > 0) {
            total += n;
        }
        System.out.println("rest " + total + " checksum " + checksum(rest, total) + " last "
                + (char) rest[total - 1]);
        System.out.println("at end: " + in.read() + " available " + in.available());
        in.close();

        String dataPath = "fileio-" + tag + ".dat";
        DataOutputStream dout = new DataOutputStream(new FileOutputStream(dataPath));
        dout.writeInt(0x12345678);
        dout.writeLong(-5L);
        dout.writeUTF("porting layer");
        dout.writeDouble(2.5);
        dout.close();
        DataInputStream din = new DataInputStream(new FileInputStream(dataPath));
        System.out.println("data: " + Integer.toHexString(din.readInt()) + " " + din.readLong() + " "
                + din.readUTF() + " " + din.readDouble());
        din.close();

        String textPath = "fileio-" + tag + ".txt";
        PrintWriter w = new PrintWriter(new FileWriter(textPath));
        for (int i = 1; i <= 3; i++) {
            w.println("line " + i + " of " + tag.length());
        }
        w.close();
        BufferedReader r = new BufferedReader(new FileReader(textPath));
        String line;
        while ((line = r.readLine()) != null) {
            System.out.println("text: " + line);
        }
        r.close();

        // Truncation on a new open for writing.
        new FileOutputStream(path).close();
        FileInputStream empty = new FileInputStream(path);
        System.out.println("after truncation: " + empty.available() + " " + empty.read());
        empty.close();

        try {
            new FileInputStream("fileio-" + tag + "-missing/none.bin");
            System.out.println("opened a missing file");
        } catch (FileNotFoundException e) {
            System.out.println("missing: " + e.getMessage());
        }
        try {
            new FileOutputStream(".");
            System.out.println("opened a folder for writing");
        } catch (FileNotFoundException e) {
            System.out.println("folder: " + e.getMessage());
        }
    }
}
