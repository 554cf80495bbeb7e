// State snapshots on F5 (save) and F7 (load), one file per held digit.
#pragma once

void SaveSnapshot();
void LoadSnapshot();
