// The tools: what an agent or a program can do with the server's console.
#include "shell/serve_tools.h"

#include <algorithm>
#include <cstdio>

#include "host/png_codec.h"

namespace {

// The picture is read from the kept lines: the frame surface, which only a
// window shows, is not filled, and the sound is not mixed.
constexpr FrameOptions ServeFrame{.draw = true, .sound = false, .convert = false};
// One request can cover the whole 64 KB address space, though only from $0000. LengthSchema
// announces this limit and the tools enforce it, so both change together.
constexpr int64_t MaxRead = 0x10000;
constexpr size_t MaxWrite = 0x10000;
// A state handed in as base64 is at most this large.
constexpr size_t MaxStateBytes = 8 << 20;
// save_state and load_state share this name, so a save and a load that both leave out the slot
// meet in the same place.
const std::string DefaultSlot = "default";

// ---- Schemas --------------------------------------------------------------------

Json Properties(Json properties, std::vector<std::string> required = {}) {
    // Refusing additional properties tells the caller beforehand what CheckNames enforces at run
    // time. A new argument must therefore be added both to the schema and to its tool's CheckNames
    // list.
    Json schema = {{"type", "object"}, {"properties", std::move(properties)}, {"additionalProperties", false}};
    if (!required.empty()) schema["required"] = std::move(required);
    return schema;
}

Json ButtonsSchema(const std::string& description) {
    return {{"description", description},
            {"anyOf",
             {{{"type", "array"},
               {"items", {{"type", "string"}, {"enum", {"A", "B", "Select", "Start", "Up", "Down", "Left", "Right"}}}}},
              {{"type", "integer"}, {"minimum", 0}, {"maximum", 255}}}}};
}

// The string form needs its prefix: "$C000" and "0xC000" match the pattern, a bare "C000" does
// not.
Json AddressSchema(const std::string& description) {
    return {{"description", description},
            {"anyOf",
             {{{"type", "integer"}, {"minimum", 0}, {"maximum", 0xFFFF}},
              {{"type", "string"}, {"pattern", "^(\\$|0[xX])[0-9A-Fa-f]{1,4}$"}}}}};
}

// The maximum bounds the length alone. That address and length together stay in range cannot be
// said here, so ReadBytes checks the sum.
Json LengthSchema() {
    return {{"type", "integer"}, {"minimum", 1}, {"maximum", MaxRead}, {"description", "bytes to read (default 1)"}};
}

Json SlotSchema() {
    return {{"type", "string"}, {"minLength", 1}, {"maxLength", MaxSlotName},
            {"description", "the slot's name (default \"default\")"}};
}

const char* const Port1 = "controller 1's buttons: names such as [\"A\", \"Right\"] or a byte (A, B, Select, "
                          "Start, Up, Down, Left, Right from bit 0)";
const char* const Port2 = "controller 2's buttons, in the same form";

// The read member is itself built by Properties, so the nested object refuses unknown names too
// and requires its address only when read is given.
Json StepSchema() {
    return Properties({{"frames",
                        {{"type", "integer"}, {"minimum", 1}, {"maximum", MaxStepFrames},
                         {"description", "frames to run, 60 a second (default 1)"}}},
                       {"buttons", ButtonsSchema(std::string(Port1) + ", held for these frames only")},
                       {"buttons2", ButtonsSchema(std::string(Port2) + ", held for these frames only")},
                       {"read", Properties({{"address", AddressSchema("the first address")}, {"length", LengthSchema()}},
                                           {"address"})}});
}

// Nothing is required here because release takes an empty object to mean every button.
Json ButtonsOnlySchema() { return Properties({{"buttons", ButtonsSchema(Port1)}, {"buttons2", ButtonsSchema(Port2)}}); }

Json ReadSchema() {
    return Properties({{"address", AddressSchema("the first CPU address ($0000-$FFFF)")}, {"length", LengthSchema()}},
                      {"address"});
}

Json WriteSchema() {
    return Properties(
        {{"address", AddressSchema("the first CPU address ($0000-$FFFF)")},
         {"bytes",
          {{"description", "the bytes: numbers 0-255, or a string of hex digit pairs such as \"A9 00\""},
           {"anyOf",
            {{{"type", "array"}, {"items", {{"type", "integer"}, {"minimum", 0}, {"maximum", 255}}}},
             {{"type", "string"}}}}}}},
        {"address", "bytes"});
}

Json SaveSchema() {
    return Properties({{"slot", SlotSchema()},
                       {"export",
                        {{"type", "boolean"}, {"description", "also return the state as base64 (default false)"}}}});
}

// The schema does not say that slot and data exclude each other; LoadStateTool refuses the pair.
Json LoadSchema() {
    return Properties(
        {{"slot", SlotSchema()},
         {"data", {{"type", "string"}, {"description", "a state exported by save_state, as base64, instead of a slot"}}}});
}

// An explicit empty object is needed: a default Json is null, which is not a valid value for
// "properties".
Json NoArguments() { return Properties(Json::object()); }

Json ImageSchema() {
    return Properties({{"path", {{"type", "string"}, {"description", "the iNES image file (.nes)"}}}}, {"path"});
}

// ---- Helpers ----------------------------------------------------------------------

void NeedImage(ServeMachine& m) {
    // Step and others call this after checking their arguments, so a malformed request is reported
    // as such even when no image is loaded.
    if (!ConsoleLoaded(m.console())) throw Refusal("no image is loaded");
}

// Shared by step and read_memory; `where` prefixes the address messages, as in "read.address". The
// caller must have made sure that address is present, since at() would otherwise throw the JSON
// library's own exception instead of ArgumentError.
Json ReadBytes(ServeMachine& m, const Json& args, const std::string& where) {
    const uint16_t address = AddressValue(args.at("address"), where + "address");
    const int64_t length = IntegerArgument(args, "length", 1, MaxRead, 1);
    // The sum is made in 64 bits and cannot wrap. $FFFF with length 1 gives 0x10000 and passes;
    // length 2 is refused. This also keeps the narrowing cast in the loop below from folding back
    // to $0000.
    if (address + length > 0x10000)
        throw ArgumentError(where + "address + length must stay within $0000-$FFFF");
    Json bytes = Json::array();
    for (int64_t i = 0; i < length; ++i) bytes.push_back(PeekConsole(m.console(), static_cast<uint16_t>(address + i)));
    return bytes;
}

void NeedAddress(const Json& args) {
    if (!args.contains("address")) throw ArgumentError("address is missing");
}

// An absent port counts as no buttons. Zero suits both uses: or-ed in by step and press it adds
// nothing, and inverted by release it becomes $FF, which clears nothing.
uint8_t PortArgument(const Json& args, const char* name) {
    const auto it = args.find(name);
    return it == args.end() ? 0 : ButtonsValue(*it, name);
}

Json HeldResult(const ServeMachine& m) {
    return {{"held", ButtonNames(m.held[0])}, {"held2", ButtonNames(m.held[1])}};
}

// "$0300: 0A 00 ...", sixteen bytes a line.
std::string HexDump(uint16_t address, const Json& bytes) {
    std::string text;
    // The longest cell, "$0300:", takes six characters and the terminator.
    char cell[8];
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The line break comes before each line but the first, so the text has no trailing
        // newline. Eighteen bytes from $0300 give a full line and then "$0310:" with two bytes.
        if (i % 16 == 0) {
            if (i) text += '\n';
            std::snprintf(cell, sizeof cell, "$%04X:", static_cast<unsigned>((address + i) & 0xFFFF));
            text += cell;
        }
        std::snprintf(cell, sizeof cell, " %02X", bytes[i].get<unsigned>());
        text += cell;
    }
    return text;
}

ToolReply Plain(Json result) {
    ToolReply reply;
    // The text must be made before the result is moved into the reply.
    reply.text = result.dump();
    reply.result = std::move(result);
    return reply;
}

// The state is made with the image's checksum as its tag, and LoadState passes the current tag
// back, so the console can tell a state of another game. A size of zero is refused before the save
// is tried.
std::vector<uint8_t> SaveState(ServeMachine& m) {
    std::vector<uint8_t> state(ConsoleStateSize(m.console()));
    if (state.empty() || !SaveConsoleState(m.console(), state.data(), state.size(), m.tag()))
        throw Refusal("no state could be made");
    return state;
}

// Only the console is restored here; the frame count and the held buttons belong to ServeMachine
// and are left to the caller.
void LoadState(ServeMachine& m, const std::vector<uint8_t>& state) {
    const char* why = nullptr;
    if (!LoadConsoleState(m.console(), state.data(), state.size(), m.tag(), &why))
        throw Refusal(std::string("the state was refused: ") + (why ? why : "not a state of this game"));
}

// ---- Tools ------------------------------------------------------------------------

ToolReply Step(ServeMachine& m, const Json& args) {
    CheckNames(args, {"frames", "buttons", "buttons2", "read"});
    const int64_t frames = IntegerArgument(args, "frames", 1, MaxStepFrames, 1);
    // The step's buttons are added to the pressed ones in a local copy, so m.held is unchanged.
    // With Right held ($80) and A given ($01), the frames run with $81.
    const uint8_t pad1 = m.held[0] | PortArgument(args, "buttons");
    const uint8_t pad2 = m.held[1] | PortArgument(args, "buttons2");
    const auto read = args.find("read");
    if (read != args.end()) {
        // This also refuses a read that is not an object, which the lookups below rely on.
        CheckNames(*read, {"address", "length"});
        if (!read->contains("address")) throw ArgumentError("read.address is missing");
        // Checked before a frame runs; read after the last.
        (void)AddressValue(read->at("address"), "read.address");
        (void)IntegerArgument(*read, "length", 1, MaxRead, 1);
    }
    NeedImage(m);
    SetConsoleButtons(m.console(), pad1, pad2);
    for (int64_t i = 0; i < frames; ++i) RunConsoleFrame(m.console(), ServeFrame);
    // The step's own buttons end here; what press holds stays down.
    SetConsoleButtons(m.console(), m.held[0], m.held[1]);
    m.frame += static_cast<uint64_t>(frames);
    Json result = {{"frame", m.frame}};
    if (read == args.end()) return Plain(std::move(result));
    // The address is needed again as a number to label the dump, since ReadBytes returns only the
    // bytes.
    const uint16_t address = AddressValue(read->at("address"), "read.address");
    result["bytes"] = ReadBytes(m, *read, "read.");
    ToolReply reply;
    reply.text = "frame " + std::to_string(m.frame) + "\n" + HexDump(address, result["bytes"]);
    reply.result = std::move(result);
    return reply;
}

// Pressing adds to what is held and never lets go, so repeating a press changes nothing. No image
// is needed, but Load clears the held buttons.
ToolReply Press(ServeMachine& m, const Json& args) {
    CheckNames(args, {"buttons", "buttons2"});
    m.held[0] |= PortArgument(args, "buttons");
    m.held[1] |= PortArgument(args, "buttons2");
    SetConsoleButtons(m.console(), m.held[0], m.held[1]);
    return Plain(HeldResult(m));
}

ToolReply Release(ServeMachine& m, const Json& args) {
    CheckNames(args, {"buttons", "buttons2"});
    // Without this case an empty request would release nothing, as both ports would read as 0. A
    // given byte of 0 is not empty and does release nothing.
    if (args.empty()) {
        m.held[0] = m.held[1] = 0;
    } else {
        // The inversion happens in int, hence the cast back to a byte. Holding $81 and releasing
        // $01 gives $81 & $FE = $80, so Right stays held.
        m.held[0] &= static_cast<uint8_t>(~PortArgument(args, "buttons"));
        m.held[1] &= static_cast<uint8_t>(~PortArgument(args, "buttons2"));
    }
    SetConsoleButtons(m.console(), m.held[0], m.held[1]);
    return Plain(HeldResult(m));
}

ToolReply ReadMemory(ServeMachine& m, const Json& args) {
    CheckNames(args, {"address", "length"});
    NeedAddress(args);
    const uint16_t address = AddressValue(args.at("address"), "address");
    Json bytes = ReadBytes(m, args, "");
    NeedImage(m);
    ToolReply reply;
    // The dump comes first because the next statement moves the bytes away.
    reply.text = HexDump(address, bytes);
    reply.result = {{"address", address}, {"bytes", std::move(bytes)}};
    return reply;
}

ToolReply WriteMemory(ServeMachine& m, const Json& args) {
    CheckNames(args, {"address", "bytes"});
    NeedAddress(args);
    if (!args.contains("bytes")) throw ArgumentError("bytes is missing");
    const uint16_t address = AddressValue(args.at("address"), "address");
    const std::vector<uint8_t> bytes = BytesValue(args.at("bytes"), "bytes", MaxWrite);
    // The whole run is checked before the first byte is written, so one that would pass $FFFF
    // changes nothing. Two bytes at $FFFE fit exactly.
    if (address + bytes.size() > 0x10000) throw ArgumentError("address + the bytes must stay within $0000-$FFFF");
    NeedImage(m);
    // Writes go in ascending order, one at a time, so an effect of one byte is in place before the
    // next is written.
    for (size_t i = 0; i < bytes.size(); ++i) PokeConsole(m.console(), static_cast<uint16_t>(address + i), bytes[i]);
    return Plain({{"address", address}, {"written", bytes.size()}});
}

ToolReply SaveStateTool(ServeMachine& m, const Json& args) {
    CheckNames(args, {"slot", "export"});
    const std::string slot = StringArgument(args, "slot", MaxSlotName, DefaultSlot);
    const bool exported = FlagArgument(args, "export", false);
    NeedImage(m);
    // The limit applies to new names only; saving over an existing slot works even when all are
    // taken.
    if (!m.slots.contains(slot) && m.slots.size() >= MaxSlots)
        throw Refusal("all " + std::to_string(MaxSlots) + " slots are taken; save over one of them");
    // SaveState may throw, and does so before the slots are touched, so an earlier state under
    // this name survives a failed save.
    ServeSlot saved{SaveState(m), m.frame};
    Json result = {{"slot", slot}, {"frame", m.frame}, {"size", saved.state.size()}};
    ToolReply reply;
    reply.text = "saved frame " + std::to_string(m.frame) + " in slot \"" + slot + "\" (" +
                 std::to_string(saved.state.size()) + " bytes)";
    if (exported) {
        result["data"] = EncodeBase64(saved.state.data(), saved.state.size());
        reply.text += "; the state as base64:\n" + result["data"].get<std::string>();
    }
    // Stored last: the size and the base64 text above still read from `saved`, which is empty
    // after the move.
    m.slots[slot] = std::move(saved);
    reply.result = std::move(result);
    return reply;
}

ToolReply LoadStateTool(ServeMachine& m, const Json& args) {
    CheckNames(args, {"slot", "data"});
    const auto data = args.find("data");
    if (data != args.end()) {
        if (args.contains("slot")) throw ArgumentError("give either slot or data, not both");
        if (!data->is_string()) throw ArgumentError("data must be a base64 string");
        // A reference avoids copying what may be megabytes of text; get_ref throws on another
        // type, so the string check must come first.
        const std::string& text = data->get_ref<const std::string&>();
        // Base64 spends four characters on three bytes. For 8388608 bytes that is 2796202 * 4 =
        // 11184808, plus 4 for the last partial group. Checking the length first keeps an
        // oversized text from being decoded at all.
        if (text.size() > MaxStateBytes / 3 * 4 + 4) throw ArgumentError("data is larger than any state");
        std::vector<uint8_t> state;
        if (!DecodeBase64(text, state) || state.empty()) throw ArgumentError("data is not base64");
        NeedImage(m);
        LoadState(m, state);
        // Exported data comes without a frame count, so m.frame keeps its value here, unlike when
        // a slot is loaded.
        return Plain({{"frame", m.frame}});
    }
    const std::string slot = StringArgument(args, "slot", MaxSlotName, DefaultSlot);
    NeedImage(m);
    // find is used because operator[] would create an empty slot under a mistyped name.
    const auto it = m.slots.find(slot);
    if (it == m.slots.end()) throw Refusal("slot \"" + slot + "\" holds no state");
    LoadState(m, it->second.state);
    // Set only after LoadState returns, so a refused state leaves the count matching the running
    // game.
    m.frame = it->second.frame;
    return Plain({{"slot", slot}, {"frame", m.frame}});
}

ToolReply Screenshot(ServeMachine& m, const Json& args) {
    CheckNames(args, {});
    NeedImage(m);
    // Three bytes a pixel: 256 x 240 x 3 = 184320.
    std::vector<uint8_t> rgb(static_cast<size_t>(PictureWidth) * PictureLines * 3);
    ConsolePictureRgb(m.console(), rgb.data());
    ToolReply reply;
    if (!EncodePngRgb(PictureWidth, PictureLines, rgb.data(), reply.png)) throw Refusal("the picture could not be encoded");
    // The picture is given twice: raw in reply.png, and as base64 inside the result, because JSON
    // cannot carry bytes.
    reply.result = {{"width", PictureWidth}, {"height", PictureLines}, {"frame", m.frame},
                    {"png", EncodeBase64(reply.png.data(), reply.png.size())}};
    reply.text = "the picture of frame " + std::to_string(m.frame) + ", " + std::to_string(PictureWidth) + "x" +
                 std::to_string(PictureLines) + " (lines 8-231 are the ones a television shows)";
    return reply;
}

// The frame count, the held buttons and the slots all outlive a reset; only Load clears them.
ToolReply Reset(ServeMachine& m, const Json& args) {
    CheckNames(args, {});
    NeedImage(m);
    ResetConsole(m.console());
    return Plain({{"frame", m.frame}});
}

// Answers without an image too: "loaded" is then false and the mapper and board members are left
// out. Slot names come sorted, as the map keeps them.
Json InfoResult(ServeMachine& m) {
    Json slots = Json::array();
    for (const auto& [name, slot] : m.slots) slots.push_back(name);
    Json info = {{"image", m.imagePath()}, {"loaded", ConsoleLoaded(m.console())}, {"frame", m.frame}};
    if (ConsoleLoaded(m.console())) {
        info["mapper"] = ConsoleMapper(m.console());
        info["board_supported"] = ConsoleBoardSupported(m.console());
    }
    info.update(HeldResult(m));
    info["slots"] = std::move(slots);
    return info;
}

ToolReply LoadImageTool(ServeMachine& m, const Json& args) {
    CheckNames(args, {"path"});
    if (!args.contains("path")) throw ArgumentError("path is missing");
    const std::string path = StringArgument(args, "path", 4096, "");
    if (path.find('\0') != std::string::npos) throw ArgumentError("path must not hold a NUL character");
    std::string why;
    if (!m.Load(path, &why)) throw Refusal(why);
    // After a successful load this shows frame 0, no held buttons and no slots.
    return Plain(InfoResult(m));
}

ToolReply Info(ServeMachine& m, const Json& args) {
    CheckNames(args, {});
    return Plain(InfoResult(m));
}

// Schemas are held as functions and built when asked for. Lookup takes the first match, so names
// must be unique, and each row's schema must agree with what its tool checks.
const std::vector<ServeTool> Tools = {
    {"step",
     "Run the console for some frames (60 a second) with buttons held for those frames on top of the pressed "
     "ones; returns the frame count and, when asked with read, CPU memory after the last frame.",
     StepSchema, Step},
    {"press", "Hold buttons from now on, for every step until they are released.", ButtonsOnlySchema, Press},
    {"release", "Let go of held buttons; without arguments, of all of them.", ButtonsOnlySchema, Release},
    {"read_memory",
     "Read CPU memory ($0000-$FFFF) as the CPU sees it, without side effects (registers read as 0). RAM is "
     "$0000-$07FF, cartridge RAM $6000-$7FFF.",
     ReadSchema, ReadMemory},
    {"write_memory", "Write bytes to CPU addresses as the CPU would, with every effect such a write has.",
     WriteSchema, WriteMemory},
    {"save_state", "Save the whole machine in a named slot in memory; optionally return it as base64.", SaveSchema,
     SaveStateTool},
    {"load_state",
     "Restore the machine from a named slot (and the frame count saved with it) or from base64 data that "
     "save_state exported for this game.",
     LoadSchema, LoadStateTool},
    {"screenshot", "The picture of the last frame: a 256x240 PNG.", NoArguments, Screenshot},
    {"reset", "Press the console's reset button.", NoArguments, Reset},
    {"load_image",
     "Load another iNES image in place of this one (its battery file is written first); the slots are "
     "emptied. When the image is refused, the current game stays.",
     ImageSchema, LoadImageTool},
    {"info", "The image, its mapper, the frame count, the held buttons and the slots.", NoArguments, Info},
};

}  // namespace

const std::vector<ServeTool>& ServeTools() { return Tools; }

// The comparison is by content and case-sensitive. The pointer stays valid for the program's run,
// since the table is constant.
const ServeTool* FindServeTool(const std::string& name) {
    const auto it = std::find_if(Tools.begin(), Tools.end(), [&](const ServeTool& t) { return name == t.name; });
    return it == Tools.end() ? nullptr : &*it;
}
