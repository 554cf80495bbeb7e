#include "console/machine.h"

#include "mappers/boards.h"

void InitMachine(Console& c) {
    c.CurrentBoard = &PlainBoard;
    c.AudioLibrary = MixerLibrary;
    c.LineConversion = BestLineConversion();
    c.BatteryFiles.lockFd = -1;
    for (int y = 0; y < FrameSurfaceHeight; ++y) c.Display.target.row[y] = c.FrameSurface[y];
}

std::unique_ptr<Console> NewMachine() {
    // Value-initialised: every record starts zero, as a fresh program's would.
    auto c = std::make_unique<Console>();
    InitMachine(*c);
    return c;
}
