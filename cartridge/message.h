// Messages to the user at the edges of the program (start-up failures, bad
// files): to the console's host when it shows messages, else to stderr.
#pragma once

#include <string>

struct Console;

void ShowMessage(Console& c, const char* caption, const char* text);
// The same with the file and reason behind it ("game.nes: Is a directory")
// for a host that shows them under the text; others get the text alone.
void ShowMessageDetail(Console& c, const char* caption, const char* text, const std::string& detail);
