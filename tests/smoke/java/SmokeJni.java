public class SmokeJni {
    static native int add(int a, int b);
    static native void squareAll(int[] a);
    static native String greet(String who);
    static native void fail();
    static native void crashAtExit();

    public static void main(String[] args) {
        System.loadLibrary("vexasmoke");
        System.out.println("sum=" + add(40, 2));
        int[] a = {1, 2, 3, 4};
        squareAll(a);
        StringBuilder sb = new StringBuilder();
        for (int i = 0; i < a.length; i++) {
            if (i > 0) sb.append(',');
            sb.append(a[i]);
        }
        System.out.println("squares=" + sb);
        System.out.println("greeting=" + greet("qemu"));
        try {
            fail();
            System.out.println("no exception");
        } catch (IllegalStateException e) {
            System.out.println("native threw: " + e);
        }
        // "crash-at-exit": all of the above, then the process crashes on its way out.
        if (args.length > 0 && args[0].equals("crash-at-exit"))
            crashAtExit();
    }
}
