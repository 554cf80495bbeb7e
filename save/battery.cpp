#include "save/battery.h"

void LoadBatteryRam() {}
