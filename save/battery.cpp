#include "save/battery.h"

#include <cstdint>
#include <cstring>

#include "cartridge/cartridge.h"
#include "cartridge/image_paths.h"
#include "cpu/machine.h"
#include "mappers/mapper_state.h"
#include "save/save_file.h"
#include "save/save_paths.h"

namespace {

constexpr int Mmc5 = 5;
constexpr int Namco106 = 19;

bool ChipRamFileUsed() { return MapperNumber == Namco106 && !CartridgeImage.battery; }

}  // namespace

void LoadBatteryRam() {
    size_t count = 0;
    if (CartridgeImage.battery) {
        uint8_t bytes[Mmc5BatteryFileSize];
        const size_t size = MapperNumber == Mmc5 ? Mmc5BatteryFileSize : BatteryFileSize;
        if (ReadFileStart(ImagePaths.batteryPath, bytes, size, &count) == ReadOutcome::Missing) return;
        if (MapperNumber == Mmc5) {
            const size_t first = count < Mmc5PrgRamSize ? count : Mmc5PrgRamSize;
            std::memcpy(MapperState.mmc5.prgRam[0], bytes, first);
            std::memcpy(MapperState.mmc5.prgRam[1], bytes + first, count - first);
        } else {
            // Over a trainer at $7000, if the image has one.
            std::memcpy(LowMemory + 0x6000, bytes, count);
        }
    }
    if (ChipRamFileUsed())
        ReadFileStart(ChipRamPath(ImagePaths.batteryPath), MapperState.namco.ram, ChipRamFileSize, &count);
}

bool SaveBatteryRam() {
    bool ok = true;
    if (CartridgeImage.battery) {
        if (MapperNumber == Mmc5)
            ok = ReplaceFile(ImagePaths.batteryPath, {{MapperState.mmc5.prgRam[0], Mmc5PrgRamSize},
                                                      {MapperState.mmc5.prgRam[1], Mmc5PrgRamSize}});
        else
            ok = ReplaceFile(ImagePaths.batteryPath, {{LowMemory + 0x6000, BatteryFileSize}});
    }
    if (ChipRamFileUsed())
        ok = ReplaceFile(ChipRamPath(ImagePaths.batteryPath), {{MapperState.namco.ram, ChipRamFileSize}}) && ok;
    return ok;
}
