// Transforms in single precision. T4: a, b, c, d with x' = a x + c y, y' = b x + d y.
// T6: a T4 followed by the translation tx, ty. Box: xMin, yMin, xMax, yMax.
#pragma once

void affine_setIdentityT4(float* t);
void affine_setIdentityT6(float* t);
int affine_isIdentityT4(const float* t);
int affine_isIdentityT6(const float* t);
int affine_isSingularT4(const float* t);
int affine_isSingularT6(const float* t);
// 0 (out unchanged) for a singular t, else 1.
int affine_invertT4(float* out, const float* t);
// out := first then second; out is neither.
void affine_multiplyT4(float* out, const float* first, const float* second);
void affine_transformPointT4(const float* t, float* x, float* y);
void affine_transformPointT6(const float* t, float* x, float* y);
void affine_transformPointsT4(const float* t, float* xy, int n);
void affine_transformPointsT6(const float* t, float* xy, int n);
void affine_transformBoxT4(const float* t, float* box);
void affine_transformBoxT6(const float* t, float* box);
void affine_splitT6(const float* t6, float* t4, float* translation);
void affine_joinT6(float* t6, const float* t4, const float* translation);
void affine_copyT4(float* out, const float* in);
void affine_copyT6(float* out, const float* in);
