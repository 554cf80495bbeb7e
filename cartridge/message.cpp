#include "cartridge/message.h"

#include <cstdio>

#include "console/machine.h"

void ShowMessage(Console& c, const char* caption, const char* text) {
    if (c.Host && c.Host->showMessage)
        c.Host->showMessage(caption, text);
    else
        std::fprintf(stderr, "%s: %s\n", caption, text);
}
