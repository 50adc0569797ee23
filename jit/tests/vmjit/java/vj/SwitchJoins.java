package vj;

// Switches whose targets expect their values in registers of their own (vj.SwitchJoinsCode, in
// bytecode): the table switch from every key of -12 … 12 and both extremes, the lookup switch
// from arrays of its keys, their neighbours and other values, each for loops of 0 … 24 steps.
public class SwitchJoins {
    static final int[] EXTREMES = {Integer.MIN_VALUE, Integer.MIN_VALUE + 1, Integer.MAX_VALUE - 1, Integer.MAX_VALUE};
    static final int[][] KEY_SETS = {
        {Integer.MIN_VALUE, -1000, -1, 0, 7, 1000, Integer.MAX_VALUE, 5},
        {-1001, -999, -2, 1, 6, 8, 999, 1001},
        {7, 7, 1000, 1000, -1, -1, Integer.MAX_VALUE, Integer.MIN_VALUE},
        {Integer.MIN_VALUE + 1, Integer.MAX_VALUE - 1, 0, 0, -1000, 3, 4, 2},
    };

    public static void main(String[] args) {
        for (int round = 0; round < 2; round++) {
            StringBuilder s = new StringBuilder("table");
            for (int k = -12; k <= 12; k++)
                for (int steps = 0; steps <= 24; steps += 3)
                    s.append(' ').append(SwitchJoinsCode.table(k, steps));
            for (int k : EXTREMES)
                for (int steps = 0; steps <= 24; steps += 3)
                    s.append(' ').append(SwitchJoinsCode.table(k, steps));
            System.out.println(s);
            s = new StringBuilder("lookup");
            for (int[] keys : KEY_SETS)
                for (int steps = 0; steps <= 24; steps++)
                    s.append(' ').append(SwitchJoinsCode.lookup(keys, steps));
            System.out.println(s);
        }
    }
}
