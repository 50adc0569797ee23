package vj;

// A switch of 200 cases in a loop, and a local read only after a long run of code past the loop:
// the next-use distances the switch averages over its cases sum past the 16-bit range. Wrapped,
// the sum read as a local without a next reference on the loop's second sweep after a distance on
// its first (the debug build's check of the distances stopped the compiler).
public class SwitchDistances {
    static int f(int n) {
        int v = n * 3;
        int s = 0;
        for (int i = 0; i < n; i++) {
            switch ((i * 7) & 255) {
                case 0: case 1: case 2: s += 2; break;
                case 3: case 4: case 5: s += 5; break;
                case 6: case 7: case 8: s += 8; break;
                case 9: case 10: case 11: s += 11; break;
                case 12: case 13: case 14: s += 14; break;
                case 15: case 16: case 17: s += 17; break;
                case 18: case 19: case 20: s += 20; break;
                case 21: case 22: case 23: s += 23; break;
                case 24: case 25: case 26: s += 26; break;
                case 27: case 28: case 29: s += 29; break;
                case 30: case 31: case 32: s += 32; break;
                case 33: case 34: case 35: s += 35; break;
                case 36: case 37: case 38: s += 38; break;
                case 39: case 40: case 41: s += 41; break;
                case 42: case 43: case 44: s += 44; break;
                case 45: case 46: case 47: s += 47; break;
                case 48: case 49: case 50: s += 50; break;
                case 51: case 52: case 53: s += 53; break;
                case 54: case 55: case 56: s += 56; break;
                case 57: case 58: case 59: s += 59; break;
                case 60: case 61: case 62: s += 62; break;
                case 63: case 64: case 65: s += 65; break;
                case 66: case 67: case 68: s += 68; break;
                case 69: case 70: case 71: s += 71; break;
                case 72: case 73: case 74: s += 74; break;
                case 75: case 76: case 77: s += 77; break;
                case 78: case 79: case 80: s += 80; break;
                case 81: case 82: case 83: s += 83; break;
                case 84: case 85: case 86: s += 86; break;
                case 87: case 88: case 89: s += 89; break;
                case 90: case 91: case 92: s += 92; break;
                case 93: case 94: case 95: s += 95; break;
                case 96: case 97: case 98: s += 98; break;
                case 99: case 100: case 101: s += 101; break;
                case 102: case 103: case 104: s += 104; break;
                case 105: case 106: case 107: s += 107; break;
                case 108: case 109: case 110: s += 110; break;
                case 111: case 112: case 113: s += 113; break;
                case 114: case 115: case 116: s += 116; break;
                case 117: case 118: case 119: s += 119; break;
                case 120: case 121: case 122: s += 122; break;
                case 123: case 124: case 125: s += 125; break;
                case 126: case 127: case 128: s += 128; break;
                case 129: case 130: case 131: s += 131; break;
                case 132: case 133: case 134: s += 134; break;
                case 135: case 136: case 137: s += 137; break;
                case 138: case 139: case 140: s += 140; break;
                case 141: case 142: case 143: s += 143; break;
                case 144: case 145: case 146: s += 146; break;
                case 147: case 148: case 149: s += 149; break;
                case 150: case 151: case 152: s += 152; break;
                case 153: case 154: case 155: s += 155; break;
                case 156: case 157: case 158: s += 158; break;
                case 159: case 160: case 161: s += 161; break;
                case 162: case 163: case 164: s += 164; break;
                case 165: case 166: case 167: s += 167; break;
                case 168: case 169: case 170: s += 170; break;
                case 171: case 172: case 173: s += 173; break;
                case 174: case 175: case 176: s += 176; break;
                case 177: case 178: case 179: s += 179; break;
                case 180: case 181: case 182: s += 182; break;
                case 183: case 184: case 185: s += 185; break;
                case 186: case 187: case 188: s += 188; break;
                case 189: case 190: case 191: s += 191; break;
                case 192: case 193: case 194: s += 194; break;
                case 195: case 196: case 197: s += 197; break;
                case 198: case 199:
                default: s -= 1;
            }
        }
        s = s * 3 + 0 ^ (s >>> 3);
        s = s * 3 + 1 ^ (s >>> 3);
        s = s * 3 + 2 ^ (s >>> 3);
        s = s * 3 + 3 ^ (s >>> 3);
        s = s * 3 + 4 ^ (s >>> 3);
        s = s * 3 + 5 ^ (s >>> 3);
        s = s * 3 + 6 ^ (s >>> 3);
        s = s * 3 + 7 ^ (s >>> 3);
        s = s * 3 + 8 ^ (s >>> 3);
        s = s * 3 + 9 ^ (s >>> 3);
        s = s * 3 + 10 ^ (s >>> 3);
        s = s * 3 + 11 ^ (s >>> 3);
        s = s * 3 + 12 ^ (s >>> 3);
        s = s * 3 + 13 ^ (s >>> 3);
        s = s * 3 + 14 ^ (s >>> 3);
        s = s * 3 + 15 ^ (s >>> 3);
        s = s * 3 + 16 ^ (s >>> 3);
        s = s * 3 + 17 ^ (s >>> 3);
        s = s * 3 + 18 ^ (s >>> 3);
        s = s * 3 + 19 ^ (s >>> 3);
        s = s * 3 + 20 ^ (s >>> 3);
        s = s * 3 + 21 ^ (s >>> 3);
        s = s * 3 + 22 ^ (s >>> 3);
        s = s * 3 + 23 ^ (s >>> 3);
        s = s * 3 + 24 ^ (s >>> 3);
        s = s * 3 + 25 ^ (s >>> 3);
        s = s * 3 + 26 ^ (s >>> 3);
        s = s * 3 + 27 ^ (s >>> 3);
        s = s * 3 + 28 ^ (s >>> 3);
        s = s * 3 + 29 ^ (s >>> 3);
        s = s * 3 + 30 ^ (s >>> 3);
        s = s * 3 + 31 ^ (s >>> 3);
        s = s * 3 + 32 ^ (s >>> 3);
        s = s * 3 + 33 ^ (s >>> 3);
        s = s * 3 + 34 ^ (s >>> 3);
        s = s * 3 + 35 ^ (s >>> 3);
        s = s * 3 + 36 ^ (s >>> 3);
        s = s * 3 + 37 ^ (s >>> 3);
        s = s * 3 + 38 ^ (s >>> 3);
        s = s * 3 + 39 ^ (s >>> 3);
        s = s * 3 + 40 ^ (s >>> 3);
        s = s * 3 + 41 ^ (s >>> 3);
        s = s * 3 + 42 ^ (s >>> 3);
        s = s * 3 + 43 ^ (s >>> 3);
        s = s * 3 + 44 ^ (s >>> 3);
        s = s * 3 + 45 ^ (s >>> 3);
        s = s * 3 + 46 ^ (s >>> 3);
        s = s * 3 + 47 ^ (s >>> 3);
        s = s * 3 + 48 ^ (s >>> 3);
        s = s * 3 + 49 ^ (s >>> 3);
        s = s * 3 + 50 ^ (s >>> 3);
        s = s * 3 + 51 ^ (s >>> 3);
        s = s * 3 + 52 ^ (s >>> 3);
        s = s * 3 + 53 ^ (s >>> 3);
        s = s * 3 + 54 ^ (s >>> 3);
        return s + v;
    }

    public static void main(String[] args) {
        int t = 0;
        for (int k = 0; k < 3; k++) {
            int r = f(300 + k);
            System.out.println("f(" + (300 + k) + ") = " + r);
            t += r;
        }
        System.out.println("sum " + t);
    }
}
