/*
 * Compares the picture a run ends with against an expected PNG and gives the result as an exit
 * status. LoadExpectedPicture reads the file and admits two sizes only; CheckExpectedPicture later
 * takes the shown picture in the matching size, compares it pixel by pixel and writes a marked
 * picture when they differ. Pictures are rows of RGB, three bytes a pixel.
 */
#include "shell/picture_check.h"

#include <cstdio>
#include <filesystem>

#include "console/console.h"
#include "host/png_codec.h"
#include "shell/session.h"

namespace {

constexpr int ScreenshotWidth = 320, ScreenshotHeight = 240;

// The shown picture at the expected picture's size: the drawn lines, or the
// screen the program's screenshot writes.
bool ShownPicture(const ExpectedPicture& expected, Session& s, std::vector<uint8_t>& rgb) {
    // The width alone decides, because LoadExpectedPicture lets in only 256x240 and 320x240.
    if (expected.width == PictureWidth) {
        rgb.resize(static_cast<size_t>(PictureWidth) * PictureLines * 3);
        ConsolePictureRgb(*s.console, rgb.data());
        return true;
    }
    std::vector<uint8_t> png;
    if (!s.host || !s.host->encodeScreenshot || !s.host->encodeScreenshot(png)) return false;
    DecodedPng screen = DecodePngRgb(png);
    // A screenshot of another size is refused here, as its pixels would not line up with the
    // expected ones.
    if (!screen.ok || screen.width != expected.width || screen.height != expected.height) return false;
    rgb = std::move(screen.rgb);
    return true;
}

}  // namespace

bool LoadExpectedPicture(const std::string& path, ExpectedPicture& out, std::string& error) {
    std::vector<uint8_t> bytes;
    std::string why;
    // A console made just for reading the file, so no running one is needed or touched.
    const ConsolePtr reader = MakeConsole();
    if (!ReadImageFileBytes(*reader, path, &bytes, &why)) {
        error = path + ": " + (why.empty() ? std::string("cannot be read") : why);
        return false;
    }
    DecodedPng png = DecodePngRgb(bytes);
    if (!png.ok) {
        error = path + ": " + png.error;
        return false;
    }
    const bool picture = png.width == PictureWidth && png.height == PictureLines;
    const bool screenshot = png.width == ScreenshotWidth && png.height == ScreenshotHeight;
    if (!picture && !screenshot) {
        error = path + ": a picture of " + std::to_string(png.width) + "x" + std::to_string(png.height) +
                "; expected 256x240 (the picture) or 320x240 (the program's screenshot)";
        return false;
    }
    // out is filled only after every check, so a failed load leaves it as it was.
    out.path = path;
    out.width = png.width;
    out.height = png.height;
    out.rgb = std::move(png.rgb);
    return true;
}

// "shots/a.png" gives "shots/a-diff.png", or "out/a-diff.png" when the directory is "out".
std::string DiffPicturePath(const ExpectedPicture& expected, const std::string& directory) {
    const std::filesystem::path p(expected.path);
    const std::filesystem::path dir = directory.empty() ? p.parent_path() : std::filesystem::path(directory);
    return (dir / (p.stem().string() + "-diff.png")).string();
}

// Pixels must match exactly in all three channels. ok stays false when either buffer does not have
// width x height x 3 bytes, which keeps the loop within both.
PictureComparison ComparePictures(const ExpectedPicture& expected, const std::vector<uint8_t>& shown) {
    PictureComparison out;
    const size_t pixels = static_cast<size_t>(expected.width) * expected.height;
    if (shown.size() != pixels * 3 || expected.rgb.size() != pixels * 3) return out;
    out.ok = true;
    out.diff.resize(pixels * 3);
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* a = &expected.rgb[3 * i];
        const uint8_t* b = &shown[3 * i];
        uint8_t* d = &out.diff[3 * i];
        if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) {
            // The post-increment makes this true for the first difference only, in reading order.
            // At width 256, pixel 600 is x=88, y=2.
            if (out.differing++ == 0) {
                out.firstX = static_cast<int>(i % expected.width);
                out.firstY = static_cast<int>(i / expected.width);
            }
            d[0] = 255, d[1] = 0, d[2] = 255;
        } else {
            // A third of the brightness: the marks stand out, the scene stays readable.
            for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(b[k] / 3);
        }
    }
    return out;
}

// Returns 0 only for equal pictures. A picture that cannot be taken or compared counts as a
// failure too, so a broken check cannot pass as a match.
int CheckExpectedPicture(const ExpectedPicture& expected, Session& s, const std::string& diffDirectory) {
    std::vector<uint8_t> shown;
    if (!ShownPicture(expected, s, shown)) {
        std::fprintf(stderr, "brisca: --expect-screenshot %s: the shown picture could not be taken\n",
                     expected.path.c_str());
        return 1;
    }
    const PictureComparison cmp = ComparePictures(expected, shown);
    if (!cmp.ok) return 1;
    if (cmp.differing == 0) return 0;
    const std::string diffPath = DiffPicturePath(expected, diffDirectory);
    std::fprintf(stderr, "brisca: the picture differs from %s in %ld pixels, the first at x=%d y=%d\n",
                 expected.path.c_str(), cmp.differing, cmp.firstX, cmp.firstY);
    std::vector<uint8_t> png;
    // The marked picture is an extra: if it cannot be encoded or written, the result is still 1.
    if (EncodePngRgb(expected.width, expected.height, cmp.diff.data(), png) &&
        WriteOutputFile(*s.console, diffPath, png))
        std::fprintf(stderr, "brisca: the differing pixels are marked in %s\n", diffPath.c_str());
    return 1;
}
