// libpng reports errors by longjmp, so the function that sets the jump point
// holds nothing that needs destroying; the pixels are converted beforehand.
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/png_codec.h"
#include "host/screen.h"

namespace {

constexpr int RgbRowBytes = ScreenWidth * 3;

// Full-scale components stay full scale: the top bits repeat into the low ones.
inline uint8_t Expand5(unsigned c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); }
// For example 63 gives 252 | 3 = 255, and 32 gives 128 | 2 = 130.
inline uint8_t Expand6(unsigned c) { return static_cast<uint8_t>((c << 2) | (c >> 4)); }

// Writes the whole screen, borders included, as packed rows: the buffer must hold 320 * 240 * 3 =
// 230400 bytes.
void ConvertScreen(uint8_t* rgb) {
    const bool is555 = HostScreen.format == PixelFormat::Rgb555;
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            const unsigned p = HostScreen.pixels[y][x];
            if (is555) {
                rgb[0] = Expand5((p >> 10) & 31);
                rgb[1] = Expand5((p >> 5) & 31);
            } else {
                // In 5-6-5 green has six bits, which moves red up by one; blue sits in the low
                // five bits in both layouts.
                rgb[0] = Expand5((p >> 11) & 31);
                rgb[1] = Expand6((p >> 5) & 63);
            }
            rgb[2] = Expand5(p & 31);
            rgb += 3;
        }
    }
}

// Quiet errors: the caller gets false, nothing is printed.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// The file stays the caller's to close, on success and on failure alike.
bool EncodePng(FILE* file, int width, int height, const uint8_t* rgb) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // An error in any libpng call below jumps back to here with a nonzero value, so this one
    // branch releases both structures for all of them.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The cast comes first so that the row offset is computed in size_t and cannot overflow an
    // int.
    for (int y = 0; y < height; ++y) png_write_row(png, rgb + static_cast<size_t>(y) * width * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool EncodePngRgb(int width, int height, const uint8_t* rgb, std::vector<uint8_t>& png) {
    if (width <= 0 || height <= 0 || !rgb) return false;
    char* bytes = nullptr;
    size_t size = 0;
    FILE* memory = open_memstream(&bytes, &size);
    if (!memory) return false;
    const bool encoded = EncodePng(memory, width, height, rgb);
    // The stream sets bytes and size for good only when it is flushed or closed, so the close
    // comes before they are read. It also runs after a failed encoding, and a failed close counts
    // as a failure.
    const bool closed = std::fclose(memory) == 0;
    // On failure the caller's vector keeps what it held.
    if (encoded && closed) png.assign(bytes, bytes + size);
    // The stream's buffer is malloc memory that outlives the close and belongs to this function.
    std::free(bytes);
    return encoded && closed;
}

bool EncodeScreenPng(std::vector<uint8_t>& png) {
    std::vector<uint8_t> rgb(static_cast<size_t>(RgbRowBytes) * ScreenHeight);
    ConvertScreen(rgb.data());
    return EncodePngRgb(ScreenWidth, ScreenHeight, rgb.data(), png);
}
