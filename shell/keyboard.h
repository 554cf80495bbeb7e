// The once-per-pass keyboard snapshot and the controller bytes derived from
// it, from the host's keyboard and pads and the input script.
#pragma once

#include <cstdint>

struct Session;

// Ends the program after the current pass, as Escape does. Safe to call
// from a signal handler.
void RequestQuit();
bool QuitRequested();

// Takes the pass's snapshot into session.input.keys and fills the
// controllers and the hot-key bytes from it.
void ReadKeyboard(Session& session);
