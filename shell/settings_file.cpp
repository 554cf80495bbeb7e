// The settings file's writer: single keys changed in the file's own text,
// written through a temporary file and a rename.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "shell/key_names.h"
#include "shell/settings.h"

namespace {

// Must trim just as the reader does, or a key the reader accepts would not be found here and would
// be added a second time.
std::string Trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// The same bytes as the reader's ControlByte: a tab is allowed, and UTF-8 bytes pass because of
// the unsigned cast.
bool HasControlByte(const std::string& s) {
    for (char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && c != '\t') || c == 0x7F) return true;
    }
    return false;
}

// Only `text` is written back, so it keeps the line as found, with any '\r'. The other fields
// serve to find lines and must be set on added lines too, for later changes to see them.
struct Line {
    std::string text;
    std::string section;  // the section it is in
    std::string key;      // for "key = value" lines; empty otherwise
    bool header = false;
};

// Lines as the reader sees them: a line with bytes that are not text is
// neither key nor header, and after an unterminated header no section's
// keys follow until the next good one.
std::vector<Line> SplitLines(const std::string& text) {
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string raw, section;
    while (std::getline(in, raw)) {
        Line line{raw, section, {}, false};
        std::string body = raw;
        if (!body.empty() && body.back() == '\r') body.pop_back();
        const std::string t = Trim(body);
        // Comments, blank lines and lines that are not text get no key, but still count as part of
        // the section they stand in.
        if (HasControlByte(body) || t.empty() || t[0] == '#' || t[0] == ';') {
        } else if (t[0] == '[') {
            section = t.back() == ']' ? Trim(t.substr(1, t.size() - 2)) : "\n[unterminated";
            line.section = section;
            line.header = t.back() == ']';
        } else if (const size_t eq = t.find('='); eq != std::string::npos) {
            line.key = Trim(t.substr(0, eq));
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// "  key = value": the line's own indent and line end kept.
std::string Rewritten(const std::string& old, const SettingChange& c) {
    // For example, "  volume=80\r" set to 65 becomes "  volume = 65\r".
    const size_t indent = old.find_first_not_of(" \t");
    const bool crlf = !old.empty() && old.back() == '\r';
    return old.substr(0, indent == std::string::npos ? 0 : indent) + c.key + " = " + c.value + (crlf ? "\r" : "");
}

// Leaves the key in its section once, or not at all when removing. The last line is the one kept
// because the reader lets the last one win. Sections are compared by name, so repeats under a
// second header of the same section are found as well.
void Apply(std::vector<Line>& lines, const SettingChange& c) {
    int last = -1;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        if (!lines[i].header && lines[i].section == c.section && lines[i].key == c.key) last = i;
    // Earlier lines of the same key would be read before the new one: they go.
    for (int i = last - 1; i >= 0; --i)
        if (!lines[i].header && lines[i].section == c.section && lines[i].key == c.key) {
            // Going backwards keeps the lower indexes valid, and `last` moves down with each
            // erased line: with matches at 2, 5 and 7, it goes from 7 to 6 to 5 and still means
            // the same line.
            lines.erase(lines.begin() + i);
            --last;
        }
    // Comes after the repeats are gone, so no older line of the key comes back into force.
    // Removing a key that is not there changes nothing.
    if (c.remove) {
        if (last >= 0) lines.erase(lines.begin() + last);
        return;
    }
    const Line added{c.key + " = " + c.value, c.section, c.key, false};
    if (last >= 0) {
        lines[last].text = Rewritten(lines[last].text, c);
        return;
    }
    // After the section's last line that is not blank; the section's last
    // header when it is given twice.
    int end = -1;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        if (lines[i].section == c.section && (lines[i].header || !Trim(lines[i].text).empty())) end = i;
    if (end >= 0) {
        // With "[sound]", "volume = 80", a blank line and "[paths]", a new mute goes in at index
        // 2, before the blank line that sets the sections apart.
        lines.insert(lines.begin() + end + 1, added);
        return;
    }
    if (!lines.empty() && !Trim(lines.back().text).empty()) lines.push_back({"", lines.back().section, {}, false});
    // The header is stored with its section name, so the next change for the same section finds
    // it: ten recent games make one [paths], not ten.
    lines.push_back({"[" + c.section + "]", c.section, {}, true});
    lines.push_back(added);
}

// Stricter than HasControlByte, as a tab is refused too. A newline in a value would end the line
// and let the rest be read as a setting of its own.
bool Printable(const std::string& s) {
    for (char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

// Shuts out spaces, '=', ']' and capitals, so a stored name reads back as the same name.
bool NameOk(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.')) return false;
    return true;
}

}  // namespace

// The changes are made in order, each on the result of the one before. Every line is closed with a
// newline, even a last one that had none.
std::string ApplySettingChanges(const std::string& text, const std::vector<SettingChange>& changes) {
    std::vector<Line> lines = SplitLines(text);
    for (const SettingChange& c : changes) Apply(lines, c);
    std::string out;
    for (const Line& l : lines) out += l.text + "\n";
    return out;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    // A bare file name has an empty parent path, so the current folder is named outright.
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = "cannot make the folder " + dir.string() + " (" + ec.message() + ")";
        return false;
    }
    // The temporary file sits beside the target because a rename cannot cross file systems.
    // mkstemp replaces the X's in place, so `temp` then holds the real name for the rename and the
    // clean-up.
    std::string temp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot write in " + dir.string() + " (" + std::strerror(errno) + ")";
        return false;
    }
    ::fchmod(fd, 0644);
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        // One call may write only part of the bytes, so the loop goes on from `done`; a call
        // broken off by a signal is simply tried again.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    // The data is forced to disk before the rename, so that after a crash the name does not point
    // to a file whose content was never written.
    ok = ok && ::fsync(fd) == 0;
    // Kept now because close and unlink may change errno before the message is built.
    const int writeErrno = errno;
    // close stands first so that it runs even when writing has failed; the other way round, &&
    // would skip it and leak the descriptor.
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(temp.c_str());
        error = "cannot write " + temp + " (" + std::strerror(writeErrno) + ")";
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + " (" + std::strerror(errno) + ")";
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool SaveSettingsChanges(const std::string& path, const std::vector<SettingChange>& changes, std::string& error) {
    // Every change is checked before the file is opened, so one bad name or value means none of
    // them is stored.
    for (const SettingChange& c : changes)
        if (!NameOk(c.section) || !NameOk(c.key) || !Printable(c.value)) {
            error = "cannot store '" + c.key + "' in [" + c.section + "]: a name or value that is not one line of text";
            return false;
        }
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        const bool failed = std::ferror(f) != 0;
        std::fclose(f);
        // Going on with half the text would replace the user's file by a shortened one. An open
        // that fails for any reason but a missing file stops the save likewise.
        if (failed) {
            error = "cannot read " + path;
            return false;
        }
    } else if (errno != ENOENT) {
        error = "cannot read " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    return WriteFileAtomically(path, ApplySettingChanges(text, changes), error);
}

std::string BoolText(bool value) { return value ? "yes" : "no"; }

SettingChange KeyBindingChange(KeyFunction f, const std::vector<uint8_t>& codes) {
    return {"keys", KeyFunctionName(f), KeyListText(codes), false};
}

void AddRecentGame(std::vector<std::string>& recent, const std::string& imagePath) {
    if (imagePath.empty() || !Printable(imagePath)) return;
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(imagePath, ec);
    // The normal form lets different spellings of a path match: from /g, "./x/../a" becomes
    // "/g/a". It works on the text alone, so symbolic links are not followed. If the absolute path
    // cannot be made, the path is kept as given.
    const std::string path = ec ? imagePath : full.lexically_normal().string();
    for (size_t i = 0; i < recent.size(); ++i)
        if (recent[i] == path) {
            recent.erase(recent.begin() + static_cast<long>(i));
            break;
        }
    recent.insert(recent.begin(), path);
    if (recent.size() > MaxRecentGames) recent.resize(MaxRecentGames);
}

std::vector<SettingChange> RecentGameChanges(const std::vector<std::string>& recent) {
    std::vector<SettingChange> changes;
    // Runs over all the places, not just the filled ones: a list of three sets recent1 to recent3
    // and removes recent4 to recent10, so no old entries stay behind.
    for (int i = 0; i < MaxRecentGames; ++i) {
        const std::string key = "recent" + std::to_string(i + 1);
        if (i < static_cast<int>(recent.size()))
            changes.push_back({"paths", key, recent[i], false});
        else
            changes.push_back({"paths", key, {}, true});
    }
    return changes;
}

bool RecordRecentGame(const std::string& settingsPath, const std::string& imagePath, std::string& error) {
    // Read again instead of taken from the run's settings, so games that another run has stored
    // since the start are kept.
    std::vector<std::string> recent = LoadSettingsFile(settingsPath).settings.paths.recent;
    AddRecentGame(recent, imagePath);
    return SaveSettingsChanges(settingsPath, RecentGameChanges(recent), error);
}
