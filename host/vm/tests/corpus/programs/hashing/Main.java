package hashing;

// Checksums and hashes computed in Java: CRC-32, Adler-32, FNV-1a (32 and 64 bit), murmur3 finaliser, a simple SHA-like mixer.
public class Main {
    static final int[] CRC_TABLE = new int[256];
    static {
        for (int n = 0; n < 256; n++) {
            int c = n;
            for (int k = 0; k < 8; k++) c = (c & 1) != 0 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
            CRC_TABLE[n] = c;
        }
    }

    static int crc32(byte[] data) {
        int c = 0xFFFFFFFF;
        for (byte b : data) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
        return ~c;
    }

    static int adler32(byte[] data) {
        int a = 1, b = 0;
        for (byte x : data) { a = (a + (x & 0xff)) % 65521; b = (b + a) % 65521; }
        return (b << 16) | a;
    }

    static int fnv32(byte[] data) {
        int h = 0x811C9DC5;
        for (byte b : data) { h ^= b & 0xff; h *= 16777619; }
        return h;
    }

    static long fnv64(byte[] data) {
        long h = 0xCBF29CE484222325L;
        for (byte b : data) { h ^= b & 0xff; h *= 0x100000001B3L; }
        return h;
    }

    static long fmix64(long k) {
        k ^= k >>> 33; k *= 0xff51afd7ed558ccdL; k ^= k >>> 33; k *= 0xc4ceb9fe1a85ec53L; k ^= k >>> 33;
        return k;
    }

    static int[] mix(byte[] data) {
        int[] h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a};
        for (int i = 0; i < data.length; i++) {
            int j = i & 3;
            h[j] = Integer.rotateLeft(h[j] ^ (data[i] & 0xff), 5) + h[(j + 1) & 3] * 0x9E3779B9;
            h[(j + 2) & 3] ^= h[j] >>> 7;
        }
        return h;
    }

    static String hex(int v) { String s = Integer.toHexString(v); while (s.length() < 8) s = "0" + s; return s; }

    public static void main(String[] args) {
        String[] inputs = {"", "a", "abc", "message digest", "The quick brown fox jumps over the lazy dog", "123456789"};
        for (String s : inputs) {
            byte[] d = s.getBytes();
            int[] m = mix(d);
            System.out.println("\"" + s + "\" crc32=" + hex(crc32(d)) + " adler32=" + hex(adler32(d)) + " fnv32=" + hex(fnv32(d))
                               + " fnv64=" + Long.toHexString(fnv64(d)) + " mix=" + hex(m[0]) + hex(m[1]) + hex(m[2]) + hex(m[3]));
        }
        // A megabyte of generated data.
        byte[] big = new byte[1 << 20];
        for (int i = 0; i < big.length; i++) big[i] = (byte) (i * 31 + (i >>> 8));
        System.out.println("big crc32=" + hex(crc32(big)) + " adler32=" + hex(adler32(big)) + " fnv64=" + Long.toHexString(fnv64(big)));
        long acc = 0;
        for (long i = 0; i < 1000; i++) acc += fmix64(i);
        System.out.println("fmix64 sum " + acc + " " + Long.toHexString(fmix64(0x123456789ABCDEFL)));
        // A small open-addressing hash table of our own.
        int cap = 1 << 12;
        long[] keys = new long[cap];
        int[] vals = new int[cap];
        boolean[] used = new boolean[cap];
        int collisions = 0;
        for (int i = 0; i < 3000; i++) {
            long k = fmix64(i * 7L) | 1;
            int slot = (int) (k ^ (k >>> 32)) & (cap - 1);
            while (used[slot] && keys[slot] != k) { slot = (slot + 1) & (cap - 1); collisions++; }
            used[slot] = true; keys[slot] = k; vals[slot] += i;
        }
        long check = 0;
        for (int i = 0; i < cap; i++) if (used[i]) check = check * 31 + vals[i];
        System.out.println("table collisions " + collisions + " check " + check);
    }
}
