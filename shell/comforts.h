// What a player expects around the game, none of it part of the emulation:
// on-screen notices, pause (P, or the window losing focus), fast-forward
// (held backquote), full screen and back (F11), numbered screenshots (F12,
// the picture as PNG) and the volume (MINUS, EQUALS, F8 mute), each by its
// binding. A run that presses none of these keys runs exactly as without them.
#pragma once

#include <cstdint>
#include <string>

#include "shell/bindings.h"

struct Session;

// One line on stderr and, with messages on, the text over the picture for
// about three seconds (`shown`, when given, is a shorter form for the picture).
void Notice(Session& session, const std::string& text, const std::string& shown = {});
// The same over the picture only, for what stderr has been told already.
void NoticeShownOnly(Session& session, const std::string& shown);

// Acts on this pass's comfort keys (session.input, read already) and the
// window's focus. False while paused: the pass runs no emulated frame.
bool ComfortsLetFrameRun(Session& session);
// Whether a key is held in this pass and was not in the last one.
bool KeyWentDown(const Session& session, uint8_t code);
// The same for a function's keys (session.functions, from the bindings).
bool FunctionHeld(const Session& session, KeyFunction f);
bool FunctionWentDown(const Session& session, KeyFunction f);
// The output level now: handed to the host, with a notice
// ("volume 70 %", "sound muted").
void SetSoundLevel(Session& session, int volume, bool muted);
// Volume keys step by this much.
constexpr int VolumeStep = 10;
// Whether the frames are to come as fast as they can (no pacing).
bool FastForwarding(const Session& session);
// Once per pass, after it ran: notices time out.
void ComfortsEndPass(Session& session);
// Back to the start: no pause, no notice (a new run, or a test).
void ResetComforts(Session& session);
