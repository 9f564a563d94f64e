#include <cmath>
#include <cstdlib>

#include "haysearch.h"

// One draw from rand, an integer from 0 to n - 1 as a floating-point value.
static double r(int n)
{
    return rand() % n;
}

// sin²(pi x / 200) · sin²(pi z / 200): the hill's shape, 0 to 1.
static double hill(double x, double z)
{
    double sx = sin(M_PI * x / 200), sz = sin(M_PI * z / 200);
    return sx * sx * sz * sz;
}

double heap_height(double x, double z)
{
    return 100 * hill(x, z);
}

// One draw: the far end of a segment along one axis, -10 to 9 from the
// stored near end. Worked out in double, so the only rounding is the one into
// the stored float (float(near - 10) alone would round a small height).
static float offset_end(float from)
{
    return float(double(from) - 10 + r(20));
}

// The draws are taken one statement at a time: their order decides the world.
static void generate_straw(int k)
{
    float* base = straw_verts[2 * k];
    float* tip = straw_verts[2 * k + 1];
    float* color = straw_colors[k];
    base[0] = float(r(200));
    base[2] = float(r(200));
    double s = r(100);
    base[1] = float(s * hill(base[0], base[2]));
    for (int a = 0; a < 3; a++) tip[a] = offset_end(base[a]);
    color[0] = float(r(800) / 1000 + 0.2);
    color[1] = float(color[0] / (r(200) / 1000 + 1.2));
    color[2] = float(r(200) / 1000);
}

static void generate_target()
{
    float* a = target[0];
    float* b = target[1];
    a[0] = float(r(200));
    a[2] = float(r(200));
    a[1] = float(heap_height(a[0], a[2]) + 5);
    for (int i = 0; i < 3; i++) b[i] = offset_end(a[i]);
}

static void set_point(float* p, double x, double y, double z)
{
    p[0] = float(x);
    p[1] = float(y);
    p[2] = float(z);
}

static void generate_cloud(cloud& c)
{
    float x0 = float(3 * r(200) - 200);
    float y0 = float(r(100) + 180);
    float z0 = float(3 * r(200) - 200);
    float x1 = float(double(x0) + 80 + r(100));
    float z1 = float(double(z0) + 80 + r(100));
    float y1 = float(double(y0) - 40 - r(80));
    set_point(c.corners[0], x0, y0, z0);
    set_point(c.corners[1], x1, y0, z1);
    set_point(c.corners[2], x1, y1, z1);
    set_point(c.corners[3], x0, y1, z0);
    double mx = (double(x0) + x1) / 2, mz = (double(z0) + z1) / 2;
    set_point(c.hang, mx, (double(y0) + y1) / 2 - 4, mz);
    set_point(c.top, mx, 800, mz);
}

void generate_world()
{
    for (int k = 0; k < straw_count; k++) generate_straw(k);
    generate_target();
    for (cloud& c : clouds) generate_cloud(c);
}
