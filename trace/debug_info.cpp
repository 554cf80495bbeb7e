// Reading ld65's debug file: the records' syntax, the counts the info line
// announces, and the segments and symbols that name addresses.
#include "trace/debug_info.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "cartridge/cartridge.h"
#include "console/machine.h"

namespace {

// The views point into the text given to Run, so they are valid only while that text is. `quoted`
// keeps a string apart from a bare value, which lets Number refuse a quoted number.
struct Field {
    std::string_view key;
    std::string_view value;
    bool quoted;
};

struct Record {
    std::string_view type;
    std::vector<Field> fields;
    const Field* Find(std::string_view key) const {
        for (const Field& f : fields)
            if (f.key == key) return &f;
        return nullptr;
    }
};

bool IsWordChar(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_'; }

bool IsBareChar(char ch) {
    return IsWordChar(ch) || (ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.';
}

// "TYPE<tab>key=value,...": a word, blanks, then one or more fields.
std::optional<std::string> SplitRecord(std::string_view line, Record& record) {
    // Returns nothing on success, otherwise the reason without a line number, which Run puts in
    // front.
    size_t i = 0;
    while (i < line.size() && IsWordChar(line[i])) ++i;
    if (i == 0) return "a record starts with its type";
    record.type = line.substr(0, i);
    record.fields.clear();
    const size_t wordEnd = i;
    while (i < line.size() && (line[i] == '\t' || line[i] == ' ')) ++i;
    if (i == wordEnd || i == line.size()) return "a " + std::string(record.type) + " record without fields";
    // A pass reads one field and then either ends with the line or steps over a comma. After a
    // trailing comma the next pass finds an empty key, so "id=0," is refused.
    for (;;) {
        const size_t keyStart = i;
        while (i < line.size() && IsWordChar(line[i])) ++i;
        if (i == keyStart || i == line.size() || line[i] != '=') return "expected key=value at column " + std::to_string(keyStart + 1);
        Field f{line.substr(keyStart, i - keyStart), {}, false};
        ++i;
        if (i < line.size() && line[i] == '"') {
            // The string runs to the next quote, with no escape sequences, so commas and blanks
            // may stand inside it. It may be empty, while a bare value may not.
            const size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) return "unterminated string after " + std::string(f.key) + "=";
            f.value = line.substr(i + 1, close - i - 1);
            f.quoted = true;
            if (f.value.size() > DebugNameMax) return "a string longer than " + std::to_string(DebugNameMax) + " bytes";
            i = close + 1;
        } else {
            const size_t valueStart = i;
            while (i < line.size() && IsBareChar(line[i])) ++i;
            if (i == valueStart) return "no value after " + std::string(f.key) + "=";
            f.value = line.substr(valueStart, i - valueStart);
        }
        // Find returns the first match, so a repeated key would otherwise hide its second value.
        if (record.Find(f.key)) return "key " + std::string(f.key) + " given twice";
        record.fields.push_back(f);
        if (i == line.size()) return std::nullopt;
        if (line[i] != ',') return "expected a comma at column " + std::to_string(i + 1);
        ++i;
    }
}

// A decimal or 0x-hexadecimal number, with an optional minus sign.
bool ParseNumber(std::string_view text, int64_t& out) {
    bool negative = false;
    if (!text.empty() && text[0] == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    // Digits must follow the prefix: a lone "0x" is taken as decimal and fails at the x.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (hex) text.remove_prefix(2);
    // Sixteen hexadecimal or nineteen decimal digits fit in 64 unsigned bits, so the sum below
    // cannot wrap. A lone minus sign leaves the text empty and fails here.
    if (text.empty() || text.size() > (hex ? 16u : 19u)) return false;
    uint64_t v = 0;
    for (char ch : text) {
        int d;
        if (ch >= '0' && ch <= '9')
            d = ch - '0';
        else if (hex && ch >= 'a' && ch <= 'f')
            d = ch - 'a' + 10;
        else if (hex && ch >= 'A' && ch <= 'F')
            d = ch - 'A' + 10;
        else
            return false;
        // For "0x1F" v becomes 1, then 1 * 16 + 15 = 31.
        v = v * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    }
    // Hexadecimal is a bit pattern (ld65 writes negative values that way).
    out = static_cast<int64_t>(v);
    if (negative) out = -out;
    return true;
}

// Record types whose counts the info line announces, and which of them hold ids.
constexpr std::array<std::string_view, 10> CountedTypes = {"csym", "file", "lib",  "line", "mod",
                                                           "scope", "seg", "span", "sym", "type"};

// The index is shared by CountedTypes, announced_ and seen_; -1 means a type that is not counted.
int CountedIndex(std::string_view type) {
    for (size_t i = 0; i < CountedTypes.size(); ++i)
        if (CountedTypes[i] == type) return static_cast<int>(i);
    return -1;
}

// What Finish needs of a seg record to turn a label's address into an offset in the output file.
struct Segment {
    int64_t start = 0;
    int64_t size = 0;
    int64_t fileOffset = -1;  // ooffs; -1 when not in the output file
    bool readOnly = false;
};

// A symbol waits here until Finish, because its seg record may come later in the file. The line is
// kept so that an unknown segment is reported where the symbol stood.
struct PendingSymbol {
    DebugSymbol symbol;
    int64_t segment = -1;
    uint32_t line = 0;
};

// Run cuts the text into lines, and Line checks the order and counts of the records and hands them
// to Info, Seg or Sym. Finish then resolves the pending symbols and fills the table. The counters
// and maps are not reset, so a Parser serves for one text.
class Parser {
public:
    explicit Parser(SymbolTable& table) : table_(table) {}

    bool Run(std::string_view text, std::string& error);

private:
    bool Fail(uint32_t line, const std::string& why) {
        error_ = std::to_string(line) + ": " + why;
        return false;
    }
    bool Number(const Record& r, std::string_view key, int64_t& out, bool required, bool& present);
    bool Need(const Record& r, std::string_view key, int64_t& out) {
        bool present;
        return Number(r, key, out, true, present);
    }
    bool Line(const Record& r);
    bool Info(const Record& r);
    bool Seg(const Record& r, int64_t id);
    bool Sym(const Record& r, int64_t id);
    bool Finish(uint32_t lastLine);

    SymbolTable& table_;
    std::string error_;
    // Counted from 1, blank lines included; Run raises it before reading a line.
    uint32_t line_ = 0;
    bool versionSeen_ = false;
    bool infoSeen_ = false;
    uint32_t infoLine_ = 0;
    // A type that the info record leaves out stays at 0, so a record of that type is then refused.
    std::array<int64_t, CountedTypes.size()> announced_{};
    std::array<int64_t, CountedTypes.size()> seen_{};
    // By id, as the records come: what a file announces is never allocated.
    std::unordered_set<int64_t> symIds_;
    std::unordered_map<int64_t, Segment> segments_;
    std::vector<PendingSymbol> pending_;

};

// A missing optional key is a success: `present` is false and `out` keeps the caller's value. A
// missing required key or a malformed number fails with the line number.
bool Parser::Number(const Record& r, std::string_view key, int64_t& out, bool required, bool& present) {
    const Field* f = r.Find(key);
    present = f != nullptr;
    if (!f) {
        if (!required) return true;
        return Fail(line_, "the " + std::string(r.type) + " record has no " + std::string(key));
    }
    if (f->quoted || !ParseNumber(f->value, out))
        return Fail(line_, "bad number " + std::string(key) + "=" + std::string(f->value));
    return true;
}

bool Parser::Info(const Record& r) {
    if (infoSeen_) return Fail(line_, "a second info record");
    infoSeen_ = true;
    infoLine_ = line_;
    for (size_t i = 0; i < CountedTypes.size(); ++i) {
        bool present;
        if (!Number(r, CountedTypes[i], announced_[i], false, present)) return false;
        // A missing count is 0 and passes, so the key is there when the message looks it up.
        if (announced_[i] < 0 || announced_[i] > DebugRecordsMax)
            return Fail(line_, "a count out of range: " + std::string(CountedTypes[i]) + "=" +
                                   std::string(r.Find(CountedTypes[i])->value));
    }
    return true;
}

bool Parser::Seg(const Record& r, int64_t id) {
    Segment s;
    bool present;
    const Field* name = r.Find("name");
    if (!name || !name->quoted) return Fail(line_, "the seg record has no name string");
    if (!Need(r, "start", s.start) || !Need(r, "size", s.size) || !Number(r, "ooffs", s.fileOffset, false, present))
        return false;
    if (!present) s.fileOffset = -1;
    // An explicit ooffs=-1 passes too and means the same as a missing one.
    if (s.start < 0 || s.size < 0 || s.start > 0xFFFFFF || s.size > 0x1000000 || s.fileOffset < -1 ||
        s.fileOffset > 0x7FFFFFFF)
        return Fail(line_, "a segment out of range");
    const Field* type = r.Find("type");
    // Without the type ro, labels in the segment keep naming a CPU address whatever bank is
    // mapped.
    s.readOnly = type && type->value == "ro";
    segments_[id] = s;
    return true;
}

bool Parser::Sym(const Record& r, int64_t id) {
    const Field* name = r.Find("name");
    if (!name || !name->quoted) return Fail(line_, "the sym record has no name string");
    const Field* type = r.Find("type");
    if (!type) return Fail(line_, "the sym record has no type");
    // The id is taken before the kind is looked at, so a repeated id is caught among imports too.
    if (!symIds_.insert(id).second) return Fail(line_, "sym id " + std::to_string(id) + " given twice");
    const bool label = type->value == "lab";
    const bool equate = type->value == "equ";
    PendingSymbol p;
    bool present;
    if (!Number(r, "seg", p.segment, false, present)) return false;
    if (!present) p.segment = -1;
    if (present && p.segment < 0) return Fail(line_, "a negative seg id");
    // Imports and other kinds carry no value of their own.
    if (!label && !equate) return true;
    int64_t value;
    if (!Need(r, "val", value)) return false;
    const Field* size = r.Find("addrsize");
    // Equates name operands only when they are addresses: small constants
    // (zero-page size) would name every low address.
    if (value < 0 || value > 0xFFFF || (equate && (!size || size->value != "absolute"))) return true;
    p.symbol.name = std::string(name->value);
    p.symbol.address = static_cast<uint16_t>(value);
    p.symbol.fileOffset = -1;
    p.symbol.label = label;
    p.symbol.cheap = r.Find("parent") != nullptr || (!name->value.empty() && name->value[0] == '@');
    p.symbol.id = static_cast<uint32_t>(id);
    p.line = line_;
    pending_.push_back(std::move(p));
    return true;
}

bool Parser::Line(const Record& r) {
    // The version comes first so that nothing is interpreted in a format this parser does not
    // read; minor must be present but its value is not compared.
    if (!versionSeen_) {
        if (r.type != "version") return Fail(line_, "the file does not start with a version record");
        int64_t major, minor;
        if (!Need(r, "major", major) || !Need(r, "minor", minor)) return false;
        if (major != 2) return Fail(line_, "version " + std::to_string(major) + " is not read (only 2.x is)");
        versionSeen_ = true;
        return true;
    }
    if (r.type == "version") return Fail(line_, "a second version record");
    if (r.type == "info") return Info(r);
    const int counted = CountedIndex(r.type);
    if (counted < 0) return true;  // a record type of a newer ld65
    if (!infoSeen_) return Fail(line_, "a " + std::string(r.type) + " record before the info record");
    int64_t id;
    if (!Need(r, "id", id)) return false;
    // Counted before the comparison: with 3 announced, the fourth record makes 4 and fails.
    if (++seen_[counted] > announced_[counted])
        return Fail(line_, "more " + std::string(r.type) + " records than the info record announces (" +
                               std::to_string(announced_[counted]) + ")");
    if (id < 0 || id >= announced_[counted])
        return Fail(line_, std::string(r.type) + " id " + std::to_string(id) + " out of range");
    if (r.type == "seg") {
        if (segments_.count(id)) return Fail(line_, "seg id " + std::to_string(id) + " given twice");
        return Seg(r, id);
    }
    if (r.type == "sym") return Sym(r, id);
    return true;
}

bool Parser::Finish(uint32_t lastLine) {
    if (!versionSeen_) return Fail(lastLine == 0 ? 1 : lastLine, "no version record");
    if (!infoSeen_) return Fail(lastLine, "the file ends before its info record");
    // Line refuses surplus records, so past this loop the counts agree exactly; a file cut at a
    // line end is caught here.
    for (size_t i = 0; i < CountedTypes.size(); ++i)
        if (seen_[i] < announced_[i])
            return Fail(lastLine, "the file ends after " + std::to_string(seen_[i]) + " of the " +
                                      std::to_string(announced_[i]) + " " + std::string(CountedTypes[i]) +
                                      " records announced on line " + std::to_string(infoLine_));
    for (PendingSymbol& p : pending_) {
        if (p.segment >= 0) {
            const auto found = segments_.find(p.segment);
            if (found == segments_.end())
                return Fail(p.line, "sym " + std::to_string(p.symbol.id) + " names seg " + std::to_string(p.segment) +
                                        ", which the file does not hold");
            const Segment& s = found->second;
            // A label inside a read-only segment of the output file, in the
            // program windows: it names that byte of the image.
            const int64_t a = p.symbol.address;
            // With start 0x8000, size 0x4000 and ooffs 16, a label at 0x8123 gets 16 + 0x123 =
            // 307. Symbols that fail the test keep -1.
            if (p.symbol.label && s.readOnly && s.fileOffset >= 0 && s.start >= 0x6000 && a >= s.start &&
                a < s.start + s.size)
                p.symbol.fileOffset = static_cast<int32_t>(s.fileOffset + (a - s.start));
        }
        table_.symbols.push_back(std::move(p.symbol));
    }
    // SymbolAt depends on this order: it searches by address, takes the first match and stops at
    // the first equate when equates are not wanted. Ids are unique, so the final comparison
    // settles every tie.
    std::sort(table_.symbols.begin(), table_.symbols.end(), [](const DebugSymbol& x, const DebugSymbol& y) {
        if (x.address != y.address) return x.address < y.address;
        if (x.label != y.label) return x.label;
        if (x.cheap != y.cheap) return !x.cheap;
        return x.id < y.id;
    });
    return true;
}

bool Parser::Run(std::string_view text, std::string& error) {
    if (text.size() > DebugFileMaxBytes) {
        error = "1: larger than " + std::to_string(DebugFileMaxBytes) + " bytes";
        return false;
    }
    Record record;
    size_t at = 0;
    while (at < text.size()) {
        ++line_;
        const size_t end = text.find('\n', at);
        // The last line needs its line feed too, so a file cut in mid-line is refused.
        if (end == std::string_view::npos) {
            error = std::to_string(line_) + ": the file ends inside this line";
            return false;
        }
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        if (const auto why = SplitRecord(line, record)) {
            error = std::to_string(line_) + ": " + *why;
            return false;
        }
        if (!Line(record)) {
            error = error_;
            return false;
        }
    }
    if (!Finish(line_)) {
        error = error_;
        return false;
    }
    return true;
}

}  // namespace

bool ParseDebugInfo(std::string_view text, SymbolTable& table, std::string& error) {
    // Parsed into a local table first, so on failure the caller's table is left as it was.
    SymbolTable parsed;
    Parser parser(parsed);
    if (!parser.Run(text, error)) return false;
    table = std::move(parsed);
    return true;
}

const char* SymbolAt(const Console& c, const SymbolTable& table, uint32_t address, bool operand) {
    address &= 0xFFFF;
    // Lands on the first symbol of the address; the loop below walks the run of symbols that share
    // it.
    const auto first = std::lower_bound(table.symbols.begin(), table.symbols.end(), address,
                                        [](const DebugSymbol& s, uint32_t a) { return s.address < a; });
    // Looked up at most once per call, and only when a ROM label needs it; then -1 means no
    // program ROM at the address.
    int64_t fileOffset = -2;  // not looked up yet
    for (auto it = first; it != table.symbols.end() && it->address == address; ++it) {
        if (!it->label && !operand) break;  // equates come after every label
        if (it->fileOffset < 0) return it->name.c_str();
        if (fileOffset == -2) {
            const int32_t prg = PrgRomOffset(c, address);
            // Symbols hold offsets in the image file, so the place where program ROM starts in it
            // is added. With prgFileOffset 16 and offset 0x4000 mapped, 16400 selects the label of
            // that bank and passes over one at the same address with offset 16.
            fileOffset = prg < 0 ? -1 : int64_t{c.CartridgeImage.prgFileOffset} + prg;
        }
        if (fileOffset == it->fileOffset) return it->name.c_str();
    }
    return nullptr;
}
