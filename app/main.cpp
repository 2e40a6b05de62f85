// DorvanW: meal-fee accounts for school, municipal and care kitchens.
//
// The program starts in its current directory (the INI file DorvanWmar.ini and the
// running-copy marker lie there), opens its main window and runs until the window closes.

#include <QtWidgets/QApplication>

#include "app/shell/qtsetup.h"
#include "app/shell/startup.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  dorvanw::shell::setUpQt(application);
  return dorvanw::shell::MAIN();
}
