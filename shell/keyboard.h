// The once-per-frame keyboard snapshot and the controller bytes derived from it.
#pragma once

#include <cstdint>

struct InputScript;

// Scripted keys ORed into the snapshot of each pass; null for none.
void SetInputScript(const InputScript* script);
// The pass whose keys ReadKeyboard takes (1-based).
void SetKeyboardPass(int64_t pass);
// From this pass on the snapshot holds Escape, as if a user held it.
void SetQuitPass(int64_t pass);

// Takes the snapshot into InputState.keys and fills the controllers and the
// hot-key bytes from it.
void ReadKeyboard();
