// MapData.h - the six territories: the fixed table of names, icons and
// descriptions, and each territory's persistent level and last daily-return
// time. Level 0 = not bought, 1 = bought, higher = investment levels.
#pragma once

#include <cstdint>

#include "state/Singleton.h"

// Number of territories (0 秋葉原 … 5 六本木).
constexpr int kMapAreaCount = 6;
// Rows of the area table: the six territories plus "すべて" with the locked icon.
constexpr int kMapAreaTableSize = 7;
// Row of the table that names "every territory" and holds the locked icon.
constexpr int kMapAreaAll = 6;

// One row of the area table.
struct MAP_AREA_DATA {
    const char* name;         // "秋葉原" …, "すべて" for row 6
    const char* icon;         // "map_icon_akihabara.png" …, "map_icon_lock.png" for row 6
    const char* description;  // "" for row 6
};

extern const MAP_AREA_DATA MAP_AREA_TABLE[kMapAreaTableSize];

class MapData : public Singleton<MapData> {
    friend class Singleton<MapData>;

public:
    // "KEY_MAP_LEVEL"+area (no flush).
    void SetMapLevel(int area, int level);
    int GetMapLevel(int area);
    // "KEY_MAP_RETURN"+area, epoch seconds (no flush).
    void SetLastReturnTime(int area, int64_t time);
    int64_t GetLastReturnTime(int area);

    // The current territory: the first territory with level 0, minus one;
    // 0 when none is owned, 5 when all six are.
    static int GetCurrentArea();

private:
    MapData() = default;
    ~MapData() = default;
};
