import com.varden.sysmgt.storage.api.*;
import com.varden.sysmgt.storage.base.StorageDLL;

import java.util.Arrays;

// The bridge against a provider whose replies do not fit what it was given (the StubReplies
// library beside the bridge): it reports more bytes moved than each buffer holds, and its
// logical-drive table comes back shorter than its count word or larger than any buffer.
// Only the bytes of the native buffer (4 x iBlockLength) reach the Java array, the rest of
// a longer array keeps its contents, and iBytesXferLen says how many came back. Prints a line
// per check, FAIL lines for mismatches; the exit status is 1 when a check failed.
//
// usage: ReplyLimitsCheck <bridge library> <provider library name>
public class ReplyLimitsCheck {
    static int failures;

    static void check(String what, long got, long want) {
        if (got != want) {
            failures++;
            System.out.println("FAIL " + what + ": got " + got + ", want " + want);
        }
    }

    static StorAddr a() { return new StorAddr(); }

    // A buffer of `block` 4-byte units whose Java array is longer, filled with 0x5A.
    static DataBuffer roomy(int block) {
        DataBuffer b = new DataBuffer(4 * block, 0);
        b.byteArray = new byte[4096];
        Arrays.fill(b.byteArray, (byte) 0x5A);
        return b;
    }

    // The provider's bytes in the native buffer's part of the array, the array's own beyond.
    static void checkBack(String what, DataBuffer b) {
        int bytes = 4 * b.iBlockLength;
        check(what + " iBytesXferLen", b.iBytesXferLen, bytes);
        int wrong = 0;
        for (int i = 0; i < b.byteArray.length; i++)
            if (b.byteArray[i] != (i < bytes ? (byte) 0xAB : (byte) 0x5A))
                wrong++;
        check(what + " bytes not as expected", wrong, 0);
    }

    static void checkStates(String what, LdTable t, int... states) {
        VirtDrvParms[] d = {t.oVirtDrv0, t.oVirtDrv1, t.oVirtDrv2, t.oVirtDrv3, t.oVirtDrv4,
                t.oVirtDrv5, t.oVirtDrv6, t.oVirtDrv7};
        for (int i = 0; i < d.length; i++)
            check(what + " drive " + i + " bState", d[i].bState, states[i]);
    }

    public static void main(String[] args) {
        System.loadLibrary(args[0]);
        StorageDLL d = new StorageDLL();
        check("construct", d.constructDllObject(args[1]), 0);
        LongHolder status = new LongHolder();
        check("cConstructorOK", d.cConstructorOK(status), 1);

        StorRet r = new StorRet();
        DataBuffer page = roomy(4);
        d.ReadModePageCmnd(r, a(), page, 8);
        check("ReadModePageCmnd code", r.iReturnCode, 0);
        checkBack("ReadModePageCmnd", page);

        DataBuffer x = roomy(8), y = roomy(2);
        d.ReadDevice(r, a(), new TransferParms(), x, y, 0, 0, (byte) 0);
        check("ReadDevice code", r.iReturnCode, 0);
        checkBack("ReadDevice first buffer", x);
        checkBack("ReadDevice second buffer", y);

        DataBuffer cdb = new DataBuffer(6, 6), in = roomy(9), out = roomy(1), sense = roomy(5);
        d.ExecDeviceCmnd(r, a(), cdb, in, out, sense, 30, 1, (byte) 1, (byte) 1);
        check("ExecDeviceCmnd code", r.iReturnCode, 0);
        checkBack("ExecDeviceCmnd in", in);
        checkBack("ExecDeviceCmnd out", out);
        checkBack("ExecDeviceCmnd sense", sense);
        System.out.println("transfer lengths within the buffers");

        LdTable t = new LdTable();
        d.GetVirtDevLdTable(r, a(), t, 3);
        check("two records code", r.iReturnCode, 0);
        checkStates("two records", t, 0x42, 0x42, 0, 0, 0, 0, 0, 0);
        t = new LdTable();
        t.oVirtDrv0.bState = 9;
        d.GetVirtDevLdTable(r, a(), t, 1);
        check("short table code", r.iReturnCode, 0);
        checkStates("short table", t, 0, 0, 0, 0, 0, 0, 0, 0);
        t = new LdTable();
        d.GetVirtDevLdTable(r, a(), t, 2);
        check("table beyond memory code", r.iReturnCode, -3);
        System.out.println("drive tables within their replies");

        check("destruct", d.destructDllObject(), 0);
        System.out.println(failures == 0 ? "done" : failures + " checks failed");
        System.exit(failures == 0 ? 0 : 1);
    }
}
