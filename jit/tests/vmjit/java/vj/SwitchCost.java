package vj;

// Table switches in loops whose every case the profile shows equally often: no case pays for a
// test of its own in front of the switch, which the compiled loop keeps. Arguments: the calls of
// even32 and of even8 (each runs TRIPS trips).
public class SwitchCost {
    static final int TRIPS = 1024;

    // 32 cases, each taken once in 32 trips
    static int even32(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            switch (i & 31) {
            case 0: s += (i ^ 5) >> 1; break;
            case 1: s += (i ^ 42) >> 2; break;
            case 2: s += (i ^ 79) >> 3; break;
            case 3: s += (i ^ 116) >> 4; break;
            case 4: s += (i ^ 153) >> 5; break;
            case 5: s += (i ^ 190) >> 1; break;
            case 6: s += (i ^ 227) >> 2; break;
            case 7: s += (i ^ 264) >> 3; break;
            case 8: s += (i ^ 301) >> 4; break;
            case 9: s += (i ^ 338) >> 5; break;
            case 10: s += (i ^ 375) >> 1; break;
            case 11: s += (i ^ 412) >> 2; break;
            case 12: s += (i ^ 449) >> 3; break;
            case 13: s += (i ^ 486) >> 4; break;
            case 14: s += (i ^ 523) >> 5; break;
            case 15: s += (i ^ 560) >> 1; break;
            case 16: s += (i ^ 597) >> 2; break;
            case 17: s += (i ^ 634) >> 3; break;
            case 18: s += (i ^ 671) >> 4; break;
            case 19: s += (i ^ 708) >> 5; break;
            case 20: s += (i ^ 745) >> 1; break;
            case 21: s += (i ^ 782) >> 2; break;
            case 22: s += (i ^ 819) >> 3; break;
            case 23: s += (i ^ 856) >> 4; break;
            case 24: s += (i ^ 893) >> 5; break;
            case 25: s += (i ^ 930) >> 1; break;
            case 26: s += (i ^ 967) >> 2; break;
            case 27: s += (i ^ 1004) >> 3; break;
            case 28: s += (i ^ 1041) >> 4; break;
            case 29: s += (i ^ 1078) >> 5; break;
            case 30: s += (i ^ 1115) >> 1; break;
            case 31: s += (i ^ 1152) >> 2; break;
            default: s--;
            }
        }
        return s;
    }

    // 8 cases, each taken once in 8 trips
    static int even8(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            switch (i & 7) {
            case 0: s += (i ^ 5) >> 1; break;
            case 1: s += (i ^ 42) >> 2; break;
            case 2: s += (i ^ 79) >> 3; break;
            case 3: s += (i ^ 116) >> 4; break;
            case 4: s += (i ^ 153) >> 5; break;
            case 5: s += (i ^ 190) >> 1; break;
            case 6: s += (i ^ 227) >> 2; break;
            case 7: s += (i ^ 264) >> 3; break;
            default: s--;
            }
        }
        return s;
    }

    public static void main(String[] args) {
        int calls32 = Integer.parseInt(args[0]);
        int calls8 = Integer.parseInt(args[1]);
        long total = 0;
        for (int r = 0; r < calls32; r++)
            total += even32(TRIPS);
        System.out.println("even32 " + total);
        total = 0;
        for (int r = 0; r < calls8; r++)
            total += even8(TRIPS);
        System.out.println("even8 " + total);
    }
}
