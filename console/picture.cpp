// The picture in 8-bit RGB for frontends that hand it on as such (files,
// libraries, servers), from the kept line sources.
#include <cstring>

#include "console/console.h"
#include "console/machine.h"

namespace {

// Full-scale components stay full scale: the top bits repeat into the low ones.
inline uint8_t Expand5(unsigned v) { return static_cast<uint8_t>(v << 3 | v >> 2); }
inline uint8_t Expand6(unsigned v) { return static_cast<uint8_t>(v << 2 | v >> 4); }

}  // namespace

void HostColourRgb(const Console& c, uint16_t colour, uint8_t rgb[3]) {
    if (c.DisplayRedMask == 0x7C00) {  // 5-5-5
        rgb[0] = Expand5(colour >> 10 & 31);
        rgb[1] = Expand5(colour >> 5 & 31);
    } else {  // 5-6-5
        rgb[0] = Expand5(colour >> 11 & 31);
        rgb[1] = Expand6(colour >> 5 & 63);
    }
    rgb[2] = Expand5(colour & 31);
}

void PictureLineRgb(const Console& c, const PictureLine& line, uint8_t* out) {
    if (!line.drawn || !line.pixels) {
        std::memset(out, 0, 3 * PictureWidth);
        return;
    }
    uint16_t colours[32];
    ConsoleLineColours(c, line.palette, line.mask, colours);
    uint8_t map[32][3];
    for (int i = 0; i < 32; ++i) HostColourRgb(c, colours[i], map[i]);
    for (int x = 0; x < PictureWidth; ++x) std::memcpy(out + 3 * x, map[line.pixels[x] & 31], 3);
}

void ConsolePictureRgb(const Console& c, uint8_t* out) {
    for (int y = 0; y < PictureLines; ++y, out += 3 * PictureWidth) PictureLineRgb(c, ConsolePictureLine(c, y), out);
}
