#include "save/snapshot.h"

void SaveSnapshot() {}
void LoadSnapshot() {}
