// SaveKeys.h - every store key the game keeps, with its kind and the range a
// value of it may take. A save file brought from elsewhere is checked against
// this table entry by entry before any of it is written (SaveFile.h), so a
// key the game does not keep, a value of the wrong kind or one the game could
// never have written is refused instead of reaching a screen.
//
// The table is the game's own knowledge: a model that starts keeping a new key
// adds its row here (tests/test_save_transfer.cpp plays the game and fails on
// any written key the table lacks).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/store/store.h"

struct SaveKeyRule {
    bf::Store::Entry::Kind kind;
    int64_t min = 0, max = 0;        // Int: inclusive range
    float minReal = 0, maxReal = 0;  // Float: inclusive range
    const char* meaning = "";        // what the value is, for a refusal message
};

// Latest epoch second a stored time may hold (2100-01-01): a later one is absurd.
constexpr int64_t kLatestSaveTime = 4102444800LL;

// Every key, exactly as stored (indexed keys with their decimal index).
const std::map<std::string, SaveKeyRule>& SaveKeyTable();
// The rule of one key, or nullptr when the game does not keep it.
const SaveKeyRule* FindSaveKeyRule(const std::string& key);
