#include "app/bank/otpmas.h"

#include <algorithm>
#include <vector>

#include "app/bank/bankfolder.h"
#include "app/bank/debitfile.h"
#include "app/bank/kisero.h"
#include "app/bank/otpcnev.h"
#include "app/bank/otpnek.h"
#include "app/bank/returnfile.h"
#include "app/journal/undo.h"
#include "app/common/formlayout.h"
#include "app/company/formrun.h"
#include "app/common/layoutparts.h"
#include "app/shell/eventlog.h"
#include "app/shell/menutask.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/errorsys.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/nyit.h"

namespace dorvanw::bank {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {

const char* const kTakeOverTitle = "Banki visszaigazolás átvétele";
const char* const kCopyTitle = "Másolat készítés a Banki átadólemzről";

std::string dataDir() { return platform::memvarGet("pub_ut").value_or(Value("")).textOr(); }

std::string yyyymmddDotted(platform::Date d) {
  const std::string s = platform::DTOS(d);
  return s.substr(0, 4) + "." + s.substr(4, 2) + "." + s.substr(6, 2);
}

// What the return table still holds unposted, said for the user; nullopt when it is empty.
// A take-over broken off is undone first (and the user told so): its rows are no return.
std::optional<std::string> unpostedReturn() {
  journal::recoverBrokenUnits();
  const bool otp = otpFormat();
  kerno::NYIT(Value(0), otp ? "otp_vit" : "gir_vit", true, std::string("OTP_VIT"));
  db::DBGOTOP();
  std::optional<std::string> text;
  if (!db::DBEOF()) {
    text = std::string(kUnposted) + "\r\rdátum: ";
    if (otp)
      *text += yyyymmddDotted(db::fieldGetByName("ODAT").date()) + "\rterhelések darabszáma: " +
               platform::LTRIM(platform::STR(db::fieldGetByName("ODB").numOr(0), 7)) +
               "\rösszege: " + platform::LTRIM(platform::STR(db::fieldGetByName("OFT").numOr(0), 14));
    else
      *text += db::fieldGetByName("TNAP").textOr();
  }
  db::DBCLOSEAREA();
  if (const std::string other = otherFormatUnposted(otp); !text && !other.empty())
    text = std::string(kUnposted) + "\r\r" + other;
  return text;
}

// Shows the file list modally in the mode, centred on the application window.
void showChoice(int progi, Value files, std::string folder, const std::string& title) {
  auto app = std::dynamic_pointer_cast<gui::Window>(vexa2::GETAPP());
  auto dialog = std::make_shared<OTP_MAS>(progi, std::move(files), std::move(folder), title, gui::AppDesktop(), app);
  company::runCentred(dialog);
  if (dialog->Status() == 1) dialog->destroy();
}

}  // namespace

// ---------------------------------------------------------------- layout

_OTP_MAS::_OTP_MAS(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{342, 47}),
                      size.value_or(gui::Size{545, 367}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("otp_mas");
  broz = arrayBrowse({8, 72}, {520, 248});
  g_meg = button({272, 16}, {100, 24}, "~Mégsem");
  g_ren = button({68, 16}, {100, 24}, "~Választ");
  pbHelp = helpButton({508, 12});
}

gui::Window& _OTP_MAS::create() {
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  // Választ comes first: the focus starts on it and Tab goes on to Mégsem.
  vexa2::createOnDrawingArea(*this, {broz, g_ren, g_meg, pbHelp});
  return *this;
}

// ---------------------------------------------------------------- logic

OTP_MAS::OTP_MAS(int progi, Value files, std::string folder, const std::string& title, gui::WindowPtr parent,
                 gui::WindowPtr owner)
    : _OTP_MAS(std::move(parent), std::move(owner)), tmb(std::move(files)), mh(std::move(folder)) {
  setTitle(title);
  on.close = [this](const Args&) {
    EndDialog(Value());
    return Value();
  };
  // Sorting reorders the rows themselves, so the current row stays a row of tmb.
  broz->connectarray(tmb);
  broz->enablesearch(false);
  broz->enableorder(true);
  broz->addcolumna(Value::array({1, "Név", "C", 60, 0, 20}));
  broz->addcolumna(Value::array({2, "Dátum", "D", 8, 0, 7}));
  broz->addcolumna(Value::array({3, "Óra", "C", 8, 0, 7}));
  broz->addcolumna(Value::array({4, "Méret", "N", 12, 0}));
  broz->cursorMode = 3;
  broz->hScroll = false;
  g_ren->Activate(action([this, progi] { rend(progi); }));
  g_meg->Activate(action([this] { EndDialog(Value()); }));
  pbHelp->mutat = progi == Copy ? "o_mas" : "o_atv";
}

void OTP_MAS::rend(int progi) {
  const int row = broz->recno();
  const auto& rows = broz->adata.items();
  if (row < 1 || size_t(row) > rows.size()) {
    EndDialog(Value());
    return;
  }
  const auto& file = rows[size_t(row - 1)].items();
  if (progi == Copy) {
    if (copyFromStore(file[4].textOr())) EndDialog(Value());
    return;
  }
  // The file is opened by the name the folder gives it; the upper-case name identifies it.
  const std::string path = mh + file[4].textOr();
  const bool otp = otpFormat();
  const std::string refused = otp ? takeOverOtp(path, file[0].textOr(), file[1].date()) : takeOverGiro(path);
  db::DBCLOSEALL();
  // The take-over wrote its event with its rows. Its report has the program's own button,
  // as every other box.
  if (refused.empty()) {
    kerno::MYMSGBOX(kTakenOver, std::string("Vége"), Value(shared_from_this()), std::nullopt, kerno::icon::Information);
  } else {
    // A differing total the user did not accept needs no further word.
    if (refused != kTotalDeclined) kerno::HIBAUZ(refused, std::nullopt, Value(shared_from_this()));
    // A refused giro file leaves the list open for another choice.
    if (!otp) return;
  }
  EndDialog(Value());
}

bool OTP_MAS::copyFromStore(const std::string& storeName) {
  const Value self(shared_from_this());
  const bool otp = otpFormat();
  std::optional<StoredFile> file;
  // The store is taken for this workstation alone while its file is written; held
  // elsewhere, nothing is written and another store (or a later try) may be chosen. One that
  // cannot be read, or is not whole, is the copy's damage (never an empty copy).
  CopyReading alone;
  alone.exclusive = true;
  const CopyRead read = readCopy(mh + storeName, otp, alone);
  if (!read.whole()) {
    db::DBCLOSEALL();
    kerno::HIBAUZ(read.outcome == CopyRead::Busy ? std::string(kStoreBusy) : copyNotMadeText(mh + storeName, read.damage),
                  std::nullopt, self);
    return false;
  }
  const std::vector<std::string>& rows = read.rows;
  std::string failure;
  if (otp) {
    file = rewriteFromRows(rows, storeName, true, {}, {}, &failure);
  } else {
    platform::memvarSet("terhel", Value(platform::DATE().plusDays(2)));
    const auto fileDate = askFileDates(true);
    if (!fileDate) {
      db::DBCLOSEALL();
      return false;
    }
    file = rewriteFromRows(rows, storeName, false, *fileDate, platform::memvar<platform::Date>("terhel"), &failure);
  }
  db::DBCLOSEALL();
  if (!file) {
    kerno::HIBAUZ(failure.empty() ? std::string(kBankWriteFailed) : failure, std::nullopt, self);
    return true;
  }
  if (const std::string kept = keptBankFileText(file->name, file->kept); !kept.empty())
    kerno::MYMSGBOX(kept, std::nullopt, self, std::nullopt, kerno::icon::Information);
  for (bool sheetPrinted = false;;) {
    const std::string folder = chooseBankFolder("Banki állomány másolat helye");
    if (folder.empty()) {
      kerno::HIBAUZ("Nem választott érvényes útvonalat!!!", std::nullopt, self);
      return true;
    }
    if (sameFile(folder + file->name, file->path)) {
      kerno::HIBAUZ("Önmagára nem másolható!", std::nullopt, self);
      return true;
    }
    if (!sheetPrinted) KISERO(file->name, file->fileDate, file->count, file->total);
    sheetPrinted = true;
    if (platform::sys::copyFile(file->path, folder + file->name, false, platform::sys::Naming::Outside)) break;
    // A copy that did not reach the folder is no copy: the folder is asked again.
    kerno::HIBAUZ("A másolás nem sikerült!", std::nullopt, self);
  }
  shell::EESEMIR(std::string("A"), "Banki adathordozó(másolat) " + yyyymmddDotted(file->fileDate));
  return true;
}

Value folderFiles(const std::string& folder, const std::string& mask) {
  Value rows = Value::array();
  const Value listed = platform::sys::DIRECTORY(folder + mask);
  for (const Value& f : listed.items()) {
    const auto& e = f.items();
    // The name as it is on disk: here two names may differ in case alone.
    rows.items().push_back(Value::array({e[0], e[2], e[3], e[1], e[0]}));
  }
  return rows;
}

void OTPVISSZA() {
  if (shell::MENUTILT()) return;
  if (const auto unposted = unpostedReturn()) {
    kerno::HIBAUZ(*unposted, std::string(kTakeOverTitle));
  } else {
    const std::string folder = chooseBankFolder(kTakeOverTitle);
    if (!folder.empty()) {
      Value files = folderFiles(folder);
      if (!files.items().empty()) showChoice(OTP_MAS::TakeOver, std::move(files), folder, kTakeOverTitle);
    }
  }
  db::DBCLOSEALL();
  shell::MENUIR();
}

void OTPMASOLAT() {
  platform::PrivateFrame frame;
  frame.declare("terhel");
  if (shell::MENUTILT()) return;
  const std::string folder = dataDir();
  Value stores = folderFiles(folder, otpFormat() ? "OTPM*.dbf" : "GIRO*.dbf");
  // In name order, which is the order of the files' month and day.
  std::sort(stores.items().begin(), stores.items().end(),
            [](const Value& a, const Value& b) {
              return platform::UPPER(a.items()[0].textOr()) < platform::UPPER(b.items()[0].textOr());
            });
  if (stores.items().empty())
    kerno::HIBAUZ("Nincs még Banki átadó lemez, amiről másolat készülhetne!");
  else
    showChoice(OTP_MAS::Copy, std::move(stores), folder, kCopyTitle);
  db::DBCLOSEALL();
  shell::MENUIR();
}

const platform::ClassInfo& _OTP_MAS::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_OTP_MAS", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}
const platform::ClassInfo& OTP_MAS::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("OTP_MAS", {&_OTP_MAS::staticClassInfo()}).done();
  return info;
}

}  // namespace dorvanw::bank
