// Messages to the user at the edges of the program (start-up failures, bad
// files): to the console's host when it shows messages, else to stderr.
#pragma once

struct Console;

void ShowMessage(Console& c, const char* caption, const char* text);
