#pragma once
// One QGuiApplication for the whole test program (fonts and printers need it).

#include <QtGui/QGuiApplication>

namespace testutil {
inline void ensureGuiApp() {
  static int argc = 1;
  static char name[] = "test_platform_print";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QGuiApplication(argc, argv);
}
}  // namespace testutil
