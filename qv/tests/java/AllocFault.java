// Failed allocations in the rasterizer (a preloaded test library; see alloc_fault.cpp).
public class AllocFault {
    static {
        System.load(System.getProperty("pathon.allocfault"));
    }

    static native boolean active();
    static native void arm(int n);
    static native boolean disarm();
    static native void initialize(Object obj, Object out);
}
