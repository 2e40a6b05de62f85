#pragma once
// The hotkey table of a form. Entry 0 is the form's own activity entry (key 0, its block run
// when the form becomes active); the others are keys registered with a block, each active or
// suspended. Dialogs, views and tab pages keep one each.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/value.h"

namespace vexa2 {

struct HotkeyEntry {
  int key = 0;
  platform::Value block;
  bool active = false;
};
using HotkeyTable = std::vector<HotkeyEntry>;

// Registers the key's block (active), replacing the block of a key registered before.
inline void registerHotkey(HotkeyTable& table, int key, platform::Value block) {
  for (auto& h : table) {
    if (h.key != key) continue;
    h.block = std::move(block);
    h.active = true;
    return;
  }
  table.push_back({key, std::move(block), true});
}

// Removes the key, or without a key every registered one; the activity entry always stays.
inline void unregisterHotkey(HotkeyTable& table, std::optional<int> key) {
  if (!key) {
    table.resize(1);
    return;
  }
  for (std::size_t i = 1; i < table.size(); ++i)
    if (table[i].key == *key) {
      table.erase(table.begin() + long(i));
      return;
    }
}

// Switches the key on or off, or without a key every registered one (the activity entry
// keeps its flag).
inline void setHotkeysActive(HotkeyTable& table, std::optional<int> key, bool on) {
  for (std::size_t i = key ? 0 : 1; i < table.size(); ++i) {
    if (key && table[i].key != *key) continue;
    table[i].active = on;
    if (key) return;
  }
}

}  // namespace vexa2
