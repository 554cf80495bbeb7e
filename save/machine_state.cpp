// A whole-machine state: magic, the identity of the image it was made from,
// every unit's section in the console's section order, and a checksum. The
// sections are the units' own (console/units.h); this file only frames them.
#include "save/machine_state.h"

#include <bit>
#include <cstring>
#include <vector>

#include "cartridge/cartridge.h"
#include "console/machine.h"
#include "console/units.h"
#include "save/state_io.h"

// Numbers are stored in the machine's own byte order, which the display code
// already requires to be little endian.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr char Magic[8] = {'B', 'r', 'i', 's', 'c', 'a', 'M', 'S'};

// What a state must agree on with the loaded machine.
struct IdentityRecord {
    uint32_t version, imageTag;
    int32_t mapper, prg16kCount, chrRom8kCount;
    uint32_t prgBytes, chrBytes;
    // The first two flags also shape the layout: they decide whether prgBlock and patternRom take
    // up any bytes in the body.
    uint8_t prgStored, patternRomStored, battery;

    // The defaulted comparison covers each field, so one added to the record joins the check in
    // LoadMachineState without further code.
    bool operator==(const IdentityRecord&) const = default;
};

bool MachineLoaded(const Console& c) {
    return c.CartridgeImage.prgRom && c.CartridgeImage.chrBlock && c.PpuState.videoMemory && c.PpuState.spriteRam &&
           c.CurrentBoard;
}

IdentityRecord IdentityNow(const Console& c, uint32_t imageTag) {
    IdentityRecord s{};
    s.version = MachineStateVersion;
    s.imageTag = imageTag;
    s.mapper = c.MapperNumber;
    s.prg16kCount = c.CartridgeImage.prg16kCount;
    s.chrRom8kCount = c.CartridgeImage.chrRom8kCount;
    s.prgBytes = static_cast<uint32_t>(PrgBlockBytes(c));
    s.chrBytes = static_cast<uint32_t>(ChrBlockBytes(c));
    s.prgStored = PrgBlockWritten(c) ? 1 : 0;
    s.patternRomStored = PatternRomWritten(c) ? 1 : 0;
    s.battery = c.CartridgeImage.battery;
    return s;
}

// The identity first, so that a state of another image or version stops
// there; the block sizes it names decide the rest of the layout.
void Identity(StateIo& io, IdentityRecord& s) {
    io.Value(s.version);
    io.Value(s.imageTag);
    io.Value(s.mapper);
    io.Value(s.prg16kCount);
    io.Value(s.chrRom8kCount);
    io.Value(s.prgBytes);
    io.Value(s.chrBytes);
    io.Value(s.prgStored);
    io.Value(s.patternRomStored);
    io.Value(s.battery);
}

// Magic, identity and every section: saved, loaded or counted.
void Frame(Console& c, StateIo& io, IdentityRecord& id) {
    char magic[sizeof Magic];
    std::memcpy(magic, Magic, sizeof magic);
    io.Raw(magic, sizeof magic);
    Identity(io, id);
    for (const UnitRecord* unit : StateSections)
        if (io.ok) unit->state(c, io);
}

// The sections of the state now, without the checksum, into the console's
// undo buffer (kept from load to load): what a refused load goes back to.
bool TakeUndo(Console& c, uint32_t imageTag, size_t sectionBytes) {
    std::vector<uint8_t>& undo = c.StateUndo;
    if (undo.size() != sectionBytes) undo.assign(sectionBytes, 0);
    StateIo io{StateIo::Mode::Save};
    io.out = undo.data();
    IdentityRecord id = IdentityNow(c, imageTag);
    Frame(c, io, id);
    return io.ok && io.used == sectionBytes;
}

// Reads the sections of a state already checked for its identity, size and
// checksum straight into the console.
bool Put(Console& c, const uint8_t* data, size_t size) {
    StateIo io{StateIo::Mode::Load};
    io.in = data;
    io.size = size;
    IdentityRecord id{};
    Frame(c, io, id);
    if (!io.ok) return false;
    for (const UnitRecord* unit : Units)
        if (unit->stateValid && !unit->stateValid(c)) return false;
    return true;
}

// Lets a caller report and return false in one statement. `why` may be null; the reasons passed
// are string literals, so the pointer stays valid.
bool Refuse(const char** why, const char* reason) {
    if (why) *why = reason;
    return false;
}

}  // namespace

size_t MachineStateSize(Console& c) {
    if (!MachineLoaded(c)) return 0;
    StateIo io{StateIo::Mode::Count};
    IdentityRecord id = IdentityNow(c, 0);
    Frame(c, io, id);
    return io.used + sizeof(uint32_t);
}

bool SaveMachineState(Console& c, uint8_t* out, size_t size, uint32_t imageTag) {
    if (!MachineLoaded(c) || out == nullptr) return false;
    const CheatsAside mapped(c);  // a state holds the pages the board mapped, never the codes
    const size_t needed = MachineStateSize(c);
    if (size < needed) return false;
    StateIo io{StateIo::Mode::Save};
    io.out = out;
    IdentityRecord id = IdentityNow(c, imageTag);
    Frame(c, io, id);
    if (!io.ok) return false;
    const uint32_t crc = MachineStateCrc(out, io.used);
    std::memcpy(out + io.used, &crc, sizeof crc);
    // A larger buffer's rest is zeroed, so the state's bytes are all defined.
    std::memset(out + needed, 0, size - needed);
    return true;
}

bool LoadMachineState(Console& c, const uint8_t* data, size_t size, uint32_t imageTag, const char** why) {
    if (!MachineLoaded(c)) return Refuse(why, "no game is loaded");
    if (data == nullptr || size < sizeof Magic || std::memcmp(data, Magic, sizeof Magic) != 0)
        return Refuse(why, "not a state of this emulator");
    StateIo reader{StateIo::Mode::Load};
    reader.in = data;
    reader.size = size;
    char magic[sizeof Magic];
    reader.Raw(magic, sizeof magic);
    IdentityRecord id{};
    Identity(reader, id);
    if (!reader.ok) return Refuse(why, "the state is cut short");
    if (id.version != MachineStateVersion) return Refuse(why, "a state of another version");
    if (!(id == IdentityNow(c, imageTag))) return Refuse(why, "a state of another game");
    const size_t needed = MachineStateSize(c);
    if (size < needed) return Refuse(why, "the state is cut short");
    // A frontend may hand back a buffer longer than the state; the rest is zero.
    for (size_t i = needed; i < size; ++i)
        if (data[i] != 0) return Refuse(why, "the state is damaged");
    uint32_t crc = 0;
    std::memcpy(&crc, data + needed - sizeof crc, sizeof crc);
    if (MachineStateCrc(data, needed - sizeof crc) != crc) return Refuse(why, "the state is damaged");

    // The sections go straight into the machine and are checked there; a
    // refused state is undone with the machine's own state taken first.
    const CheatsAside mapped(c);
    if (!TakeUndo(c, imageTag, needed - sizeof crc))
        return Refuse(why, "the machine's own state could not be kept to go back to");
    if (Put(c, data, needed - sizeof crc)) return true;
    Put(c, c.StateUndo.data(), c.StateUndo.size());
    return Refuse(why, "the state holds values the machine cannot reach");
}

void ClearMachine(Console& c) { ClearUnits(c); }
