#pragma once
// Starts of the program over a data folder whose tables were damaged from outside: the
// offer of the restore answered with "Kilépés" (for a table the installation fills, "Újra
// elkészíti"), every other box with its first button; what it showed, and whether it went
// on. The files' bytes, to damage them and to compare.

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/startup.h"
#include "apptestdir.h"
#include "platform/core/memvar.h"
#include "programtest.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/progend.h"

namespace apptest {

inline std::string fileBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
inline void writeBytes(const std::string& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

struct QuitAtOffer : BoxRecorder {
  int show(const kerno::MessageBoxRequest& box) override {
    shown.push_back(box);
    return box.title == "Adatbázis ellenőrzés" ? 2 : 1;
  }
};

// The boxes the start showed, after it ended the program (or went on: then `went` is set);
// an error thrown past the start is among them, titled "(nem kezelt hiba)".
inline std::vector<kerno::MessageBoxRequest> startQuitting(const std::string& base, bool* went = nullptr) {
  const auto quit = std::make_shared<QuitAtOffer>();
  const auto before = kerno::setMessageBoxPresenter(quit);
  bool on = false;
  try {
    dorvanw::shell::startUp(base);
    on = true;
  } catch (const kerno::ProgramEnd&) {
  } catch (const std::exception& e) {
    kerno::MessageBoxRequest thrown;
    thrown.title = "(nem kezelt hiba)";
    thrown.text = e.what();
    quit->shown.push_back(thrown);
  }
  kerno::setMessageBoxPresenter(before);
  dorvanw::shell::shutDown();
  if (went) *went = on;
  return quit->shown;
}

class DamagedStartTest : public ProgramTest {
 protected:
  // The GULARD link a start read from the company table goes with the test: the settings
  // are the process's, and the next test's data link nothing.
  void TearDown() override {
    platform::setPub("pub_csakez", platform::Value(false));
    platform::setPub("pub_direct", platform::Value(false));
    platform::setPub("pub_gulardut", platform::Value(""));
    ProgramTest::TearDown();
  }
  std::vector<kerno::MessageBoxRequest> startQuitting(bool* went = nullptr) { return apptest::startQuitting(t.path(), went); }
};

}  // namespace apptest
