// The program's Qt set-up: Qt's own texts in Hungarian where the translations are installed,
// and a box without a title of its own named after the program, not after the executable.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QLibraryInfo>
#include <QtCore/QTranslator>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "app/shell/qtsetup.h"
#include "platform/gui/harness.h"
#include "platform/gui/modal.h"

namespace harness = platform::gui::harness;

TEST(QtSetUp, BoxesBearTheProgramsNameAndQtSpeaksHungarian) {
  harness::ensureApplication();
  const QString name = QCoreApplication::applicationName();
  dorvanw::shell::setUpQt(*static_cast<QApplication*>(QCoreApplication::instance()));
  EXPECT_EQ(QGuiApplication::applicationDisplayName().toStdString(), "DorvanW");

  // A message box asked for without a title, and an alert.
  std::vector<std::string> titles;
  const auto title = [&titles] {
    QWidget* box = QApplication::activeModalWidget();
    titles.push_back(box ? box->windowTitle().toStdString() : "<no box>");
    return 1;
  };
  harness::onNextModal("ConfirmBox", title);
  platform::gui::MsgBox("Az adatok beolvasása elkészült!");
  harness::onNextModal("ALERT", title);
  platform::gui::ALERT("Kész.", {});
  EXPECT_EQ(titles, (std::vector<std::string>{"DorvanW", "DorvanW"}));

  const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_hu.qm");
  QTranslator* hungarian = dorvanw::shell::qtTranslations();
  const std::string lookIn = QCoreApplication::translate("QFileDialog", "Look in:").toStdString();
  const std::string cancel = QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString();
  if (hungarian) QCoreApplication::removeTranslator(hungarian);
  QCoreApplication::setApplicationName(name);
  if (!QFileInfo::exists(file)) GTEST_SKIP() << "Qt's Hungarian translations are not installed";
  ASSERT_TRUE(hungarian) << "the installed translations are loaded";
  EXPECT_NE(lookIn, "Look in:");
  EXPECT_NE(cancel, "Cancel");
  EXPECT_EQ(cancel, "Mégse");
}
