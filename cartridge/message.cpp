/*
 * Routes messages through a replaceable function pointer that is never null: installing null
 * brings back the stderr printer.
 */
#include "cartridge/message.h"

#include <cstdio>

namespace {

void PrintMessage(const char* caption, const char* text) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

MessagePresenter Presenter = PrintMessage;

}  // namespace

void SetMessagePresenter(MessagePresenter presenter) {
    Presenter = presenter ? presenter : PrintMessage;
}

void ShowMessage(const char* caption, const char* text) { Presenter(caption, text); }
