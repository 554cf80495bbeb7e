/*
 * Runs the program headless on a copy of an image in a temporary directory, then reads back the
 * screenshot, RAM dump and sound. The output names are relative, so the run has to take place in
 * that directory. `ok` is set last; when it is false, the other fields may be empty or partly
 * filled.
 */
#include "tests/program_outputs.h"

#include <png.h>

#include <cstring>

#include "tests/harness.h"

namespace fs = std::filesystem;

test::ProgramOutputs test::RunProgramOutputs(const fs::path& original, int frames, const std::string& keyScript) {
    ProgramOutputs result;
    TempDir dir;
    const fs::path image = dir / original.filename().string();
    fs::copy_file(original, image);
    std::vector<std::string> args = {"--headless", "--frames", std::to_string(frames), "--screenshot", "shot.png",
                                     "--dump-ram", "ram.bin", "--record-audio", "sound.wav"};
    if (!keyScript.empty()) {
        WriteFile(dir / "keys.txt", std::vector<uint8_t>(keyScript.begin(), keyScript.end()));
        args.insert(args.end(), {"--input", "keys.txt"});
    }
    args.push_back(image.string());
    const ProgramRun run = RunProgram(args, dir.path(), {}, {}, 120);
    if (run.status != 0) return result;

    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    const std::string shot = (dir / "shot.png").string();
    if (!png_image_begin_read_from_file(&png, shot.c_str())) return result;
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) || png.width != 320 || png.height != 240)
        return result;
    // Crops 32 pixels on each side and 8 lines at the top and bottom. The first row starts at byte
    // (8 * 320 + 32) * 3 = 7776 and is 768 bytes long.
    for (int y = 0; y < 224; ++y)
        result.picture.insert(result.picture.end(), rgb.begin() + ((8 + y) * 320 + 32) * 3,
                              rgb.begin() + ((8 + y) * 320 + 32 + 256) * 3);
    result.ram = ReadFile(dir / "ram.bin");
    const std::vector<uint8_t> wav = ReadFile(dir / "sound.wav");
    if (wav.size() < 44) return result;
    // Skips the 44-byte WAV header; an odd last byte is dropped.
    result.audio.resize((wav.size() - 44) / 2);
    std::memcpy(result.audio.data(), wav.data() + 44, result.audio.size() * 2);
    result.ok = true;
    return result;
}
