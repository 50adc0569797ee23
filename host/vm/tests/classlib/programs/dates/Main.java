package dates;

import java.util.ArrayList;
import java.util.Collections;
import java.util.Date;
import java.util.List;

// java.util.Date: construction, getTime and setTime, order and equality, and toString in the
// default time zone ("EEE MMM dd HH:mm:ss zzz yyyy") for instants around the epoch, leap days,
// both daylight-saving changes of common zones, both ends of 32-bit seconds and far past 2038.
// The tests run it under several TZ settings.
public class Main {
    public static void main(String[] args) {
        long[] instants = {
            0L, -1L, 1L, 999L, -999L, 86_399_999L, 951_782_400_000L /* 2000-02-29 */, 1_078_012_799_999L,
            1_710_054_000_000L /* 2024-03-10 07:00Z */, 1_710_050_400_000L, 1_730_613_600_000L /* 2024-11-03 06:00Z */,
            1_730_617_200_000L, 1_711_846_800_000L /* 2024-03-31 01:00Z */, 1_729_990_800_000L, 2_147_483_647_000L,
            2_147_483_648_000L, -2_147_483_648_000L, -2_147_483_649_000L, 4_102_444_800_000L /* 2100-01-01 */,
            253_402_300_799_000L /* 9999-12-31 */, -2_208_988_800_000L /* 1900-01-01 */, 1_234_567_890_123L,
        };
        List<Date> dates = new ArrayList<>();
        for (long t : instants) {
            Date d = new Date(t);
            dates.add(d);
            System.out.println(t + " " + d.getTime() + " " + d + " " + d.hashCode());
        }
        Date a = new Date(5000L);
        Date b = new Date(5000L);
        Date c = (Date) a.clone();
        c.setTime(7000L);
        System.out.println(a.equals(b) + " " + a.equals(c) + " " + a.before(c) + " " + a.after(c) + " " + c.after(a)
                + " " + a.compareTo(b) + " " + a.compareTo(c) + " " + c.compareTo(a) + " " + c.getTime() + " "
                + a.equals("x"));
        Collections.sort(dates);
        System.out.println(dates.get(0).getTime() + " .. " + dates.get(dates.size() - 1).getTime());
        long before = System.currentTimeMillis();
        Date now = new Date();
        long after = System.currentTimeMillis();
        System.out.println("now within: " + (now.getTime() >= before && now.getTime() <= after));
    }
}
