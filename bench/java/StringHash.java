import java.util.HashMap;
import java.util.Map;

// Strings and hashing: building keys with StringBuilder, HashMap counting, String.hashCode and a CRC-32.
public class StringHash {
    public static void main(String[] args) {
        int n = args.length > 0 ? Integer.parseInt(args[0]) : 200000;
        int[] table = new int[256];
        for (int i = 0; i < 256; i++) {
            int c = i;
            for (int k = 0; k < 8; k++) c = (c & 1) != 0 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
            table[i] = c;
        }
        Map<String, Integer> counts = new HashMap<String, Integer>();
        StringBuilder sb = new StringBuilder();
        int crc = 0xFFFFFFFF;
        long hashes = 0;
        for (int i = 0; i < n; i++) {
            sb.setLength(0);
            sb.append("key").append(i % 5003).append('-').append(Integer.toHexString(i * 2654435761L > 0 ? i : -i));
            String key = sb.toString();
            String shortKey = key.substring(0, key.indexOf('-'));
            Integer c = counts.get(shortKey);
            counts.put(shortKey, c == null ? 1 : c + 1);
            hashes += key.hashCode();
            for (int j = 0; j < key.length(); j++) crc = table[(crc ^ key.charAt(j)) & 0xff] ^ (crc >>> 8);
        }
        System.out.println(counts.size() + " keys, key7 " + counts.get("key7") + ", hash sum " + hashes + ", crc " + Integer.toHexString(~crc));
    }
}
