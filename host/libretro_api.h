// The libretro interface, version 1, as far as this core uses it: the entry
// points a frontend calls, the callbacks it hands over, and the structures
// and numbers both sides agree on. Written from the published interface;
// the numbers are the interface's own and must not change.
#pragma once

#include <cstddef>
#include <cstdint>

// C linkage keeps the entry points' names unmangled for the frontend to look up, and default
// visibility exports them even from a build that hides its other symbols.
#define BRISCA_RETRO_API extern "C" __attribute__((visibility("default")))

constexpr unsigned RetroApiVersion = 1;

// Input devices and the RetroPad's buttons.
constexpr unsigned RetroDeviceNone = 0;
constexpr unsigned RetroDeviceJoypad = 1;
namespace RetroPad {
constexpr unsigned B = 0, Y = 1, Select = 2, Start = 3, Up = 4, Down = 5, Left = 6, Right = 7, A = 8, X = 9;
constexpr unsigned L = 10, R = 11, L2 = 12, R2 = 13, L3 = 14, R3 = 15;
constexpr unsigned Mask = 256;  // all buttons as bits, with the input bitmasks
}

constexpr unsigned RetroRegionNtsc = 0;

// Memory areas the frontend may ask for.
constexpr unsigned RetroMemorySaveRam = 0;
constexpr unsigned RetroMemoryRtc = 1;
constexpr unsigned RetroMemorySystemRam = 2;
constexpr unsigned RetroMemoryVideoRam = 3;

// Environment calls.
constexpr unsigned RetroEnvironmentExperimental = 0x10000;
constexpr unsigned RetroEnvironmentSetMessage = 6;
constexpr unsigned RetroEnvironmentGetSystemDirectory = 9;
constexpr unsigned RetroEnvironmentSetPixelFormat = 10;
constexpr unsigned RetroEnvironmentSetInputDescriptors = 11;
constexpr unsigned RetroEnvironmentGetVariable = 15;
constexpr unsigned RetroEnvironmentSetVariables = 16;
constexpr unsigned RetroEnvironmentGetVariableUpdate = 17;
constexpr unsigned RetroEnvironmentSetSupportNoGame = 18;
constexpr unsigned RetroEnvironmentGetLogInterface = 27;
constexpr unsigned RetroEnvironmentGetSaveDirectory = 31;
constexpr unsigned RetroEnvironmentSetControllerInfo = 35;
constexpr unsigned RetroEnvironmentSetMemoryMaps = 36 | RetroEnvironmentExperimental;
constexpr unsigned RetroEnvironmentSetGeometry = 37;
constexpr unsigned RetroEnvironmentSetSupportAchievements = 42 | RetroEnvironmentExperimental;
constexpr unsigned RetroEnvironmentSetSerializationQuirks = 44;
constexpr unsigned RetroEnvironmentGetInputBitmasks = 51 | RetroEnvironmentExperimental;
constexpr unsigned RetroEnvironmentGetCoreOptionsVersion = 52;
constexpr unsigned RetroEnvironmentSetCoreOptions = 53;
constexpr unsigned RetroEnvironmentSetCoreOptionsV2 = 67;

// Serialization quirks.
constexpr uint64_t RetroSerializationQuirkEndianDependent = 1 << 5;

// Memory descriptor flags.
constexpr uint64_t RetroMemdescConst = 1 << 0;
constexpr uint64_t RetroMemdescSystemRam = 1 << 2;
constexpr uint64_t RetroMemdescSaveRam = 1 << 3;

enum RetroPixelFormat : int {
    RetroPixelFormat0Rgb1555 = 0,
    RetroPixelFormatXrgb8888 = 1,
    RetroPixelFormatRgb565 = 2,
    RetroPixelFormatUnknown = 0x7FFFFFFF,
};

enum RetroLogLevel : int {
    RetroLogDebug = 0,
    RetroLogInfo = 1,
    RetroLogWarn = 2,
    RetroLogError = 3,
    RetroLogDummy = 0x7FFFFFFF,
};

extern "C" {

using retro_log_printf_t = void (*)(RetroLogLevel level, const char* format, ...);

struct retro_log_callback {
    retro_log_printf_t log;
};

struct retro_message {
    const char* msg;
    unsigned frames;  // how long the frontend shows it
};

struct retro_input_descriptor {
    unsigned port;
    unsigned device;
    unsigned index;
    unsigned id;
    const char* description;  // null ends the list
};

struct retro_system_info {
    const char* library_name;
    const char* library_version;
    const char* valid_extensions;  // separated by '|'
    bool need_fullpath;            // the core reads the file itself from `path`
    bool block_extract;
};

// The core reports the same size as base and maximum. With 256 x 224 pixels shown at 4:3, each
// pixel is drawn 7/6 as wide as it is high.
struct retro_game_geometry {
    unsigned base_width;
    unsigned base_height;
    unsigned max_width;
    unsigned max_height;
    float aspect_ratio;
};

struct retro_system_timing {
    double fps;
    double sample_rate;
};

struct retro_system_av_info {
    retro_game_geometry geometry;
    retro_system_timing timing;
};

struct retro_game_info {
    const char* path;
    const void* data;
    size_t size;
    const char* meta;
};

// Memory as the CPU sees it, for achievements and cheat searches: an
// address A belongs to a descriptor when (A & select) == (start & select);
// the bits of `disconnect` are then dropped and A - start + offset indexes
// `ptr`.
struct retro_memory_descriptor {
    uint64_t flags;
    void* ptr;
    size_t offset;
    size_t start;
    size_t select;
    size_t disconnect;
    size_t len;
    const char* addrspace;
};

struct retro_memory_map {
    const retro_memory_descriptor* descriptors;
    unsigned num_descriptors;
};

struct retro_controller_description {
    const char* desc;
    unsigned id;
};

// One per port, the list ended by {null, 0}.
struct retro_controller_info {
    const retro_controller_description* types;
    unsigned num_types;
};

// Options: the oldest form ("Description; first|second|..."), the first
// value the default.
struct retro_variable {
    const char* key;
    const char* value;
};

constexpr unsigned RetroNumCoreOptionValuesMax = 128;

struct retro_core_option_value {
    const char* value;
    const char* label;
};

struct retro_core_option_definition {
    const char* key;
    const char* desc;
    const char* info;
    retro_core_option_value values[RetroNumCoreOptionValuesMax];
    const char* default_value;
};

struct retro_core_option_v2_category {
    const char* key;
    const char* desc;
    const char* info;
};

struct retro_core_option_v2_definition {
    const char* key;
    const char* desc;
    const char* desc_categorized;
    const char* info;
    const char* info_categorized;
    const char* category_key;
    retro_core_option_value values[RetroNumCoreOptionValuesMax];
    const char* default_value;
};

struct retro_core_options_v2 {
    retro_core_option_v2_category* categories;
    retro_core_option_v2_definition* definitions;
};

using retro_environment_t = bool (*)(unsigned cmd, void* data);
using retro_video_refresh_t = void (*)(const void* data, unsigned width, unsigned height, size_t pitch);
using retro_audio_sample_t = void (*)(int16_t left, int16_t right);
using retro_audio_sample_batch_t = size_t (*)(const int16_t* data, size_t frames);
using retro_input_poll_t = void (*)();
using retro_input_state_t = int16_t (*)(unsigned port, unsigned device, unsigned index, unsigned id);

}  // extern "C"

BRISCA_RETRO_API void retro_set_environment(retro_environment_t);
BRISCA_RETRO_API void retro_set_video_refresh(retro_video_refresh_t);
BRISCA_RETRO_API void retro_set_audio_sample(retro_audio_sample_t);
// The callback may take fewer frames than offered, a frame being one left-right pair; retro_run
// offers the rest again until all are taken or a call takes none.
BRISCA_RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t);
BRISCA_RETRO_API void retro_set_input_poll(retro_input_poll_t);
BRISCA_RETRO_API void retro_set_input_state(retro_input_state_t);
BRISCA_RETRO_API void retro_init(void);
BRISCA_RETRO_API void retro_deinit(void);
BRISCA_RETRO_API unsigned retro_api_version(void);
BRISCA_RETRO_API void retro_get_system_info(retro_system_info* info);
BRISCA_RETRO_API void retro_get_system_av_info(retro_system_av_info* info);
BRISCA_RETRO_API void retro_set_controller_port_device(unsigned port, unsigned device);
BRISCA_RETRO_API void retro_reset(void);
// Frontend edits to the save RAM go into the board before the pass, and the board's bytes come
// back after it; in the other order the copy out would overwrite the edits.
BRISCA_RETRO_API void retro_run(void);
BRISCA_RETRO_API size_t retro_serialize_size(void);
BRISCA_RETRO_API bool retro_serialize(void* data, size_t size);
// After a successful load the save RAM is copied out again; otherwise the frontend would keep
// seeing the bytes from before the state.
BRISCA_RETRO_API bool retro_unserialize(const void* data, size_t size);
BRISCA_RETRO_API void retro_cheat_reset(void);
BRISCA_RETRO_API void retro_cheat_set(unsigned index, bool enabled, const char* code);
BRISCA_RETRO_API bool retro_load_game(const retro_game_info* game);
BRISCA_RETRO_API bool retro_load_game_special(unsigned game_type, const retro_game_info* info, size_t num_info);
BRISCA_RETRO_API void retro_unload_game(void);
BRISCA_RETRO_API unsigned retro_get_region(void);
// Null until a game is loaded, and for save RAM of size zero. The save RAM pointer holds until the
// game is unloaded, since frames copy into the buffer without resizing it.
BRISCA_RETRO_API void* retro_get_memory_data(unsigned id);
BRISCA_RETRO_API size_t retro_get_memory_size(unsigned id);
