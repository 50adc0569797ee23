package java.util;

// An instant in milliseconds since 1970-01-01T00:00:00Z, shown in the default time zone.
public class Date implements java.io.Serializable, Cloneable, Comparable<Date> {
    private static final long serialVersionUID = 7523967970034938905L;
    private static final String[] DAYS = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    private static final String[] MONTHS = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct",
                                             "Nov", "Dec" };

    private long fastTime;

    public Date() {
        this(System.currentTimeMillis());
    }

    public Date(long date) {
        fastTime = date;
    }

    public long getTime() {
        return fastTime;
    }

    public void setTime(long time) {
        fastTime = time;
    }

    public boolean before(Date when) {
        return fastTime < when.fastTime;
    }

    public boolean after(Date when) {
        return fastTime > when.fastTime;
    }

    public boolean equals(Object obj) {
        return obj instanceof Date && ((Date) obj).getTime() == getTime();
    }

    public int hashCode() {
        long t = getTime();
        return (int) t ^ (int) (t >> 32);
    }

    public int compareTo(Date anotherDate) {
        return Long.compare(getTime(), anotherDate.getTime());
    }

    public Object clone() {
        try {
            return super.clone();
        } catch (CloneNotSupportedException e) {
            throw new InternalError(e);
        }
    }

    // "EEE MMM dd HH:mm:ss zzz yyyy" in the default time zone, e.g. "Thu Jan 01 00:00:00 UTC 1970".
    public String toString() {
        long t = getTime();
        int[] f = localTime0(t);
        if (f == null) {
            return "Date(" + t + ")";
        }
        StringBuilder sb = new StringBuilder(28);
        sb.append(DAYS[f[6]]).append(' ').append(MONTHS[f[1]]).append(' ');
        two(sb, f[2]).append(' ');
        two(sb, f[3]).append(':');
        two(sb, f[4]).append(':');
        two(sb, f[5]).append(' ');
        sb.append(zoneName0(t)).append(' ').append(f[0]);
        return sb.toString();
    }

    private static StringBuilder two(StringBuilder sb, int v) {
        if (v < 10) {
            sb.append('0');
        }
        return sb.append(v);
    }

    // The local fields of the instant: {year, month 0-11, day of month, hour, minute, second,
    // day of week 0 (Sunday) to 6}; null when they cannot be had.
    static native int[] localTime0(long millis);

    // The short name of the default time zone at the instant.
    static native String zoneName0(long millis);
}
