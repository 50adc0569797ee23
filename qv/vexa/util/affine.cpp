// Transforms: products formed in extended precision, each element stored as a float.
#include "affine.h"

typedef long double ext;

void affine_setIdentityT4(float* t) {
    t[0] = 1, t[1] = 0, t[2] = 0, t[3] = 1;
}

void affine_setIdentityT6(float* t) {
    affine_setIdentityT4(t);
    t[4] = 0, t[5] = 0;
}

int affine_isIdentityT4(const float* t) {
    return t[0] == 1 && t[1] == 0 && t[2] == 0 && t[3] == 1;
}

int affine_isIdentityT6(const float* t) {
    return affine_isIdentityT4(t) && t[4] == 0 && t[5] == 0;
}

static float determinant(const float* t) {
    return static_cast<float>(static_cast<ext>(t[0]) * t[3] - static_cast<ext>(t[1]) * t[2]);
}

int affine_isSingularT4(const float* t) {
    float det = determinant(t);
    return (det < 0 ? -det : det) < 1e-25;
}

int affine_isSingularT6(const float* t) { return affine_isSingularT4(t); }

int affine_invertT4(float* out, const float* t) {
    if (affine_isSingularT4(t))
        return 0;
    float det = determinant(t);
    float a = t[0], b = t[1], c = t[2], d = t[3];
    out[0] = d / det;
    out[1] = -b / det;
    out[2] = -c / det;
    out[3] = a / det;
    return 1;
}

void affine_multiplyT4(float* out, const float* f, const float* s) {
    out[0] = static_cast<float>(static_cast<ext>(f[0]) * s[0] + static_cast<ext>(f[1]) * s[2]);
    out[1] = static_cast<float>(static_cast<ext>(f[0]) * s[1] + static_cast<ext>(f[1]) * s[3]);
    out[2] = static_cast<float>(static_cast<ext>(f[2]) * s[0] + static_cast<ext>(f[3]) * s[2]);
    out[3] = static_cast<float>(static_cast<ext>(f[2]) * s[1] + static_cast<ext>(f[3]) * s[3]);
}

void affine_transformPointT4(const float* t, float* x, float* y) {
    ext px = *x, py = *y;
    *x = static_cast<float>(t[0] * px + t[2] * py);
    *y = static_cast<float>(t[1] * px + t[3] * py);
}

void affine_transformPointT6(const float* t, float* x, float* y) {
    ext px = *x, py = *y;
    *x = static_cast<float>(t[0] * px + t[2] * py + t[4]);
    *y = static_cast<float>(t[1] * px + t[3] * py + t[5]);
}

void affine_transformPointsT4(const float* t, float* xy, int n) {
    for (int i = 0; i < n; i++)
        affine_transformPointT4(t, &xy[2 * i], &xy[2 * i + 1]);
}

void affine_transformPointsT6(const float* t, float* xy, int n) {
    for (int i = 0; i < n; i++)
        affine_transformPointT6(t, &xy[2 * i], &xy[2 * i + 1]);
}

template <void (*map)(const float*, float*, float*)>
static void transformBox(const float* t, float* box) {
    float pts[8] = {box[0], box[1], box[2], box[1], box[2], box[3], box[0], box[3]};
    for (int i = 0; i < 4; i++)
        map(t, &pts[2 * i], &pts[2 * i + 1]);
    box[0] = box[2] = pts[0];
    box[1] = box[3] = pts[1];
    for (int i = 1; i < 4; i++) {
        float x = pts[2 * i], y = pts[2 * i + 1];
        if (x < box[0]) box[0] = x;
        if (x > box[2]) box[2] = x;
        if (y < box[1]) box[1] = y;
        if (y > box[3]) box[3] = y;
    }
}

void affine_transformBoxT4(const float* t, float* box) { transformBox<affine_transformPointT4>(t, box); }
void affine_transformBoxT6(const float* t, float* box) { transformBox<affine_transformPointT6>(t, box); }

void affine_splitT6(const float* t6, float* t4, float* translation) {
    affine_copyT4(t4, t6);
    translation[0] = t6[4], translation[1] = t6[5];
}

void affine_joinT6(float* t6, const float* t4, const float* translation) {
    affine_copyT4(t6, t4);
    t6[4] = translation[0], t6[5] = translation[1];
}

void affine_copyT4(float* out, const float* in) {
    for (int i = 0; i < 4; i++)
        out[i] = in[i];
}

void affine_copyT6(float* out, const float* in) {
    for (int i = 0; i < 6; i++)
        out[i] = in[i];
}
