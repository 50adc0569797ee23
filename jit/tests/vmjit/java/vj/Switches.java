package vj;

// Switches of every shape the compiler lowers (compare chains, jump tables, compare trees, the
// run-time search), run over every key of a range around their cases, their cases and the
// keys next to them, and both ends of the int range. Each shape prints the count of keys and a
// hash of its results, then its results for the keys -3 … 12.
public class Switches {
    // tableswitch, five cases: a jump table
    static int dense5(int k) {
        switch (k) {
        case 10: return 1;
        case 11: return 2;
        case 12: return 3;
        case 13: return 4;
        case 14: return 5;
        default: return -1;
        }
    }
    // tableswitch, four cases: compares
    static int small4(int k) {
        switch (k) {
        case 10: return 11;
        case 11: return 22;
        case 12: return 33;
        case 13: return 44;
        default: return k;
        }
    }
    // negative keys
    static int negative(int k) {
        switch (k) {
        case -3: return 30;
        case -2: return 20;
        case -1: return 10;
        case 0: return 0;
        case 1: return -10;
        case 2: return -20;
        case 3: return -30;
        default: return 99;
        }
    }
    // keys at the low end of the int range
    static int atMin(int k) {
        switch (k) {
        case Integer.MIN_VALUE: return 1;
        case Integer.MIN_VALUE + 1: return 2;
        case Integer.MIN_VALUE + 2: return 3;
        case Integer.MIN_VALUE + 3: return 4;
        case Integer.MIN_VALUE + 5: return 6;
        default: return 0;
        }
    }
    // keys at the high end of the int range
    static int atMax(int k) {
        switch (k) {
        case Integer.MAX_VALUE - 5: return 1;
        case Integer.MAX_VALUE - 4: return 2;
        case Integer.MAX_VALUE - 2: return 3;
        case Integer.MAX_VALUE - 1: return 4;
        case Integer.MAX_VALUE: return 5;
        default: return 0;
        }
    }
    // lookupswitch, eight sparse keys: compares
    static int sparse8(int k) {
        switch (k) {
        case -100000: return 1;
        case -500: return 2;
        case -7: return 3;
        case 0: return 4;
        case 9: return 5;
        case 64: return 6;
        case 4096: return 7;
        case 1073741824: return 8;
        default: return -1;
        }
    }
    // lookupswitch, forty sparse keys: a compare tree; every third key shares the next one's body
    static int bisect40(int k) {
        switch (k) {
        case -48184:
        case -47045:
            return 4;
        case -43954:
            return 7;
        case -42575:
        case -41956:
            return 13;
        case -41864:
            return 16;
        case -40114:
        case -40000:
            return 22;
        case -28182:
            return 25;
        case -24830:
        case -23442:
            return 31;
        case -23073:
            return 34;
        case -21459:
        case -20865:
            return 40;
        case -13268:
            return 43;
        case -10011:
        case -9192:
            return 49;
        case -1:
            return 52;
        case 0:
        case 1:
            return 58;
        case 17:
            return 61;
        case 550:
        case 590:
            return 67;
        case 1000:
            return 70;
        case 2520:
        case 3647:
            return 76;
        case 6038:
            return 79;
        case 9750:
        case 17949:
            return 85;
        case 20406:
            return 88;
        case 23799:
        case 27205:
            return 94;
        case 31891:
            return 97;
        case 31915:
        case 32925:
            return 103;
        case 35469:
            return 106;
        case 35803:
        case 36118:
            return 112;
        case 37400:
            return 115;
        case 45977:
        default: return -1;
        }
    }
    // lookupswitch, 150 keys spread over the int range: the run-time search
    static int spread150(int k) {
        switch (k) {
        case Integer.MIN_VALUE:
        case -2147483647:
            return 4;
        case -2147483646:
            return 7;
        case -2117304421:
            return 10;
        case -2080062304:
        case -2062841476:
            return 16;
        case -1978126439:
            return 19;
        case -1960660860:
            return 22;
        case -1959181492:
        case -1880795166:
            return 28;
        case -1828882596:
            return 31;
        case -1814957328:
            return 34;
        case -1800153596:
        case -1775374963:
            return 40;
        case -1753960312:
            return 43;
        case -1750613273:
            return 46;
        case -1742368866:
        case -1730380628:
            return 52;
        case -1663328608:
            return 55;
        case -1571672793:
            return 58;
        case -1519044231:
        case -1508428979:
            return 64;
        case -1422609177:
            return 67;
        case -1275128618:
            return 70;
        case -1248226174:
        case -1242742249:
            return 76;
        case -1122106945:
            return 79;
        case -1095703160:
            return 82;
        case -1010924970:
        case -1000000007:
            return 88;
        case -983724942:
            return 91;
        case -929018313:
            return 94;
        case -914567261:
        case -628127892:
            return 100;
        case -617219874:
            return 103;
        case -576170847:
            return 106;
        case -557056159:
        case -526732305:
            return 112;
        case -448853312:
            return 115;
        case -309771129:
            return 118;
        case -279083404:
        case -74299389:
            return 124;
        case -12211503:
            return 127;
        case -65536:
            return 130;
        case -60619:
        case -59059:
            return 136;
        case -55744:
            return 139;
        case -50947:
            return 142;
        case -50505:
        case -50063:
            return 148;
        case -48997:
            return 151;
        case -45461:
            return 154;
        case -45318:
        case -44187:
            return 160;
        case -43485:
            return 163;
        case -42939:
            return 166;
        case -42250:
        case -40534:
            return 172;
        case -39390:
            return 175;
        case -38857:
            return 178;
        case -38584:
        case -38571:
            return 184;
        case -37622:
            return 187;
        case -36400:
            return 190;
        case -32214:
        case -31330:
            return 196;
        case -27027:
            return 199;
        case -24505:
            return 202;
        case -23023:
        case -22815:
            return 208;
        case -22009:
            return 211;
        case -20254:
            return 214;
        case -14937:
        case -11492:
            return 220;
        case -10985:
            return 223;
        case -9815:
            return 226;
        case -8736:
        case -3965:
            return 232;
        case -1079:
            return 235;
        case -1:
            return 238;
        case 0:
        case 1:
            return 244;
        case 2:
            return 247;
        case 5993:
            return 250;
        case 7345:
        case 8762:
            return 256;
        case 11271:
            return 259;
        case 12506:
            return 262;
        case 12831:
        case 13312:
            return 268;
        case 13390:
            return 271;
        case 15041:
            return 274;
        case 16315:
        case 24076:
            return 280;
        case 26338:
            return 283;
        case 26546:
            return 286;
        case 27365:
        case 30407:
            return 292;
        case 31525:
            return 295;
        case 33176:
            return 298;
        case 33527:
        case 34411:
            return 304;
        case 34905:
            return 307;
        case 38909:
            return 310;
        case 40872:
        case 41756:
            return 316;
        case 42965:
            return 319;
        case 43173:
            return 322;
        case 43251:
        case 46176:
            return 328;
        case 49634:
            return 331;
        case 49907:
            return 334;
        case 51584:
        case 53248:
            return 340;
        case 54119:
            return 343;
        case 55887:
            return 346;
        case 58968:
        case 59228:
            return 352;
        case 61399:
            return 355;
        case 65535:
            return 358;
        case 66971908:
        case 99019832:
            return 364;
        case 162554483:
            return 367;
        case 351706984:
            return 370;
        case 392752568:
        case 433272108:
            return 376;
        case 501418735:
            return 379;
        case 508402712:
            return 382;
        case 860663313:
        case 867202351:
            return 388;
        case 945350894:
            return 391;
        case 955350895:
            return 394;
        case 999999937:
        case 1148084556:
            return 400;
        case 1205978420:
            return 403;
        case 1206481546:
            return 406;
        case 1230889184:
        case 1238089353:
            return 412;
        case 1259834540:
            return 415;
        case 1377486232:
            return 418;
        case 1500164005:
        case 1540669491:
            return 424;
        case 1697338286:
            return 427;
        case 2111125743:
            return 430;
        case 2123243884:
        case 2125755730:
            return 436;
        case 2130432323:
            return 439;
        case 2147483645:
            return 442;
        case 2147483646:
        case Integer.MAX_VALUE:
            return 448;
        default: return -1;
        }
    }
    // fall-through between cases and into the default
    static int fall(int k) {
        int r = k;
        switch (k) {
        case 1: r += 1;
        case 2: r += 10;
        case 3: r += 100; break;
        case 5: r += 1000;
        case 6: r -= 3;
        default: r += 7;
        case 8: r *= 2;
        }
        return r;
    }
    // switches in switches
    static int nested(int a, int b) {
        switch (a & 7) {
        case 0:
            switch (b) { case -1: return 1; case 0: return 2; case 1: return 3; default: return 4; }
        case 1:
        case 2:
            switch (b % 5) { case 0: return 10; case 1: return 11; case 2: return 12; case 3: return 13; case 4: return 14; default: return 15; }
        case 3:
            return b * 2;
        default:
            switch (b) { case 1000: return 5; case 2000: return 6; case -3000: return 7; }
            return 8 + a;
        }
    }
    // a state machine: locals kept in registers across the switch, jump-table targets that
    // loop back, a case that leaves the loop
    static int machine(int n) {
        int a = n, b = 1, c = 2, state = n & 7;
        for (int i = 0; i < 40; i++) {
            switch (state) {
            case 0: a += i; state = 1; break;
            case 1: b ^= a; state = (i & 1) == 0 ? 2 : 0; break;
            case 2: c += b - a; state = 3; break;
            case 3: a = c * 3; state = 5; continue;
            case 4: b = a + c; state = 6; break;
            case 5: c ^= i; state = 4; break;
            case 6: if (a > 1000) return a + b + c; state = 0; break;
            default: state = 0; a--; break;
            }
            b += 1;
        }
        return a * 31 + b * 7 + c;
    }
    // a sum over a loop with a compare chain inside
    static int chainLoop(int n) {
        int s = 0;
        for (int i = n - 10; i < n + 10; i++) {
            switch (i & 3) {
            case 0: s += i; break;
            case 1: s -= 2 * i; break;
            case 2: s ^= i;
            default: s++;
            }
        }
        return s;
    }
    // a char key
    static int kind(char c) {
        switch (c) {
        case 'a': case 'e': case 'i': case 'o': case 'u': return 1;
        case ' ': case '\t': case '\n': return 2;
        case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9': return 3;
        case '\uffff': return 4;
        default: return 0;
        }
    }
    // a constant key
    static int constant(int k) {
        final int three = 3;
        switch (three) {
        case 1: return k;
        case 3: return k + 3;
        default: return -k;
        }
    }
    // strings
    static int word(String s) {
        switch (s) {
        case "zero": return 0;
        case "one": return 1;
        case "two": return 2;
        case "Aa": return 10;
        case "BB": return 11;
        default: return -1;
        }
    }

    static final int[] BIG = {
        Integer.MIN_VALUE, -2147483647, -2147483646, -2117304421, -2080062304, -2062841476,
        -1978126439, -1960660860, -1959181492, -1880795166, -1828882596, -1814957328,
        -1800153596, -1775374963, -1753960312, -1750613273, -1742368866, -1730380628,
        -1663328608, -1571672793, -1519044231, -1508428979, -1422609177, -1275128618,
        -1248226174, -1242742249, -1122106945, -1095703160, -1010924970, -1000000007,
        -983724942, -929018313, -914567261, -628127892, -617219874, -576170847,
        -557056159, -526732305, -448853312, -309771129, -279083404, -74299389,
        -12211503, -65536, -60619, -59059, -55744, -50947,
        -50505, -50063, -48997, -45461, -45318, -44187,
        -43485, -42939, -42250, -40534, -39390, -38857,
        -38584, -38571, -37622, -36400, -32214, -31330,
        -27027, -24505, -23023, -22815, -22009, -20254,
        -14937, -11492, -10985, -9815, -8736, -3965,
        -1079, -1, 0, 1, 2, 5993,
        7345, 8762, 11271, 12506, 12831, 13312,
        13390, 15041, 16315, 24076, 26338, 26546,
        27365, 30407, 31525, 33176, 33527, 34411,
        34905, 38909, 40872, 41756, 42965, 43173,
        43251, 46176, 49634, 49907, 51584, 53248,
        54119, 55887, 58968, 59228, 61399, 65535,
        66971908, 99019832, 162554483, 351706984, 392752568, 433272108,
        501418735, 508402712, 860663313, 867202351, 945350894, 955350895,
        999999937, 1148084556, 1205978420, 1206481546, 1230889184, 1238089353,
        1259834540, 1377486232, 1500164005, 1540669491, 1697338286, 2111125743,
        2123243884, 2125755730, 2130432323, 2147483645, 2147483646, Integer.MAX_VALUE,
    };
    static final int[] BISECT = {
        -48184, -47045, -43954, -42575, -41956, -41864, -40114, -40000,
        -28182, -24830, -23442, -23073, -21459, -20865, -13268, -10011,
        -9192, -1, 0, 1, 17, 550, 590, 1000,
        2520, 3647, 6038, 9750, 17949, 20406, 23799, 27205,
        31891, 31915, 32925, 35469, 35803, 36118, 37400, 45977,
    };
    static final String[] SHAPES = {
        "dense5", "small4", "negative", "atMin", "atMax", "sparse8", "bisect40", "spread150", "fall",
        "nested", "machine", "chainLoop", "kind", "constant", "nine", "tenOf14", "tenOf15",
    };

    static int i_shape(int s, int k) {
        switch (s) {
        case 0: return dense5(k);
        case 1: return small4(k);
        case 2: return negative(k);
        case 3: return atMin(k);
        case 4: return atMax(k);
        case 5: return sparse8(k);
        case 6: return bisect40(k);
        case 7: return spread150(k);
        case 8: return fall(k);
        case 9: return nested(k, k >> 3) ^ nested(k >> 1, 1000) ^ nested(k, -3000);
        case 10: return machine(k);
        case 11: return chainLoop(k);
        case 12: return kind((char) k);
        case 13: return constant(k);
        case 14: return LookupShapes.nine(k);
        case 15: return LookupShapes.tenOf14(k);
        case 16: return LookupShapes.tenOf15(k);
        default: throw new IllegalArgumentException();
        }
    }

    // Every key from -300 to 300, both ends of the int range with their neighbours, and each
    // case key of the sparse shapes with its neighbours.
    static int[] i_keys() {
        int[] keys = new int[601 + 18 + 3 * (BIG.length + BISECT.length) + 6 * 9];
        int n = 0;
        for (int k = -300; k <= 300; k++) keys[n++] = k;
        for (int d = 0; d < 9; d++) { keys[n++] = Integer.MIN_VALUE + d; keys[n++] = Integer.MAX_VALUE - d; }
        for (int k : BIG) { keys[n++] = k - 1; keys[n++] = k; keys[n++] = k + 1; }
        for (int k : BISECT) { keys[n++] = k - 1; keys[n++] = k; keys[n++] = k + 1; }
        for (int d = -4; d <= 4; d++) {
            keys[n++] = 2147483640 + d; keys[n++] = 0xFFFF + d; keys[n++] = 100000 * d;
            keys[n++] = (1 << 30) + d; keys[n++] = 4096 + d; keys[n++] = -100000 + d;
        }
        return java.util.Arrays.copyOf(keys, n);
    }

    public static void main(String[] args) {
        int[] keys = i_keys();
        for (int s = 0; s < SHAPES.length; s++) {
            long hash = 17;
            for (int k : keys) hash = hash * 1000003 + i_shape(s, k);
            StringBuilder sample = new StringBuilder();
            for (int k = -3; k <= 12; k++) sample.append(' ').append(i_shape(s, k));
            System.out.println(SHAPES[s] + ": " + keys.length + " keys, hash " + Long.toHexString(hash) + ";" + sample);
        }
        String[] words = {"zero", "one", "two", "three", "Aa", "BB", "AaAa", "", "ONE"};
        StringBuilder w = new StringBuilder("word:");
        for (int r = 0; r < 3; r++)
            for (String s : words) w.append(' ').append(word(s));
        System.out.println(w);
    }
}
