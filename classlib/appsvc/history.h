#pragma once
// A list of the entries a user chose most recently (caption, a callback the history menu
// runs when the entry is chosen again, and a cargo), up to MAXHISTORY() entries, mirrored
// into the application's history menu and saved to one section of a settings file as lines
// "caption;part;part;" where an array cargo's elements are written typed: "$L1"/"$L0",
// "$N" + number, "$D" + date in the current date format, texts as they are.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/object.h"

namespace vexa2 {

class kvHistoryEntry : public platform::Object, public std::enable_shared_from_this<kvHistoryEntry> {
  PLATFORM_CLASS();

 public:
  kvHistoryEntry& Init(std::string caption);
  kvHistoryEntry& Destroy();
  int Status() const override { return nStatus; }
  // Each returns the value before; a value of the right type replaces it.
  std::string MenuCaption(const platform::Value& v = {});
  long MenuID(const platform::Value& v = {});
  // A code block replaces the callback; anything else (NIL included) resets it.
  platform::Value Activate(std::optional<platform::Value> v = std::nullopt);

 protected:
  std::string cCaption;
  long nID = 0;
  int nStatus = 1;
  platform::Value bActivate;
};
using HistoryEntryPtr = std::shared_ptr<kvHistoryEntry>;

class kvHistory : public platform::Object {
  PLATFORM_CLASS();

 public:
  kvHistory& Init();
  // The entry that holds the caption (case ignored): the one in the list, or a new one.
  HistoryEntryPtr AddEntry(const std::string& caption, const platform::Value& cargo = {});
  // The first entry with that menu id, nullptr when none.
  HistoryEntryPtr GetEntry(long id) const;
  // Deletes the entry at the position (1 = the oldest), or every entry without one.
  kvHistory& DelEntry(std::optional<long> position = std::nullopt);
  // Writes the entries into the section of the settings object; false when it is none.
  bool SaveHistory(const platform::ObjectPtr& ini, const std::string& section);
  // Appends the entries the section describes; false when the settings object is none.
  bool RestoreHistory(const platform::ObjectPtr& ini, const std::string& section);
  platform::Value Activate(std::optional<platform::Value> v = std::nullopt);

  const std::vector<HistoryEntryPtr>& Entries() const { return aEntry; }

 protected:
  std::vector<HistoryEntryPtr> aEntry;
  platform::Value bActivate;
  long nMax = 10;
};

const platform::ClassInfo& KVHISTORY();
const platform::ClassInfo& KVHISTORYENTRY();

}  // namespace vexa2
