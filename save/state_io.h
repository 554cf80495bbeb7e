// One description of a unit's part of a whole-machine state serves saving it,
// loading it and counting its bytes: the unit hands each of its fields to a
// StateIo, which copies it out, in, or only counts it. Loading writes straight
// into the console; a value the machine cannot reach is caught afterwards by
// the unit's check, and a refused state is undone (save/machine_state.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

struct Console;

struct StateIo {
    enum class Mode { Count, Save, Load };
    Mode mode;
    uint8_t* out = nullptr;       // Save: where the bytes go
    const uint8_t* in = nullptr;  // Load: where they come from
    size_t size = 0;              // Load: the bytes there are
    size_t used = 0;              // bytes counted, written or read so far
    bool ok = true;               // Load: false once anything did not fit

    bool Loading() const { return mode == Mode::Load; }

    void Raw(void* p, size_t n) {
        switch (mode) {
            case Mode::Count: break;
            case Mode::Save:
                if (n) std::memcpy(out + used, p, n);
                break;
            case Mode::Load:
                if (!ok || n > size - used) {
                    ok = false;
                    return;
                }
                if (n) std::memcpy(p, in + used, n);
                break;
        }
        used += n;
    }

    // A field of `room` bytes: `length` bytes, zeros after them. Saving
    // copies them from `from`; loading points *at to them inside the state
    // (null once they do not fit) rather than copying them.
    void Padded(const void* from, size_t length, size_t room, const uint8_t** at) {
        if (at) *at = nullptr;
        switch (mode) {
            case Mode::Count: break;
            case Mode::Save:
                if (length) std::memcpy(out + used, from, length);
                std::memset(out + used + length, 0, room - length);
                break;
            case Mode::Load:
                if (!ok || room > size - used) {
                    ok = false;
                    return;
                }
                if (at) *at = in + used;
                break;
        }
        used += room;
    }

    template <class T>
    void Value(T& v) {
        static_assert(std::is_arithmetic_v<T>);
        Raw(&v, sizeof v);
    }

    // Stored as one byte; anything but 0 and 1 is refused.
    void Flag(bool& b) {
        // Only saving reads it: what loading replaces may be no bool at all.
        uint8_t v = mode == Mode::Save ? (b ? 1 : 0) : 0;
        Raw(&v, 1);
        if (mode != Mode::Load) return;
        if (v > 1) ok = false;
        b = v == 1;
    }

    // A window pointer, stored as the memory block it points into and the
    // offset there. Loading takes only a position where a whole window of
    // `windowSize` bytes fits, and a null window only where the console has
    // one now.
    void Window(Console& c, uint8_t*& window, size_t windowSize);
};

// Whether v lies in [low, high].
inline bool Within(int64_t v, int64_t low, int64_t high) { return v >= low && v <= high; }

// Register values come from byte writes and counters from them; far larger
// ones are no state the machine reaches, and arithmetic on them could overflow.
constexpr int64_t RegisterBound = 1 << 24;
// Frame and line counts run for years before they come near this.
constexpr int64_t CountBound = int64_t{1} << 30;
// Cycle counts and carries of a line or a frame.
constexpr int64_t CycleBound = 1 << 20;
