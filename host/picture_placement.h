// How big the window is and where the picture goes in it: plain arithmetic
// on sizes, kept apart from SDL so that it can be checked by itself.
#pragma once

#include "console/host.h"

// The shown picture at scale 1: 256 pixels wide (8:7 pixels make it 256 *
// 8 / 7 wide on the display), 224 lines tall or 208 with the overscan lines
// cropped.
struct PictureShape {
    double width;
    int height;
};
PictureShape ShapeOf(const HostSettings& settings);

// The window's scale: `requested` (1-8) when given, else the largest whole
// scale whose picture fits the usable area less the window's decorations;
// at least 1.
int WindowScaleFor(int usableWidth, int usableHeight, int decorationWidth, int decorationHeight,
                   const PictureShape& shape, int requested);

// A window of `scale`: its picture size in whole pixels.
struct PixelSize {
    int width, height;
};
PixelSize ScaledSize(const PictureShape& shape, int scale);

// Where the picture goes in an output of `width` x `height` pixels, centred
// with black around it: whole steps of the shape when `wholeSteps` and at
// least one fits, else as large as fits with the aspect kept.
struct PictureRect {
    int x, y, width, height;
};
PictureRect PlacePicture(int width, int height, const PictureShape& shape, bool wholeSteps);
