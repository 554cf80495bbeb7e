// Fuzz entry for the settings file: any text is read without a crash, every
// warning names a line of the text, and a key written back into the text
// reads back as written, whatever surrounds it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/seeds.h"
#include "shell/settings.h"

namespace {

void Require(bool holds) {
    if (!holds) std::abort();
}

void MadeSeeds(std::vector<fuzz::Input>& seeds) {
    const char* texts[] = {
        "# mine\n[keys]\npad1.a = X, LALT\nreset = F2\n\n[pad]\nturbo_a = y\nturbo_rate = 10\n",
        "[video]\nfullscreen = no\nscale = 4\naspect = 8:7\ncrop = yes\npalette = /p.pal\n",
        "[sound]\nvolume = 80\nmute = off\n[paths]\nsaves = /s\nrecent1 = /a.nes\nrecent2 = /b.nes\n",
        "[keys\nvolume 5\n= x\n[extra]\nk = v\n",
    };
    for (const char* t : texts) seeds.emplace_back(t, t + std::char_traits<char>::length(t));
}

}  // namespace

const fuzz::SeedSet fuzz::TargetSeeds = {".conf", nullptr, MadeSeeds};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    int lines = 0;
    for (char c : text) lines += c == '\n';
    if (!text.empty() && text.back() != '\n') ++lines;
    const SettingsParse parsed = ParseSettings(text);
    for (const SettingsWarning& w : parsed.warnings) Require(w.line >= 0 && w.line <= lines);
    Require(parsed.settings.paths.recent.size() <= MaxRecentGames);
    const std::string changed =
        ApplySettingChanges(text, {{"sound", "volume", "37"}, {"keys", "pad1.b", "F3, SPACE"}, {"paths", "recent1", "/x.nes"}});
    const Settings after = ParseSettings(changed).settings;
    Require(after.sound.volume == 37);
    Require(after.keys.keys[static_cast<int>(KeyFunction::Pad1B)] == std::vector<uint8_t>{0x3D, 0x39});
    Require(!after.paths.recent.empty() && after.paths.recent[0] == "/x.nes");
    return 0;
}
