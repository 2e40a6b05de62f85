#pragma once
// Where a print went when it became a file.

#include <string>

namespace vexa2 {

// After a print that became a file (the PDF printer), the status bar says where it went,
// so that the user can find it; nothing for an empty name (a real printer took the job).
void reportPrintFile(const std::string& file);

}  // namespace vexa2
