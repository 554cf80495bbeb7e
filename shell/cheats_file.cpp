/*
 * Reads a cheats file into entries and warnings, writes on/off changes back into its text, and
 * gathers the codes that apply. An entry's line number links ParseCheatsFile to WithCheatsToggled,
 * so the text given to the latter must have the same lines as the text that was parsed.
 */
#include "shell/cheats_file.h"

#include <filesystem>
#include <sstream>

CheatsFile ParseCheatsFile(const std::string& text) {
    CheatsFile file;
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        // getline leaves the '\r' of a CRLF file in place, where it would end up in the code or
        // the name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        CheatEntry entry;
        entry.line = number;
        size_t at = start;
        if (line[at] == '-') {
            entry.on = false;
            // Blanks may stand between the '-' and the code.
            at = line.find_first_not_of(" \t", at + 1);
            if (at == std::string::npos) {
                file.warnings.push_back(std::to_string(number) + ": '-' with no code after it");
                continue;
            }
        }
        const size_t end = line.find_first_of(" \t", at);
        const std::string code = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (end != std::string::npos) {
            const size_t name = line.find_first_not_of(" \t", end);
            if (name != std::string::npos) entry.name = line.substr(name);
        }
        std::string why;
        if (!ParseCheatCode(code, entry.code, why)) {
            file.warnings.push_back(std::to_string(number) + ": " + why);
            continue;
        }
        file.entries.push_back(std::move(entry));
    }
    return file;
}

std::string CheatsFilePath(const std::string& settingsPath, const std::string& imagePath) {
    if (settingsPath.empty() || imagePath.empty()) return {};
    const std::filesystem::path settings(settingsPath);
    // stem() drops only the last extension: "game.v1.nes" gives "game.v1.cht".
    return (settings.parent_path() / "cheats" / (std::filesystem::path(imagePath).stem().string() + ".cht")).string();
}

std::string WithCheatsToggled(const std::string& text, const std::vector<CheatEntry>& entries) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (const CheatEntry& e : entries) {
        if (e.line < 1 || e.line > static_cast<int>(lines.size())) continue;
        std::string& line = lines[static_cast<size_t>(e.line - 1)];
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        const bool off = line[start] == '-';
        if (e.on && off) {
            // The '-' goes together with the blanks after it and the indentation stays: "  - ABC
            // x" becomes "  ABC x".
            const size_t code = line.find_first_not_of(" \t", start + 1);
            line.erase(start, (code == std::string::npos ? line.size() : code) - start);
        } else if (!e.on && !off) {
            line = line.substr(0, start) + "-" + line.substr(start);
        }
    }
    std::string out;
    // Each line gets a newline, so a last line that had none gains one.
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

std::vector<CheatCode> CodesInForce(const GameCheats& cheats) {
    std::vector<CheatCode> codes;
    for (const CheatEntry& e : cheats.entries)
        if (e.on) codes.push_back(e.code);
    // Command-line codes follow the file's, and duplicates are kept.
    codes.insert(codes.end(), cheats.extra.begin(), cheats.extra.end());
    return codes;
}
