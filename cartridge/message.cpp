/*
 * Passes messages to the host's callbacks and falls back in steps: a detailed message drops to the
 * plain one, and a plain one with no callback goes to stderr.
 */
#include "cartridge/message.h"

#include <cstdio>

#include "console/machine.h"

void ShowMessage(Console& c, const char* caption, const char* text) {
    if (c.Host && c.Host->showMessage)
        c.Host->showMessage(caption, text);
    else
        std::fprintf(stderr, "%s: %s\n", caption, text);
}

void ShowMessageDetail(Console& c, const char* caption, const char* text, const std::string& detail) {
    if (c.Host && c.Host->showMessageDetail)
        c.Host->showMessageDetail(caption, text, detail.c_str());
    else
        ShowMessage(c, caption, text);
}
