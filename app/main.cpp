// DorvanW: meal-fee accounts for school, municipal and care kitchens.
//
// Until the windowed start-up exists, the program brings the data directory named by
// DorvanWmar.ini (in the current directory) up to date and says what it did.

#include "app/shell/storage.h"
#include "platform/sys/files.h"

int main() { return dorvanw::shell::runStorageProgram(platform::sys::currentDirectory()); }
