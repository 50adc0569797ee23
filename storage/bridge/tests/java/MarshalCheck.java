import com.varden.sysmgt.storage.api.*;

// The record marshaller's conversions that no native calls, through test natives on a
// marshaller of the test library's own; expected values worked from the conversions' rules
// (fields in record order, text copied up to the record's room, holders through their
// getters, longs narrowed to and widened from 32 bits without sign).
class MarshalCheck {
    static native int slotOrder();
    static native int[] words();
    static native int[] storRetIn(StorRet r);
    static native int[] versionIn(Version v);
    static native int[] holderIn(int kind, Object holder);
    static native int deviceSizeOut2(DeviceSize s, int count, int size, int multiplier);
    static native int longIn(long v);
    static native long longOut(int v);
    static native int noOps(Object o);

    static void check(String what, long got, long want) { StorageCheck.check(what, got, want); }
    static void check(String what, String got, String want) { StorageCheck.check(what, got, want); }

    static String join(int[] v, int from, int to) {
        StringBuilder b = new StringBuilder();
        for (int i = from; i < to; i++)
            b.append(i > from ? " " : "").append(v[i]);
        return b.toString();
    }

    static void check() {
        check("marshaller slot order", slotOrder(), 0);
        check("marshaller words", join(words(), 0, 2), "1 0");

        StorRet r = new StorRet();
        r.iReturnCode = -7;
        r.iAPIReturnCode = 2;
        r.iIOCTLReturnCode = 3;
        r.iRetryNumber = 4;
        r.iunSignedReturnValue = 0x80000000;
        r.iSignedReturnValue = -6;
        check("StorRet in", join(storRetIn(r), 0, 7), "0 -7 2 3 4 -2147483648 -6");

        Version v = new Version();
        v.iMajorVersion = 5;
        v.iMinorVersion = -1;
        v.iMaintVersion = 7;
        v.baTextVersion = new byte[] {'A', 'B', 'C'};
        v.b3MValid = (byte) 0x83;
        v.bTextValid = 1;
        v.sResv = -2;
        int[] got = versionIn(v);
        check("Version in", join(got, 0, 7), "0 5 -1 7 131 1 -2");
        // Three text bytes copied, the other thirteen left as they were.
        check("Version in text", join(got, 7, 12), "65 66 67 238 238");
        v.baTextVersion = new byte[20];
        for (int i = 0; i < 20; i++)
            v.baTextVersion[i] = (byte) (100 + i);
        got = versionIn(v);
        check("Version in long text", got[7] + " " + got[22], "100 115");

        ShortHolder s = new ShortHolder();
        s.value = -1;
        check("short holder in", join(holderIn(0, s), 0, 2), "0 65535");
        LongHolder l = new LongHolder();
        l.value = 0x123456789L;
        check("long holder in: low half", join(holderIn(1, l), 0, 2), "0 " + 0x23456789);
        BooleanHolder z = new BooleanHolder();
        z.value = true;
        check("boolean holder in", join(holderIn(2, z), 0, 2), "0 1");
        // A holder without the getter, or whose getter throws: -2, the value left alone.
        check("short holder without getter", join(holderIn(0, new Object()), 0, 2), "-2 " + 0xEEEE);
        LongHolder throwing = new LongHolder() {
            public long getLong() { throw new IllegalStateException("no value"); }
        };
        check("long holder whose getter throws", join(holderIn(1, throwing), 0, 2), "-2 " + 0xEEEEEEEE);

        DeviceSize d = new DeviceSize();
        check("device size out (second form)", deviceSizeOut2(d, -1, 512, 1), 0);
        check("device size out values", d.lSectorCount + " " + d.lSectorSize + " " + d.lMultiplier,
                "4294967295 512 1");

        check("long in", longIn(0x1FFFFFFFFL), -1);
        check("long in low half", longIn(0x700000005L), 5);
        check("long out", longOut(-1), 0xFFFFFFFFL);
        check("long out small", longOut(9), 9);

        // The no-op slots answer 0 and change nothing.
        check("no-op slots", noOps(r), 34);
        check("no-op slots leave the object", r.iReturnCode + " " + r.iSignedReturnValue, "-7 -6");
        System.out.println("marshaller checked");
    }
}
