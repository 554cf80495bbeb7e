// Messages to the user at the edges of the program (start-up failures, bad
// files). The platform layer installs its own presenter; until it does,
// messages go to stderr.
#pragma once

using MessagePresenter = void (*)(const char* caption, const char* text);

void SetMessagePresenter(MessagePresenter presenter);
void ShowMessage(const char* caption, const char* text);
