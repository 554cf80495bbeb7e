// --expect-screenshot: the picture a run is to end with, from a PNG file of
// the picture's 256 x 240 or the program's 320 x 240 screenshot; compared
// with the last shown frame at exit, with the differences drawn in a picture
// of their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Session;

struct ExpectedPicture {
    std::string path;
    int width = 0, height = 0;  // 256 x 240 or 320 x 240
    std::vector<uint8_t> rgb;
};

// Reads and checks the file before the run: false with the reason.
bool LoadExpectedPicture(const std::string& path, ExpectedPicture& out, std::string& error);

// "NAME-diff.png" in `directory` (empty: beside the expected file).
std::string DiffPicturePath(const ExpectedPicture& expected, const std::string& directory);

struct PictureComparison {
    bool ok = false;      // the pictures could be compared
    long differing = 0;   // pixels that differ
    int firstX = 0, firstY = 0;
    std::vector<uint8_t> diff;  // the shown picture dimmed, differing pixels in magenta
};
PictureComparison ComparePictures(const ExpectedPicture& expected, const std::vector<uint8_t>& shown);

// At exit: 0 when the shown picture is the expected one; 1 when it differs
// (said on stderr, the diff picture written) or cannot be taken.
int CheckExpectedPicture(const ExpectedPicture& expected, Session& session, const std::string& diffDirectory);
