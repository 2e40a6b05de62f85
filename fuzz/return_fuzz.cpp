#include "fuzz/return_fuzz.h"

#include <cstdlib>
#include <memory>

#include "app/bank/returnfile.h"
#include "app/journal/undo.h"
#include "app/shell/storage.h"
#include "classlib/appsvc/waithundredths.h"
#include "fuzz/fuzzenv.h"
#include "platform/core/memvar.h"
#include "platform/core/value.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/time/date.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/nyit.h"

namespace returnfuzz {

namespace db = platform::db;
using platform::Value;

namespace {

// Answers the total question as the input asks and keeps every box off the screen and the
// error stream, while it lives.
class Answers : public kerno::MessageBoxPresenter {
 public:
  explicit Answers(bool yes) : yes_(yes) {}
  int show(const kerno::MessageBoxRequest& box) override {
    return box.routine == "DONTES" ? (yes_ ? 1 : 2) : box.defaultButton;
  }

 private:
  bool yes_;
};

class AnsweredBoxes {
 public:
  explicit AnsweredBoxes(bool yes) : previous_(kerno::setMessageBoxPresenter(std::make_shared<Answers>(yes))) {}
  ~AnsweredBoxes() { kerno::setMessageBoxPresenter(previous_); }
  AnsweredBoxes(const AnsweredBoxes&) = delete;
  AnsweredBoxes& operator=(const AnsweredBoxes&) = delete;

 private:
  std::shared_ptr<kerno::MessageBoxPresenter> previous_;
};

std::string dataDir() { return platform::memvarGet("pub_ut").value_or(Value("")).textOr(); }

// The live rows of a table (opened exclusively, so that nothing else writes meanwhile).
long rowsOf(const char* table) {
  kerno::NYIT(Value(0), table, true, std::string("FUZZROWS"));
  long n = 0;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) ++n;
  db::DBCLOSEAREA();
  return n;
}

void empty(const char* table) {
  kerno::NYIT(Value(0), table, true, std::string("FUZZROWS"));
  db::DBZAP();
  db::DBCLOSEAREA();
}

}  // namespace

std::function<void(const char*)>& failureHook() {
  static std::function<void(const char*)> hook;
  return hook;
}

void check(bool ok, const char* what) {
  if (ok) return;
  if (failureHook()) failureHook()(what);
  std::abort();
}

void makeDataDirectory() {
  static bool made = false;
  if (made) return;
  made = true;
  // The table layer pauses after every open; the take-over opens a few tables per input.
  vexa2::setWaitHook([](int) {});
  fuzzenv::pinTheDay();
  dorvanw::shell::runStorageSteps(fuzzenv::scratchFolder("dorvan-return-fuzz"));
  db::DBCLOSEALL();
}

bool takeOverChecked(bool otp, std::string_view bytes, bool yes) {
  namespace bank = dorvanw::bank;
  const AnsweredBoxes boxes(yes);
  platform::setPub("pub_bank", Value(otp ? "OTP " : "GIRO"));
  const char* table = otp ? "otp_vit" : "gir_vit";
  const std::string path = dataDir() + "ret.txt";
  check(platform::sys::writeFile(path, std::string(bytes)), "the return file written");
  std::string error;
  long items = -1;
  bool totalDiffers = false;
  if (otp) {
    if (const auto r = bank::readOtpReturn(bytes, &error)) {
      items = r->itemCount;
      totalDiffers = r->statedTotal != r->itemsTotal;
    }
  } else if (const auto r = bank::readGiroReturn(bytes, &error)) {
    items = r->itemCount;
    totalDiffers = r->statedTotal && *r->statedTotal != r->itemsTotal;
  }
  const long registered = rowsOf("vnyilv");
  const std::string refused =
      otp ? bank::takeOverOtp(path, "ret.txt", fuzzenv::theDay()) : bank::takeOverGiro(path);
  db::DBCLOSEALL();
  // The reader's verdict is the take-over's: a return taken over whole, or refused with the
  // reader's message (No to a differing total keeps nothing either).
  const bool taken = items >= 0 && (!totalDiffers || yes);
  check(refused.empty() == taken, "taken over exactly when the reader accepts the return");
  if (items < 0)
    check(!error.empty() && (refused == error || refused == bank::returnRefusedText(error, "RET.TXT")),
          "refused with the reader's message, the file named where it is damaged");
  if (items >= 0 && !taken) check(refused == bank::kTotalDeclined, "a differing total declined");
  check(rowsOf(table) == (taken ? items : 0), "every item taken over, or none");
  check(rowsOf("vnyilv") == registered + (taken ? 1 : 0), "one register row, or none");
  // Nothing of the unit stays open for a later task to undo.
  check(!dorvanw::journal::undoBrokenUnits(), "no unit left open");
  if (taken) {
    // Once only: the same file again is refused while its items wait unposted, or as taken
    // over before when it held none.
    check((otp ? bank::takeOverOtp(path, "ret.txt", fuzzenv::theDay()) : bank::takeOverGiro(path)) ==
              (items > 0 ? bank::kUnposted : bank::kTakenBefore),
          "taken over once only");
    db::DBCLOSEALL();
  }
  empty(table);
  empty("vnyilv");
  return taken;
}

}  // namespace returnfuzz
