// The simulated RAID driver in this process (a test library of its own).
public class RaidSim {
    static native void install();
    static native void setTaskDrive(int drive);
    static native void setImplementation(int level);
    static native void setFeature(int index, int value);
    static native void setTableRecords(int n);
    static native int fruByte(int i);
    static native int deviceState(int channel, int target);
    static native int driveState(int drive);
    static native String tones();
}
