#pragma once

// a * b / c with a 64-bit product, rounded to the nearest integer, halves away
// from zero; a divisor of 0 or a result outside int gives -1.
int MulDiv(int a, int b, int c);
