// The scaling arithmetic; no system calls.
#include "DPI.h"

#include "Text.h"

float DpiScaleX = 1.0f;
float DpiScaleY = 1.0f;

float DpiFactor(int logicalPixels) { return static_cast<float>(logicalPixels) / 96.0f; }

int ScaleByDpi(int value, float factor) {
    // In double, a product of a 32-bit value and a float is exact, so a tie
    // is a real tie and not an artefact of rounding.
    return RoundHalfToEven(static_cast<double>(value) * static_cast<double>(factor));
}
