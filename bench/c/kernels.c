/*
 * The C twins of bench/java/Kernels.java, for bench/run.sh -k (built with gcc -O2 -m32): the
 * same kernels, warm-up and repetitions, so that the difference of the instructions two sizes
 * execute divided by the difference of their trips is the cost of one trip.
 *   kernels KERNEL N
 */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { WARM = 12000, WARM_TRIPS = 4, REPS = 200, CAP = 5000 };

typedef struct { double x, y, z, vx, vy, vz, mass; } body_t;

#define KERNEL __attribute__((noinline)) static

KERNEL int sum_length(const int *a, int len)
{
    int s = 0;
    for (int i = 0; i < len; i++) s += a[i];
    return s;
}

KERNEL int sum_to(const int *a, int n)
{
    int s = 0;
    for (int i = 0; i < n; i++) s += a[i];
    return s;
}

KERNEL int reused(const int *a, int n)
{
    int s = 0;
    for (int i = 0; i < n; i++) s += a[i] * 3 + (a[i] ^ i) - (a[i] >> 2);
    return s;
}

KERNEL int filter3(const int *a, const int *w, int n)
{
    int s = 0;
    for (int i = 0; i < n; i++) {
        int t = 0;
        for (int k = 0; k < 3; k++) t += a[i + k] * w[k];
        s += t >> 4;
    }
    return s;
}

KERNEL double squares(const double *a, int n)
{
    double s = 0;
    for (int i = 0; i < n; i++) s += a[i] * a[i];
    return s;
}

KERNEL float squares_float(const float *a, int n)
{
    float s = 0;
    for (int i = 0; i < n; i++) s += a[i] * a[i];
    return s;
}

KERNEL double dot(const double *a, const double *b, int n)
{
    double s = 0;
    for (int i = 0; i < n; i++) s += a[i] * b[i];
    return s;
}

KERNEL double recurrence(double x, double c, int n)
{
    for (int i = 0; i < n; i++) x = x * 0.75 + c;
    return x;
}

KERNEL double recurrence2(double x, double a, double b, int n)
{
    double y = 0;
    for (int i = 0; i < n; i++) {
        x = x * a + b;
        y = y + x * 0.5;
    }
    return x + y;
}

/* the interface call: through a table of one function, which gcc is kept from seeing (noipa) */
typedef struct { int (*next)(int); } step_t;

static int triple_next(int v) { return v * 3 + 1; }

__attribute__((noipa)) static int icall(const step_t *s, int n)
{
    int t = 0;
    for (int i = 0; i < n; i++) t += s->next(i);
    return t;
}

KERNEL int const_index(int (*rows)[4], int n)
{
    int s = 0;
    for (int i = 0; i < n; i++) {
        const int *v = rows[i & 7];
        s += v[0] * v[1] + v[2] - v[3];
    }
    return s;
}

KERNEL int stride3(const int *a, int n)
{
    int s = 0, j = 0;
    for (int i = 0; i < n; i++, j += 3) s += a[i];
    return s + j;
}

KERNEL int array_copy(const int *a, int *b, int n)
{
    int s = 0;
    for (int i = 0; i < n; i++) {
        memmove(b, a + (i & 7), 4 * sizeof(int));
        s += b[i & 3];
    }
    return s;
}

KERNEL int filter4(const int *a, const int *c, int n)
{
    int s = 0;
    for (int i = 0; i < n; i++) {
        int t = 0;
        for (int k = 0; k < 4; k++) t += a[i + k] * c[k];
        s += t >> 4;
    }
    return s;
}

/* the twin of a synchronized method calling another of the same object: no lock */
KERNEL int sync_inc(int *count, const int *a, int n)
{
    for (int i = 0; i < n; i++) {
        *count += a[i];
        *count += 1;
    }
    return *count;
}

KERNEL void advance(body_t *bs, int nb, double dt)
{
    for (int i = 0; i < nb; i++) {
        body_t *b = &bs[i];
        for (int j = i + 1; j < nb; j++) {
            body_t *c = &bs[j];
            double dx = b->x - c->x, dy = b->y - c->y, dz = b->z - c->z;
            double d2 = dx * dx + dy * dy + dz * dz;
            double mag = dt / (d2 * sqrt(d2));
            b->vx -= dx * c->mass * mag; b->vy -= dy * c->mass * mag; b->vz -= dz * c->mass * mag;
            c->vx += dx * b->mass * mag; c->vy += dy * b->mass * mag; c->vz += dz * b->mass * mag;
        }
    }
    for (int i = 0; i < nb; i++) {
        bs[i].x += dt * bs[i].vx; bs[i].y += dt * bs[i].vy; bs[i].z += dt * bs[i].vz;
    }
}

KERNEL double nbody(body_t *bs, int n)
{
    for (int i = 0; i < n; i++) advance(bs, 5, 0.001);
    return bs[1].x + bs[4].vz;
}

KERNEL double nbody_arrays(double *x, double *y, double *z, double *vx, double *vy, double *vz,
                          const double *m, int n)
{
    double dt = 0.001;
    for (int s = 0; s < n; s++) {
        for (int i = 0; i < 5; i++) {
            for (int j = i + 1; j < 5; j++) {
                double dx = x[i] - x[j], dy = y[i] - y[j], dz = z[i] - z[j];
                double d2 = dx * dx + dy * dy + dz * dz;
                double mag = dt / (d2 * sqrt(d2));
                vx[i] -= dx * m[j] * mag; vy[i] -= dy * m[j] * mag; vz[i] -= dz * m[j] * mag;
                vx[j] += dx * m[i] * mag; vy[j] += dy * m[i] * mag; vz[j] += dz * m[i] * mag;
            }
        }
        for (int i = 0; i < 5; i++) { x[i] += dt * vx[i]; y[i] += dt * vy[i]; z[i] += dt * vz[i]; }
    }
    return x[1] + vz[4];
}

static inline double spectral_a(int i, int j)
{
    int ij = i + j;
    return 1.0 / (ij * (ij + 1) / 2 + i + 1);
}

KERNEL double spectral(const double *v, int i, int n)
{
    double s = 0;
    for (int j = 0; j < n; j++) s += spectral_a(i, j) * v[j];
    return s;
}

typedef struct {
    int n;
    int *ia, *exact;
    double *da, *db;
    float *fa;
    body_t bs[5];
    double bx[5], by[5], bz[5], bvx[5], bvy[5], bvz[5], bm[5];
    int rows[8][4], buf[4], count;
} data_t;

static const int w[3] = {3, -5, 7}, c4[4] = {1, -2, 3, -4};
static const step_t triple = {triple_next};

static void init(data_t *d, int n)
{
    static const body_t start[5] = {
        {0, 0, 0, 0, 0, 0, 39.47841760435743},
        {4.84, -1.16, -0.10, 0.606, 2.81, -0.025, 0.0377},
        {8.34, 4.12, -0.40, -1.01, 1.82, 0.0084, 0.0113},
        {12.89, -15.11, -0.22, 1.08, 0.868, -0.0108, 0.00172},
        {15.38, -25.92, 0.18, 0.979, 0.595, -0.0348, 0.00203},
    };
    /* room for the largest size, filled in the same steps at every n */
    d->n = n;
    d->ia = malloc((CAP + 3) * sizeof(int));
    d->exact = malloc((size_t)n * sizeof(int) + 1);
    d->da = malloc(CAP * sizeof(double));
    d->db = malloc(CAP * sizeof(double));
    d->fa = malloc(CAP * sizeof(float));
    for (int i = 0; i < CAP + 3; i++) d->ia[i] = i * 7919 % 1000 - 500;
    for (int i = 0; i < CAP; i++) {
        d->da[i] = (i % 17) * 0.25 - 2;
        d->db[i] = 1.0 / (i % 13 + 1);
        d->fa[i] = (i % 11) * 0.5f - 2.5f;
    }
    memcpy(d->exact, d->ia, (size_t)n * sizeof(int));
    memcpy(d->bs, start, sizeof start);
    for (int i = 0; i < 5; i++) {
        d->bx[i] = start[i].x; d->by[i] = start[i].y; d->bz[i] = start[i].z;
        d->bvx[i] = start[i].vx; d->bvy[i] = start[i].vy; d->bvz[i] = start[i].vz; d->bm[i] = start[i].mass;
    }
    for (int i = 0; i < 32; i++) d->rows[i / 4][i % 4] = i * 37 % 101 - 50;
    memset(d->buf, 0, sizeof d->buf);
    d->count = 0;
}

static double call(const char *k, data_t *d, int n, int r)
{
    if (!strcmp(k, "sumLength")) return sum_length(d->exact, d->n);
    if (!strcmp(k, "sumTo")) return sum_to(d->ia, n);
    if (!strcmp(k, "reused")) return reused(d->ia, n);
    if (!strcmp(k, "filter3")) return filter3(d->ia, w, n);
    if (!strcmp(k, "squares")) return squares(d->da, n);
    if (!strcmp(k, "squaresFloat")) return squares_float(d->fa, n);
    if (!strcmp(k, "dot")) return dot(d->da, d->db, n);
    if (!strcmp(k, "recurrence")) return recurrence(r, 0.5, n);
    if (!strcmp(k, "recurrence2")) return recurrence2(r, 0.75, 0.5, n);
    if (!strcmp(k, "icall")) return icall(&triple, n);
    if (!strcmp(k, "constIndex")) return const_index(d->rows, n);
    if (!strcmp(k, "stride3")) return stride3(d->ia, n);
    if (!strcmp(k, "arraycopy")) return array_copy(d->ia, d->buf, n);
    if (!strcmp(k, "filter4")) return filter4(d->ia, c4, n);
    if (!strcmp(k, "syncInc")) return sync_inc(&d->count, d->ia, n);
    if (!strcmp(k, "nbody")) return nbody(d->bs, n);
    if (!strcmp(k, "nbodyArrays")) return nbody_arrays(d->bx, d->by, d->bz, d->bvx, d->bvy, d->bvz, d->bm, n);
    if (!strcmp(k, "spectral")) return spectral(d->db, r & 15, n);
    fprintf(stderr, "no kernel %s\n", k);
    exit(2);
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: kernels KERNEL N\n");
        return 2;
    }
    int n = atoi(argv[2]);
    if (n < 0 || n > CAP) {
        fprintf(stderr, "%d trips: at most %d\n", n, CAP);
        return 2;
    }
    data_t small, big;
    init(&small, WARM_TRIPS);
    init(&big, n);
    double warm = 0, sum = 0;
    for (int r = 0; r < WARM; r++) warm += call(argv[1], &small, WARM_TRIPS, r);
    for (int r = 0; r < REPS; r++) sum += call(argv[1], &big, n, r);
    printf("%s %d %.17g %.17g\n", argv[1], n, warm, sum);
    return 0;
}
