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
void INDEXGEN(const std::string& key, const std::string& indexPath, CSIKBOX* window = nullptr);

// An index file that can be attached: there, at least a header and one page long, its header
// readable and naming a root page inside the file (an empty, cut or unreadable one, as a
// killed or failed build or a power cut may leave, is built again like a missing one).
bool indexUsable(const std::string& file);

// CSIKHUZ(window, record): advances the window to the selected area's record number;
// returns "".
platform::Value CSIKHUZ(CSIKBOX* window, const platform::Value& record = {});

}  // namespace kerno
