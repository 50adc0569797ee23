import com.varden.sysmgt.storage.api.*;
import com.varden.sysmgt.storage.base.StorageDLL;

// A program that leaves the provider loaded: it never calls destructDllObject, so the
// provider's unload hook runs while the process ends. The exit status must still be 0.
//
// usage: ExitLoadedCheck <bridge library> <provider library name>   (sim library: -Dstavrin.sim)
public class ExitLoadedCheck {
    public static void main(String[] args) {
        System.load(System.getProperty("stavrin.sim"));
        RaidSim.install();
        System.loadLibrary(args[0]);
        StorageDLL d = new StorageDLL();
        int constructed = d.constructDllObject(args[1]);
        LongHolder status = new LongHolder();
        int ok = d.cConstructorOK(status);
        StorRet r = new StorRet();
        d.AdapterStatus(r, new StorAddr(), new AdapterStatus());
        boolean good = constructed == 0 && ok == 1 && status.value == 0 && r.iReturnCode == 0;
        System.out.println(good ? "provider loaded, leaving it so"
                : "FAIL construct " + constructed + ", ConstructorOK " + ok + " (" + status.value
                        + "), AdapterStatus " + r.iReturnCode);
        if (!good)
            System.exit(1);
    }
}
