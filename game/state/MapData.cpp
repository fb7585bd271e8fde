// MapData.cpp - the territory table and the store keys of levels and returns.
#include "state/MapData.h"

#include <string>

#include "engine/store/store.h"

// ---------------------------------------------------------------------------
// Area table
// ---------------------------------------------------------------------------
const MAP_AREA_DATA MAP_AREA_TABLE[kMapAreaTableSize] = {
    {"秋葉原", "map_icon_akihabara.png", "アニメ、ゲーム、漫画、アイドルなど様々な女の子が肌を露出してお金を稼ぐ場所"},
    {"池袋", "map_icon_ikebukuro.png", "変なTシャツを着た奴が出没する日本版人種のサラダボウル"},
    {"渋谷", "map_icon_shibuya.png", "交差点と坂がヤバい東日本で治安が悪いところの筆頭"},
    {"新宿", "map_icon_shinjuku.png", "性別不明社会。セーラー服着たおっさんが交差点によく居る"},
    {"銀座", "map_icon_ginza.png", "高級クラブとか高級寿司とか、とにかく高級"},
    {"六本木", "map_icon_roppongi.png", "ギロッポンでチャンネーとシースーを食べる"},
    {"すべて", "map_icon_lock.png", ""},
};

// ---------------------------------------------------------------------------
// Levels and return times
// ---------------------------------------------------------------------------
namespace {

constexpr const char* kMapLevelPrefix = "KEY_MAP_LEVEL";
constexpr const char* kMapReturnPrefix = "KEY_MAP_RETURN";

// Area 2 keeps its level under "KEY_MAP_LEVEL2" and its return time under "KEY_MAP_RETURN2". Other
// spellings would miss the values already stored.
std::string indexed(const char* prefix, int index) { return prefix + std::to_string(index); }

}  // namespace

void MapData::SetMapLevel(int area, int level) { bf::Store::shared().setInt(indexed(kMapLevelPrefix, area), level); }
// A key that was never written reads as level 0, so a new save owns no territory.
int MapData::GetMapLevel(int area) { return bf::Store::shared().getInt(indexed(kMapLevelPrefix, area), 0); }

// Epoch seconds in 64 bits (a stored 32-bit value reads the same).
void MapData::SetLastReturnTime(int area, int64_t time) {
    bf::Store::shared().setInt64(indexed(kMapReturnPrefix, area), time);
}
int64_t MapData::GetLastReturnTime(int area) {
    // 0 is the answer when no return time has been stored for the area.
    return bf::Store::shared().getInt64(indexed(kMapReturnPrefix, area), 0);
}

int MapData::GetCurrentArea() {
    MapData* map = GetInstance();
    // Counts from area 0 and stops at the first level below 1. Levels 1, 3, 0, 2 give owned = 2
    // and so area 1; the level of area 3 is not looked at.
    int owned = 0;
    while (owned < kMapAreaCount && map->GetMapLevel(owned) >= 1) ++owned;
    // With nothing owned, owned - 1 would be -1, which is no territory, so area 0 is returned.
    return owned > 0 ? owned - 1 : 0;
}
