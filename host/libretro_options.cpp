/*
 * Offers the core's settings to the frontend and turns the frontend's answers back into a
 * CoreOptions. One table in the v2 form is the source: AnnounceCoreOptions hands it over as it is
 * or has it rebuilt in an older form, depending on what the frontend accepts. Later,
 * ReadCoreOptions asks for each value by the same key strings, and CoreOptionsUpdated tells the
 * frame loop when to read again. The picture's line count and aspect ratio are derived here from
 * the result.
 */
#include "host/libretro_options.h"

#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"

namespace {

constexpr const char* CropKey = "brisca_crop_overscan";
constexpr const char* AspectKey = "brisca_aspect";
constexpr const char* TurboKey = "brisca_turbo_period";
constexpr const char* PaletteKey = "brisca_palette";

retro_core_option_v2_category Categories[] = {
    {"video", "Video", "How the picture is cut and shaped."},
    {"input", "Input", "The controllers' extra buttons."},
    {nullptr, nullptr, nullptr},
};

// The first value of each is the default.
retro_core_option_v2_definition Definitions[] = {
    {CropKey, "Crop Top and Bottom 8 Lines", "Crop Top and Bottom 8 Lines",
     "Leave out the top and bottom 8 lines, which most televisions hid (224 lines shown); off shows all 240.",
     nullptr, "video",
     {{"enabled", "On"}, {"disabled", "Off"}, {nullptr, nullptr}},
     "enabled"},
    {AspectKey, "Aspect Ratio", "Aspect Ratio",
     "4:3: the picture as a television showed it. 8:7 pixels: each pixel as wide as the console drew it. "
     "Square: one pixel, one square.",
     nullptr, "video",
     {{"4:3", "4:3"}, {"8:7", "8:7 pixels"}, {"1:1", "Square pixels"}, {nullptr, nullptr}},
     "4:3"},
    {PaletteKey, "Palette", "Palette",
     "The colours: Brisca's own; the same with a third of their colour; grey; or brisca.pal (64 or 512 RGB "
     "triples, the common .pal layout) from the frontend's system folder.",
     nullptr, "video",
     {{"default", "Brisca"}, {"soft", "Soft"}, {"grey", "Grey"}, {"custom", "brisca.pal"}, {nullptr, nullptr}},
     "default"},
    {TurboKey, "Turbo Rate", "Turbo Rate",
     "How fast the turbo buttons (RetroPad X: turbo A, Y: turbo B) press their button while held.", nullptr,
     "input",
     {{"2", "15 presses a second"},
      {"1", "30 presses a second"},
      {"3", "10 presses a second"},
      {"4", "7.5 presses a second"},
      {"5", "6 presses a second"},
      {nullptr, nullptr}},
     "2"},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {{nullptr, nullptr}}, nullptr},
};

retro_core_options_v2 OptionsV2 = {Categories, Definitions};

// The closing null entry is not counted: five entries give 4. The older forms add their own
// terminator.
constexpr size_t DefinitionCount = sizeof Definitions / sizeof Definitions[0] - 1;

// The older forms, made from the v2 list when a frontend asks for them.
void AnnounceV1(retro_environment_t environment) {
    // Static, so that the array handed to the frontend stays valid after this function returns.
    static retro_core_option_definition v1[DefinitionCount + 1];
    for (size_t i = 0; i < DefinitionCount; ++i) {
        const retro_core_option_v2_definition& d = Definitions[i];
        v1[i].key = d.key;
        v1[i].desc = d.desc;
        v1[i].info = d.info;
        // Copies the whole value array with its null terminator, so both structures must hold
        // values of the same type and the v1 array must be at least as long.
        std::memcpy(v1[i].values, d.values, sizeof d.values);
        v1[i].default_value = d.default_value;
    }
    v1[DefinitionCount] = {};
    environment(RetroEnvironmentSetCoreOptions, v1);
}

void AnnounceV0(retro_environment_t environment) {
    // "Description; first|second|...", the default first.
    static std::string texts[DefinitionCount];
    static retro_variable variables[DefinitionCount + 1];
    // This form has no field for a default, so each definition must list its default value first.
    // The turbo entry becomes "Turbo Rate; 2|1|3|4|5"; the labels are dropped.
    for (size_t i = 0; i < DefinitionCount; ++i) {
        const retro_core_option_v2_definition& d = Definitions[i];
        texts[i] = std::string(d.desc) + "; ";
        for (const retro_core_option_value* v = d.values; v->value; ++v) {
            if (v != d.values) texts[i] += '|';
            texts[i] += v->value;
        }
        variables[i] = {d.key, texts[i].c_str()};
    }
    variables[DefinitionCount] = {nullptr, nullptr};
    environment(RetroEnvironmentSetVariables, variables);
}

// Null when the frontend refuses the key or gives it no value; callers must allow for that.
const char* Value(retro_environment_t environment, const char* key) {
    retro_variable variable{key, nullptr};
    if (!environment(RetroEnvironmentGetVariable, &variable)) return nullptr;
    return variable.value;
}

bool Is(const char* value, const char* wanted) { return value && std::strcmp(value, wanted) == 0; }

}  // namespace

void AnnounceCoreOptions(retro_environment_t environment) {
    unsigned version = 0;
    if (!environment(RetroEnvironmentGetCoreOptionsVersion, &version)) version = 0;
    // If the v2 call is refused, control falls through to the v1 form.
    if (version >= 2 && environment(RetroEnvironmentSetCoreOptionsV2, &OptionsV2)) return;
    if (version >= 1) {
        AnnounceV1(environment);
        return;
    }
    AnnounceV0(environment);
}

CoreOptions ReadCoreOptions(retro_environment_t environment) {
    CoreOptions o;
    if (!environment) return o;
    // Anything but "disabled", a missing value included, leaves cropping on.
    o.crop = !Is(Value(environment, CropKey), "disabled");
    const char* aspect = Value(environment, AspectKey);
    if (Is(aspect, "8:7")) o.aspect = PixelAspect::EightSeven;
    if (Is(aspect, "1:1")) o.aspect = PixelAspect::Square;
    const char* palette = Value(environment, PaletteKey);
    if (Is(palette, "soft")) o.palette = PaletteChoice::Soft;
    if (Is(palette, "grey")) o.palette = PaletteChoice::Grey;
    if (Is(palette, "custom")) o.palette = PaletteChoice::Custom;
    // Exactly one digit from 1 to 5 is taken; "15" or "0" leaves the default. ReadInput divides by
    // this period, so zero must not get through. At 2 the button is down two frames and up two:
    // about 15 presses a second at 60 frames.
    if (const char* turbo = Value(environment, TurboKey); turbo && turbo[0] >= '1' && turbo[0] <= '5' && !turbo[1])
        o.turboPeriod = turbo[0] - '0';
    return o;
}

bool CoreOptionsUpdated(retro_environment_t environment) {
    bool updated = false;
    return environment && environment(RetroEnvironmentGetVariableUpdate, &updated) && updated;
}

unsigned ShownLines(const CoreOptions& options) { return options.crop ? PictureHeight : PictureLines; }

// Cropping changes the ratio for 8:7 and square pixels, since fewer lines make a wider shape; 4:3
// stays the same. The line count is a float so that the square case does not divide as integers.
float AspectRatio(const CoreOptions& options) {
    const float lines = static_cast<float>(ShownLines(options));
    switch (options.aspect) {
        case PixelAspect::EightSeven: return PictureWidth * 8.0f / 7.0f / lines;
        case PixelAspect::Square: return PictureWidth / lines;
        case PixelAspect::FourThree: break;
    }
    return 4.0f / 3.0f;
}
