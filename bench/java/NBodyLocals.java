// The n-body simulation of the outer planets with every coordinate in a local of one method:
// double arithmetic, square roots and loops that the compiler takes without fields or arrays.
// Generated pairwise interactions (five bodies, ten pairs); prints the energy before and after.
public class NBodyLocals {
    static final double PI = 3.141592653589793, SOLAR_MASS = 4 * PI * PI, DAYS_PER_YEAR = 365.24;

    static double simulate(int steps) {
        double x0 = 0, y0 = 0, z0 = 0;
        double vx0 = 0 * DAYS_PER_YEAR, vy0 = 0 * DAYS_PER_YEAR, vz0 = 0 * DAYS_PER_YEAR;
        double m0 = 1 * SOLAR_MASS;
        double x1 = 4.84143144246472090e+00, y1 = -1.16032004402742839e+00, z1 = -1.03622044471123109e-01;
        double vx1 = 1.66007664274403694e-03 * DAYS_PER_YEAR, vy1 = 7.69901118419740425e-03 * DAYS_PER_YEAR, vz1 = -6.90460016972063023e-05 * DAYS_PER_YEAR;
        double m1 = 9.54791938424326609e-04 * SOLAR_MASS;
        double x2 = 8.34336671824457987e+00, y2 = 4.12479856412430479e+00, z2 = -4.03523417114321381e-01;
        double vx2 = -2.76742510726862411e-03 * DAYS_PER_YEAR, vy2 = 4.99852801234917238e-03 * DAYS_PER_YEAR, vz2 = 2.30417297573763929e-05 * DAYS_PER_YEAR;
        double m2 = 2.85885980666130812e-04 * SOLAR_MASS;
        double x3 = 1.28943695621391310e+01, y3 = -1.51111514016986312e+01, z3 = -2.23307578892655734e-01;
        double vx3 = 2.96460137564761618e-03 * DAYS_PER_YEAR, vy3 = 2.37847173959480950e-03 * DAYS_PER_YEAR, vz3 = -2.96589568540237556e-05 * DAYS_PER_YEAR;
        double m3 = 4.36624404335156298e-05 * SOLAR_MASS;
        double x4 = 1.53796971148509165e+01, y4 = -2.59193146099879641e+01, z4 = 1.79258772950371181e-01;
        double vx4 = 2.68067772490389322e-03 * DAYS_PER_YEAR, vy4 = 1.62824170038242295e-03 * DAYS_PER_YEAR, vz4 = -9.51592254519715870e-05 * DAYS_PER_YEAR;
        double m4 = 5.15138902046611451e-05 * SOLAR_MASS;
        // Momentum offset: the sun balances the planets.
        double px = vx1 * m1 + vx2 * m2 + vx3 * m3 + vx4 * m4;
        vx0 = -px / SOLAR_MASS;
        double py = vy1 * m1 + vy2 * m2 + vy3 * m3 + vy4 * m4;
        vy0 = -py / SOLAR_MASS;
        double pz = vz1 * m1 + vz2 * m2 + vz3 * m3 + vz4 * m4;
        vz0 = -pz / SOLAR_MASS;
        double dt = 0.01;
        for (int s = 0; s < steps; s++) {
            double dx, dy, dz, d2, mag;
            dx = x0 - x1; dy = y0 - y1; dz = z0 - z1;
            d2 = dx * dx + dy * dy + dz * dz;
            mag = dt / (d2 * Math.sqrt(d2));
            vx0 -= dx * m1 * mag; vy0 -= dy * m1 * mag; vz0 -= dz * m1 * mag;
            vx1 += dx * m0 * mag; vy1 += dy * m0 * mag; vz1 += dz * m0 * mag;
            dx = x0 - x2; dy = y0 - y2; dz = z0 - z2;
            d2 = dx * dx + dy * dy + dz * dz;
            mag = dt / (d2 * Math.sqrt(d2));
            vx0 -= dx * m2 * mag; vy0 -= dy * m2 * mag; vz0 -= dz * m2 * mag;
            vx2 += dx * m0 * mag; vy2 += dy * m0 * mag; vz2 += dz * m0 * mag;
            dx = x0 - x3; dy = y0 - y3; dz = z0 - z3;
            d2 = dx * dx + dy * dy + dz * dz;
            mag = dt / (d2 * Math.sqrt(d2));
            vx0 -= dx * m3 * mag; vy0 -= dy * m3 * mag; vz0 -= dz * m3 * mag;
            vx3 += dx * m0 * mag; vy3 += dy * m0 * mag; vz3 += dz * m0 * mag;
            dx = x0 - x4; dy = y0 - y4; dz = z0 - z4;
            d2 = dx * dx + dy * dy + dz * dz;
            mag = dt / (d2 * Math.sqrt(d2));
            vx0 -= dx * m4 * mag; vy0 -= dy * m4 * mag; vz0 -= dz * m4 * mag;
            vx4 += dx * m0 * mag; vy4 += dy * m0 * mag; vz4 += dz * m0 * mag;
            dx = x1 - x2; dy = y1 - y2; dz = z1 - z2;
            d2 = dx * dx + dy * dy + dz * dz;
            mag = dt / (d2 * Math.sqrt(d2));
            vx1 -= dx * m2 * mag; vy1 -= dy * m2 * mag; vz1 -= dz * m2 * mag;
            vx2 += dx * m1 * mag; vy2 += dy * m1 * mag; vz2 += dz * m1 * mag;
            dx = x1 - x3; dy = y1 - y3; dz = z1 - z3;
            d2 = dx * dx + dy * dy + dz * dz;
            mag = dt / (d2 * Math.sqrt(d2));
            vx1 -= dx * m3 * mag; vy1 -= dy * m3 * mag; vz1 -= dz * m3 * mag;
            vx3 += dx * m1 * mag; vy3 += dy * m1 * mag; vz3 += dz * m1 * mag;
            dx = x1 - x4; dy = y1 - y4; dz = z1 - z4;
            d2 = dx * dx + dy * dy + dz * dz;
            mag = dt / (d2 * Math.sqrt(d2));
            vx1 -= dx * m4 * mag; vy1 -= dy * m4 * mag; vz1 -= dz * m4 * mag;
            vx4 += dx * m1 * mag; vy4 += dy * m1 * mag; vz4 += dz * m1 * mag;
            dx = x2 - x3; dy = y2 - y3; dz = z2 - z3;
            d2 = dx * dx + dy * dy + dz * dz;
            mag = dt / (d2 * Math.sqrt(d2));
            vx2 -= dx * m3 * mag; vy2 -= dy * m3 * mag; vz2 -= dz * m3 * mag;
            vx3 += dx * m2 * mag; vy3 += dy * m2 * mag; vz3 += dz * m2 * mag;
            dx = x2 - x4; dy = y2 - y4; dz = z2 - z4;
            d2 = dx * dx + dy * dy + dz * dz;
            mag = dt / (d2 * Math.sqrt(d2));
            vx2 -= dx * m4 * mag; vy2 -= dy * m4 * mag; vz2 -= dz * m4 * mag;
            vx4 += dx * m2 * mag; vy4 += dy * m2 * mag; vz4 += dz * m2 * mag;
            dx = x3 - x4; dy = y3 - y4; dz = z3 - z4;
            d2 = dx * dx + dy * dy + dz * dz;
            mag = dt / (d2 * Math.sqrt(d2));
            vx3 -= dx * m4 * mag; vy3 -= dy * m4 * mag; vz3 -= dz * m4 * mag;
            vx4 += dx * m3 * mag; vy4 += dy * m3 * mag; vz4 += dz * m3 * mag;
            x0 += dt * vx0; y0 += dt * vy0; z0 += dt * vz0;
            x1 += dt * vx1; y1 += dt * vy1; z1 += dt * vz1;
            x2 += dt * vx2; y2 += dt * vy2; z2 += dt * vz2;
            x3 += dt * vx3; y3 += dt * vy3; z3 += dt * vz3;
            x4 += dt * vx4; y4 += dt * vy4; z4 += dt * vz4;
        }
        double e = 0;
        e += 0.5 * m0 * (vx0 * vx0 + vy0 * vy0 + vz0 * vz0);
        e += 0.5 * m1 * (vx1 * vx1 + vy1 * vy1 + vz1 * vz1);
        e += 0.5 * m2 * (vx2 * vx2 + vy2 * vy2 + vz2 * vz2);
        e += 0.5 * m3 * (vx3 * vx3 + vy3 * vy3 + vz3 * vz3);
        e += 0.5 * m4 * (vx4 * vx4 + vy4 * vy4 + vz4 * vz4);
        e -= m0 * m1 / Math.sqrt((x0 - x1) * (x0 - x1) + (y0 - y1) * (y0 - y1) + (z0 - z1) * (z0 - z1));
        e -= m0 * m2 / Math.sqrt((x0 - x2) * (x0 - x2) + (y0 - y2) * (y0 - y2) + (z0 - z2) * (z0 - z2));
        e -= m0 * m3 / Math.sqrt((x0 - x3) * (x0 - x3) + (y0 - y3) * (y0 - y3) + (z0 - z3) * (z0 - z3));
        e -= m0 * m4 / Math.sqrt((x0 - x4) * (x0 - x4) + (y0 - y4) * (y0 - y4) + (z0 - z4) * (z0 - z4));
        e -= m1 * m2 / Math.sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2) + (z1 - z2) * (z1 - z2));
        e -= m1 * m3 / Math.sqrt((x1 - x3) * (x1 - x3) + (y1 - y3) * (y1 - y3) + (z1 - z3) * (z1 - z3));
        e -= m1 * m4 / Math.sqrt((x1 - x4) * (x1 - x4) + (y1 - y4) * (y1 - y4) + (z1 - z4) * (z1 - z4));
        e -= m2 * m3 / Math.sqrt((x2 - x3) * (x2 - x3) + (y2 - y3) * (y2 - y3) + (z2 - z3) * (z2 - z3));
        e -= m2 * m4 / Math.sqrt((x2 - x4) * (x2 - x4) + (y2 - y4) * (y2 - y4) + (z2 - z4) * (z2 - z4));
        e -= m3 * m4 / Math.sqrt((x3 - x4) * (x3 - x4) + (y3 - y4) * (y3 - y4) + (z3 - z4) * (z3 - z4));
        return e;
    }

    public static void main(String[] args) {
        int steps = args.length > 0 ? Integer.parseInt(args[0]) : 300000;
        // The first calls are short: the long one runs compiled where the compiler is on.
        System.out.printf("%.9f%n", simulate(0));
        simulate(1);
        System.out.printf("%.9f%n", simulate(steps));
    }
}
