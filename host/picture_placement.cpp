/*
 * Turns the host settings into a picture shape, then does all sizing from that shape: a window
 * scale, the window size for a scale, and the centred rectangle for an output. Nothing is stored
 * between calls, so a changed output size just needs placing again.
 */
#include "host/picture_placement.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int MaxScale = 8;
constexpr int CroppedLines = 2 * 8;

}  // namespace

PictureShape ShapeOf(const HostSettings& settings) {
    const double width = settings.squarePixels ? PictureWidth : PictureWidth * 8.0 / 7.0;
    return {width, settings.cropOverscan ? PictureHeight - CroppedLines : PictureHeight};
}

int WindowScaleFor(int usableWidth, int usableHeight, int decorationWidth, int decorationHeight,
                   const PictureShape& shape, int requested) {
    if (requested >= 1) return std::min(requested, MaxScale);
    const int roomWidth = usableWidth - std::max(decorationWidth, 0);
    const int roomHeight = usableHeight - std::max(decorationHeight, 0);
    int scale = 1;
    // Tries the next scale, not the current one, so 1 stays even when it does not fit. With 1040
    // rows of room, 4 * 224 = 896 fits and 5 * 224 = 1120 does not, giving 4.
    while (scale < MaxScale && std::lround((scale + 1) * shape.width) <= roomWidth &&
           (scale + 1) * shape.height <= roomHeight)
        ++scale;
    return scale;
}

PixelSize ScaledSize(const PictureShape& shape, int scale) {
    return {static_cast<int>(std::lround(scale * shape.width)), scale * shape.height};
}

PictureRect PlacePicture(int width, int height, const PictureShape& shape, bool wholeSteps) {
    if (width <= 0 || height <= 0) return {0, 0, 0, 0};
    double scale = std::min(width / shape.width, static_cast<double>(height) / shape.height);
    // Below 1 the floor would give 0 and an empty picture, so a smaller output keeps its fraction.
    if (wholeSteps && scale >= 1) scale = std::floor(scale + 1e-9);
    const int w = std::min(width, static_cast<int>(std::lround(scale * shape.width)));
    const int h = std::min(height, static_cast<int>(std::lround(scale * shape.height)));
    return {(width - w) / 2, (height - h) / 2, w, h};
}
