#pragma once
// Index building: INDEXGEN is the one routine that creates an index file; CSIKHUZ moves
// its progress window from the key evaluation.

#include <string>

#include "platform/core/value.h"

namespace kerno {

class CSIKBOX;

// INDEXGEN(key, index path, [progress window]): builds the NTX file (index path + ".ntx",
// or the path as given when it has an extension) anew for the table of the selected area,
// one key per record, deleted records included. Afterwards it is the area's only order
// and the table stands on its first record in it. Status bar: index path + " indexépítés"
// while building, " " afterwards. With a window: title index path + " indexépítés  %"
// while building, "Index ellenőrzés..." afterwards.
// The new file is built in a work folder beside the old one and takes its place whole, so
// a build that fails (a full disk) leaves the old file as it was, never an empty one.
// While a NewIndexesTogether lives, an index that replaces none waits in its work folder
// instead, not yet the area's order, until its publish().
void INDEXGEN(const std::string& key, const std::string& indexPath, CSIKBOX* window = nullptr);

// While one lives, the new indexes INDEXGEN builds (none stood under their names) wait in
// their work folders for publish(): their contents reach the disk together (the write-back
// of all started first, so that the syncs wait for the disk side by side, not one after
// another), then each takes its name, and each folder of the new names is synced once. A
// check that builds every index (the first start's seventy) thus waits for the disk a few
// times instead of once for each. Indexes left unpublished go with their work folders: they
// are missing, and the next index check builds them again.
class NewIndexesTogether {
 public:
  NewIndexesTogether();
  ~NewIndexesTogether();
  NewIndexesTogether(const NewIndexesTogether&) = delete;
  NewIndexesTogether& operator=(const NewIndexesTogether&) = delete;
  // Puts the waiting indexes in place; fails (as INDEXGEN would have) naming the first file
  // whose sync or rename failed, the ones not yet renamed left to be built again.
  void publish();
};

// An index file that can be attached: there, at least a header and one page long, its header
// readable and naming a root page inside the file (an empty, cut or unreadable one, as a
// killed or failed build or a power cut may leave, is built again like a missing one).
bool indexUsable(const std::string& file);

// CSIKHUZ(window, record): advances the window to the selected area's record number;
// returns "".
platform::Value CSIKHUZ(CSIKBOX* window, const platform::Value& record = {});

}  // namespace kerno
