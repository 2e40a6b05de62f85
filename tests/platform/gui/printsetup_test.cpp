#include <QtCore/QTimer>
#include <QtPrintSupport/QPageSetupDialog>
#include <QtWidgets/QApplication>
#include <QtWidgets/QRadioButton>

#include <functional>

#include "gui_fixture.h"
#include "platform/print/printer.h"

using namespace platform;

namespace {
// Runs the answer on the page setup dialog as soon as it is up.
void answerSetup(std::function<void(QPageSetupDialog&)> answer) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    if (auto* d = qobject_cast<QPageSetupDialog*>(QApplication::activeModalWidget())) {
      timer->deleteLater();
      timer->stop();
      answer(*d);
    }
  });
  timer->start(10);
}
}  // namespace

// The printer's setup dialog opens as Qt's own dialog, so it can be cancelled and answered
// without a screen; a landscape choice holds for the printer afterwards.
TEST_F(Gui, PrinterSetupDialogCancelsAndAccepts) {
  print::Printer p;
  EXPECT_FALSE(p.setupDialog());  // not created yet
  ASSERT_TRUE(p.create(print::kPdfPrinterName));

  std::string title;
  answerSetup([&](QPageSetupDialog& d) {
    title = d.windowTitle().toStdString();
    d.reject();
  });
  EXPECT_FALSE(p.setupDialog());
  EXPECT_EQ(title, print::kPdfPrinterName);
  EXPECT_EQ(p.orientation(), 1);

  bool switched = false;
  answerSetup([&](QPageSetupDialog& d) {
    for (auto* r : d.findChildren<QRadioButton*>())
      if (r->objectName() == QLatin1String("landscape")) {
        r->click();
        switched = true;
      }
    d.accept();
  });
  EXPECT_TRUE(p.setupDialog());
  ASSERT_TRUE(switched) << "no landscape choice in the dialog";
  EXPECT_EQ(p.orientation(), 2);
  EXPECT_GT(p.paperSize().width, p.paperSize().height);

  // No setup in the middle of a job.
  ASSERT_TRUE(p.startDoc("setup"));
  EXPECT_FALSE(p.setupDialog());
  p.abortDoc();
}
