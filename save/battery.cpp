#include "save/battery.h"

void LoadBatteryRam() {}
void SaveBatteryRam() {}
