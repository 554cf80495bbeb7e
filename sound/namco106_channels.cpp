// The Namco 106's four extra channels on voices 5-8, driven from its chip
// RAM every frame. Not produced yet: the voices stay silent.
#include "sound/channel_voice.h"

void RunNamco106Channels() {}
