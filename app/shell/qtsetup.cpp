#include "app/shell/qtsetup.h"

#include <QtCore/QLibraryInfo>
#include <QtCore/QLocale>
#include <QtCore/QTranslator>
#include <QtGui/QFont>
#include <QtWidgets/QApplication>

namespace dorvanw::shell {

namespace {
QTranslator* installed = nullptr;
}  // namespace

void setUpQt(QApplication& application) {
  application.setFont(QFont(QStringLiteral("Liberation Sans"), 8));
  // Without it a box that has no title of its own is named after the executable ("dorvanw").
  QCoreApplication::setApplicationName(QString::fromLatin1(kProgramTitle));
  if (installed) return;
  auto* translator = new QTranslator(&application);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (translator->load(QLocale(QLocale::Hungarian, QLocale::Hungary), QStringLiteral("qtbase"), QStringLiteral("_"),
                       folder) &&
      QCoreApplication::installTranslator(translator)) {
    installed = translator;
    return;
  }
  delete translator;
}

QTranslator* qtTranslations() { return installed; }

}  // namespace dorvanw::shell
