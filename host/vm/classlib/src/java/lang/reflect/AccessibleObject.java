package java.lang.reflect;

public class AccessibleObject {
    boolean override;

    protected AccessibleObject() {
    }

    public void setAccessible(boolean flag) {
        override = flag;
    }

    @Deprecated
    public boolean isAccessible() {
        return override;
    }
}
