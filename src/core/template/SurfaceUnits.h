#pragma once

// Item positions and sizes are stored in surface pixels: the Windows edition laid its
// forms out at 38 pixels per centimetre, and every stored template keeps that scale.
namespace SurfaceUnits {
constexpr double PixelsPerCm = 38.0;
constexpr double PixelsPerMm = PixelsPerCm / 10.0;
constexpr double MmPerPixel = 10.0 / PixelsPerCm;

// Divided last, so whole centimetres come out exact.
constexpr double toMm(double px) {
    return px * 10.0 / PixelsPerCm;
}
} // namespace SurfaceUnits
