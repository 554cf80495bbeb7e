// Reads PNG files through libpng's simplified interface, which converts
// every colour type and depth to the 8-bit RGB asked for.
#include <png.h>

#include <cstring>

#include "host/png_codec.h"

DecodedPng DecodePngRgb(const std::vector<uint8_t>& file, long maxPixels) {
    DecodedPng out;
    png_image image;
    // libpng's simplified interface expects a zeroed record with its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (file.empty() || !png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        static constexpr uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        const bool hasSignature = file.size() >= 8 && std::memcmp(file.data(), Signature, 8) == 0;
        out.error = file.empty() ? "the file is empty"
                    : hasSignature    ? std::string("the PNG picture is damaged or cut short (") + image.message + ")"
                                 : std::string("not a PNG picture (") + image.message + ")";
        // The message lies inside the image record, so it is copied into the error text before
        // this cleanup.
        png_image_free(&image);
        return out;
    }
    // This call has read only the header, so the size is checked before the pixel buffer is
    // allocated. The product is taken in 64 bits because two large 32-bit sides would wrap;
    // exactly maxPixels still passes.
    if (image.width == 0 || image.height == 0 ||
        static_cast<long long>(image.width) * image.height > static_cast<long long>(maxPixels)) {
        out.error = "a picture of " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                    " pixels is too large";
        png_image_free(&image);
        return out;
    }
    // Must precede PNG_IMAGE_SIZE, which works out the buffer's bytes from the format.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // With no background given, libpng blends transparent pixels onto the buffer, whose zeros make
    // them black. The row stride of 0 means tightly packed rows.
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        out.error = std::string("the PNG picture is damaged (") + image.message + ")";
        png_image_free(&image);
        return out;
    }
    out.ok = true;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgb = std::move(rgb);
    return out;
}
