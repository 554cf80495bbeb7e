/*
 * Turns SDL's keyboard and game controllers into the key and pad arrays of the host interface.
 * Events change two pieces of shared state, the latched key presses and the table of open
 * controllers. The read functions then poll SDL's current state, translate it through the key map
 * or the pad settings, and mark what is held with $80. Events have to be pumped before a read, or
 * the polled state is stale.
 */
#include <SDL.h>

#include <cstring>

#include "host/key_latch.h"
#include "host/turbo.h"
#include "host/sdl_units.h"

namespace {

struct KeyMapping {
    SDL_Scancode sdl;
    uint8_t code;  // PC set-1 make code; $80 added for the extended keys
};

// Right control, for example, is left control's $1D + $80 = $9D. No entry may use code 0, which
// CodeOf returns for an unmapped key.
constexpr KeyMapping KeyMap[] = {
    {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09}, {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A}, {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C}, {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E}, {SDL_SCANCODE_F5, 0x3F}, {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42}, {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_SCROLLLOCK, 0x46}, {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49}, {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E}, {SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51}, {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_F11, 0x57}, {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_RCTRL, 0x9D}, {SDL_SCANCODE_KP_DIVIDE, 0xB5},
    {SDL_SCANCODE_RALT, 0xB8}, {SDL_SCANCODE_HOME, 0xC7}, {SDL_SCANCODE_UP, 0xC8},
    {SDL_SCANCODE_PAGEUP, 0xC9}, {SDL_SCANCODE_LEFT, 0xCB}, {SDL_SCANCODE_RIGHT, 0xCD},
    {SDL_SCANCODE_END, 0xCF}, {SDL_SCANCODE_DOWN, 0xD0}, {SDL_SCANCODE_PAGEDOWN, 0xD1},
    {SDL_SCANCODE_INSERT, 0xD2}, {SDL_SCANCODE_DELETE, 0xD3},
};

// Filled by key-down events and handed over in SdlReadKeys, since a key pressed and let go between
// two reads no longer shows in SDL's polled state.
KeyLatchRecord Taps;

// The snapshot's code of an SDL scan code, or 0 for a key the map lacks.
uint8_t CodeOf(SDL_Scancode sdl) {
    for (const KeyMapping& k : KeyMap)
        if (k.sdl == sdl) return k.code;
    return 0;
}

constexpr int MaxPads = 2;
// The slot decides the pad: 0 plays pad 1, 1 plays pad 2. Null marks a free slot.
SDL_GameController* Pads[MaxPads];
// Half deflection of the left stick counts as a d-pad press.
constexpr Sint16 StickThreshold = 16384;

void OpenController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // SDL also announces controllers that were present at start-up, so the same device can arrive
    // from SdlInputInit and again as an event. The instance id keeps it from taking both slots.
    for (SDL_GameController* p : Pads)
        if (p && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) == id) return;
    for (SDL_GameController*& slot : Pads) {
        if (slot) continue;
        // A failed open returns null and so leaves the slot free. With both slots taken, a further
        // controller is not opened.
        slot = SDL_GameControllerOpen(deviceIndex);
        return;
    }
}

void CloseController(SDL_JoystickID id) {
    for (SDL_GameController*& slot : Pads) {
        if (slot && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(slot)) == id) {
            SDL_GameControllerClose(slot);
            // The other slot is not moved up, so the remaining player keeps the same pad.
            slot = nullptr;
        }
    }
}

HostPadSettings PadSettings;
// Frames each pad's turbo A and B have been held; -1 while let go.
int64_t TurboFrames[MaxPads][2] = {{-1, -1}, {-1, -1}};

// The held buttons of a controller as a mask of HostPadButton numbers.
HostPadMask HeldButtons(SDL_GameController* c) {
    HostPadMask held = 0;
    // The loop index serves both as SDL's button number and as the HostPadButton number, so the
    // two numberings must agree. The double bound covers either list being shorter.
    for (int b = 0; b < HostPadButtonCount && b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        if (SDL_GameControllerGetButton(c, static_cast<SDL_GameControllerButton>(b))) held |= PadMask(b);
    return held;
}

// Needs an open controller in the slot. Entries are only ever set here, not cleared, so button,
// stick and turbo can each press the same one.
void ReadController(int index, uint8_t pad[8]) {
    SDL_GameController* c = Pads[index];
    const HostPadMask held = HeldButtons(c);
    const Sint16 x = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    const Sint16 y = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    // Entries 4 to 7 are up, down, left and right; SDL's y axis grows downwards, so up is
    // negative. The first four have no stick direction.
    const bool stick[8] = {false, false, false, false,
                           y < -StickThreshold, y > StickThreshold, x < -StickThreshold, x > StickThreshold};
    for (int i = 0; i < 8; ++i)
        if ((held & PadSettings.buttons[i]) || stick[i]) pad[i] |= 0x80;
    const HostPadMask turbo[2] = {PadSettings.turboA, PadSettings.turboB};
    for (int t = 0; t < 2; ++t) {
        int64_t& frames = TurboFrames[index][t];
        // Counts calls, so pads must be read once a frame for the rate to hold. The first held
        // frame goes from -1 to 0, which is pressed; at rate 10, frames 0 to 2 press and 3 to 5
        // release.
        frames = (held & turbo[t]) ? frames + 1 : -1;
        if (frames >= 0 && TurboPressed(frames, PadSettings.turboRate)) pad[t == 0 ? 0 : 1] |= 0x80;
    }
}

}  // namespace

bool SdlInputInit(const HostPadSettings& pads) {
    // Set before the step that can fail, so the settings hold even when false is returned and no
    // controller is opened.
    PadSettings = pads;
    for (auto& pad : TurboFrames) pad[0] = pad[1] = -1;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenController(i);
    return true;
}

void SdlInputShutdown() {
    // Controllers are closed while their subsystem still runs, and the emptied slots make later
    // reads skip them.
    for (SDL_GameController*& slot : Pads) {
        if (slot) SDL_GameControllerClose(slot);
        slot = nullptr;
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlInputHandleEvent(const SDL_Event& event) {
    // Auto-repeat is left out, so holding a key latches a single press.
    if (event.type == SDL_KEYDOWN && !event.key.repeat) {
        if (const uint8_t code = CodeOf(event.key.keysym.scancode)) LatchKeyPress(Taps, code);
    } else if (event.type == SDL_CONTROLLERDEVICEADDED)
        OpenController(event.cdevice.which);
    else if (event.type == SDL_CONTROLLERDEVICEREMOVED)
        CloseController(event.cdevice.which);
}

void SdlReadKeys(uint8_t keys[256]) {
    std::memset(keys, 0, 256);
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    for (const KeyMapping& k : KeyMap)
        if (k.sdl < count && state[k.sdl]) keys[k.code] = 0x80;
    // Comes last because the memset above would wipe out whatever the latch adds.
    TakeLatchedKeys(Taps, keys);
}

// A pad without a controller is left untouched, so the caller must clear both arrays beforehand.
void SdlReadPads(uint8_t pad1[8], uint8_t pad2[8]) {
    if (Pads[0]) ReadController(0, pad1);
    if (Pads[1]) ReadController(1, pad2);
}

bool SdlPadMenuHeld() {
    for (SDL_GameController* p : Pads)
        if (p && (HeldButtons(p) & PadSettings.menu)) return true;
    return false;
}

// Raw buttons, before any assignment; the stick does not count.
HostPadMask SdlPadButtonsHeld() {
    HostPadMask held = 0;
    for (SDL_GameController* p : Pads)
        if (p) held |= HeldButtons(p);
    return held;
}

// Applies from the next read. Turbo counts run on, so a held turbo button changes rate without
// starting over.
void SdlSetPadSettings(const HostPadSettings& pads) { PadSettings = pads; }
