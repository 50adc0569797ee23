package netio;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.OutputStream;
import java.net.ConnectException;
import java.net.InetAddress;
import java.net.ServerSocket;
import java.net.Socket;
import java.net.SocketTimeoutException;

// A loopback conversation: a server thread answers lines and echoes a large block; the client
// checks what comes back, what is ready to read, time-outs and a refused connection.
public class Main {
    static final int BIG = 200000;

    static int checksum(byte[] b, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            s = s * 31 + b[i];
        }
        return s;
    }

    static void readFully(InputStream in, byte[] b) throws IOException {
        int got = 0;
        while (got < b.length) {
            int n = in.read(b, got, b.length - got);
            if (n < 0) {
                throw new IOException("early end after " + got);
            }
            got += n;
        }
    }

    static class Server implements Runnable {
        final ServerSocket listener;
        String peer;
        Throwable failure;

        Server(ServerSocket listener) {
            this.listener = listener;
        }

        public void run() {
            try {
                Socket s = listener.accept();
                peer = s.getInetAddress().getHostAddress();
                BufferedReader r = new BufferedReader(new InputStreamReader(s.getInputStream(), "UTF-8"));
                OutputStream out = s.getOutputStream();
                String line;
                while (!(line = r.readLine()).equals("big")) {
                    out.write(("echo " + line.toUpperCase() + "\n").getBytes("UTF-8"));
                }
                // The reader has the line and nothing behind it: the block comes only after
                // this answer, so no part of it goes into the reader's buffer.
                out.write("ready\n".getBytes("UTF-8"));
                byte[] big = new byte[BIG];
                InputStream in = s.getInputStream();
                readFully(in, big);
                out.write(big);
                out.write("0123456789".getBytes("UTF-8"));
                int end = in.read();
                out.write(("end " + end + "\n").getBytes("UTF-8"));
                s.close();
            } catch (Throwable t) {
                failure = t;
            }
        }
    }

    public static void main(String[] args) throws Exception {
        InetAddress loopback = InetAddress.getLoopbackAddress();
        System.out.println("loopback " + loopback.getHostAddress() + " " + loopback.isLoopbackAddress());
        System.out.println("localhost " + InetAddress.getByName("localhost").getHostAddress());

        ServerSocket listener = new ServerSocket(0, 1, loopback);
        int port = listener.getLocalPort();
        System.out.println("listening: " + (port > 0));
        Server server = new Server(listener);
        Thread t = new Thread(server);
        t.start();

        Socket c = new Socket(loopback, port);
        System.out.println("connected to port: " + (c.getPort() == port));
        OutputStream out = c.getOutputStream();
        InputStream in = c.getInputStream();
        BufferedReader lines = null;
        for (String word : new String[] {"hello", "porting layer", "sockets"}) {
            out.write((word + "\n").getBytes("UTF-8"));
            StringBuilder sb = new StringBuilder();
            int ch;
            while ((ch = in.read()) != '\n') {
                sb.append((char) ch);
            }
            System.out.println(sb);
        }
        out.write("big\n".getBytes("UTF-8"));
        byte[] big = new byte[BIG];
        for (int i = 0; i < BIG; i++) {
            big[i] = (byte) (i ^ (i >> 9));
        }
        StringBuilder ready = new StringBuilder();
        int rc;
        while ((rc = in.read()) != '\n') {
            ready.append((char) rc);
        }
        System.out.println("server " + ready);
        out.write(big);
        byte[] back = new byte[BIG];
        readFully(in, back);
        System.out.println("big echo " + (checksum(back, BIG) == checksum(big, BIG)));
        System.out.println("first digit " + (char) in.read());
        // The rest of the ten digits came in one piece.
        while (in.available() < 9) {
            Thread.sleep(1);
        }
        System.out.println("available " + in.available());
        byte[] digits = new byte[9];
        readFully(in, digits);
        System.out.println("digits " + new String(digits, "UTF-8"));

        c.setSoTimeout(200);
        try {
            in.read();
            System.out.println("read without data");
        } catch (SocketTimeoutException e) {
            System.out.println("timed out: " + e.getMessage());
        }
        c.close();
        t.join();
        System.out.println("server peer " + server.peer + " failure " + server.failure);
        listener.close();

        ServerSocket quiet = new ServerSocket(0, 1, loopback);
        quiet.setSoTimeout(100);
        try {
            quiet.accept();
            System.out.println("accepted nobody");
        } catch (SocketTimeoutException e) {
            System.out.println("accept: " + e.getMessage());
        }
        int closedPort = quiet.getLocalPort();
        quiet.close();
        try {
            new Socket(loopback, closedPort);
            System.out.println("connected to a closed port");
        } catch (ConnectException e) {
            System.out.println("refused: " + e.getClass().getName());
        }
    }
}
