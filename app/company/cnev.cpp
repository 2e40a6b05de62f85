/*
 * Runs the edit form for the organisation's single record: _CNEV builds and places the controls,
 * CNEV fills them from the record, checks them and writes them back. BCNEV opens the tables and
 * then the form, which remembers the work area selected at that moment as its own and selects it
 * again before locking and writing. Saving passes two checks, a possible question about the bank
 * file kind, a lock that compares the record with the stamp taken at loading, the write, and a
 * refresh of the run settings. A refused check or a declined question leaves the record unwritten
 * and the form open.
 */
#include "app/company/cnev.h"

#include "app/bank/atadotp.h"
#include "app/calendar/jogelod.h"
#include "app/common/codelookup.h"
#include "app/common/menuhint.h"
#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/company/formrun.h"
#include "app/company/runsettings.h"
#include "app/journal/journalunit.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "classlib/select/dlgselectdir.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/msgbox/validhiba.h"
#include "proclib/table/nyit.h"
#include "proclib/table/recstamp.h"

namespace dorvanw::company {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::ObjectPtr;
using platform::Value;
using namespace layout;

namespace {

constexpr int kHighlight = 2;  // the coloured texts: the supplier note and the fee type's name
const char* const kFeeCodeError = "Nem adta meg vagy hibás a teljesáru térítés kódja!";
// Shared by ckut's picture and the length check in dir(), so a typed path and a chosen one meet
// the same limit.
constexpr std::size_t kFolderWidth = 25;  // CKUT

// A missing p_valtozat gives an empty text, which equals none of the edition names compared here:
// the supplier code then takes five digits and kedvkell stays visible.
std::string edition() {
  const auto v = platform::memvarGet("p_valtozat");
  return v ? v->textOr() : std::string();
}

// A missing hlp_Key counts as false, so ellenor() skips its check only when the variable exists
// and holds true.
bool lookupRunning() {
  const auto v = platform::memvarGet("hlp_Key");
  return v && v->logicalOr(false);
}

Value field(const char* name) { return db::fieldGetByName(name); }

}  // namespace

// Puts a full width of zeros in front and keeps the rightmost characters, so no length test is
// needed. With MURVA "12" becomes "00012" and then "012"; otherwise "0000012" gives "00012". An
// empty entry comes out as all zeros, and an entry longer than the width loses its leading
// characters: for MURVA "1234" gives "234".
std::string supplierCode(const std::string& keyed, const std::string& edition) {
  const std::size_t width = edition == "MURVA" ? 3 : 5;
  return platform::RIGHT(std::string(width, '0') + platform::ALLTRIM(keyed), static_cast<long>(width));
}

// ---------------------------------------------------------------- layout

_CNEV::_CNEV(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos, std::optional<gui::Size> size,
             Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{432, 74}),
                      size.value_or(gui::Size{646, 549}), withFormFont(std::move(presParam)), visible) {
  // The controls are only constructed here and get their windows in create(), so a control added
  // here needs a place in one of the lists there too. Positions count from the lower left corner
  // of the parent, which is why the buttons at height 8 form the bottom row.
  taskList = true;
  setTitle("cnev");
  Static61 = rule({8, 416}, {492, 92}, 2);
  Static7 = label({40, 4}, {408, 20}, "Ezek az adatok CSAK akkor kellenek, ha van ellátó szervezet!", 5, {}, kHighlight);
  Static31 = label({236, 36}, {168, 20}, "A cég kódja az ellátó szerveztnél:");
  Static21 = label({4, 36}, {104, 20}, "azonositója:");
  Static11 = label({4, 60}, {124, 20}, "Ellátó szervezet neve:");
  gamesznev = entry({132, 60}, {256, 20});
  gameszazon = entry({112, 36}, {100, 20});
  // Lies over the frame Static61 but is a child of the form, so it uses form coordinates. Its
  // caption Static31 is a child of the frame: 416 + 36 = 452 gives the same height as here, and 8
  // + 236 + 168 = 412 is where the caption ends, just left of 420.
  gameszkod = entry({420, 452}, {56, 20});
  Static1 = label({4, 376}, {52, 20}, "Cég neve:");
  Static2 = label({0, 348}, {80, 20}, "irányító szám:");
  Static3 = label({384, 376}, {56, 20}, "adószáma:");
  Static4 = label({20, 320}, {60, 20}, "Aláíró neve:");
  Static5 = label({328, 320}, {64, 20}, "beosztása:");
  Static6 = label({4, 224}, {64, 40}, "Számlázás beállításai", 16);
  sz_tkod = label({244, 248}, {112, 20}, "Teljesarú térités kódja:");
  sz_tkodf1 = label({356, 248}, {20, 20}, "F1", kRight, "10.System Bold");
  Static17 = label({4, 200}, {124, 20}, "Megjegyzés a számlán:");
  cegnev = entry({60, 376}, {320, 20});
  cegszm = entry({444, 376}, {112, 20});
  jogelod = button({564, 374}, {64, 24}, "Jogelőd ");
  cirsz = entry({84, 348}, {36, 20});
  cvaros = entry({164, 348}, {152, 20});
  cegcim = entry({352, 348}, {224, 20});
  alairo = entry({84, 320}, {240, 20});
  oszt = entry({396, 320}, {180, 20});
  otpkapcs = entry({96, 292}, {240, 20});
  telefon = entry({408, 292}, {96, 20});
  kedvkell = checkBox({72, 248}, {168, 20}, "Kedvezmények a számlán");
  tkod = entry({380, 248}, {20, 20});
  s_tkod = label({404, 248}, {176, 20}, "", kLeft, {}, kHighlight);
  rezsi = checkBox({72, 224}, {124, 20}, "Rezsi % figyelés");
  megj1 = entry({132, 200}, {472, 20});
  megj2 = entry({132, 176}, {472, 20});
  // Its caption passes above the GulardW frame's top edge, so the two never cross.
  toki = checkBox({8, 146}, {272, 20}, "Az igénylési ídőszak kezdődhet hónap közben is?");
  bank = std::make_shared<vexa2::kvSettingGroup>(nullptr, nullptr, gui::Point{8, 40}, gui::Size{188, 92});
  bank->clipSiblings = true;
  Static62 = label({4, 60}, {180, 20}, "Beszedéshez a használt file tipusa:", kLeft);
  // The radio buttons get the group as parent already here, so their positions count from its
  // corner and create() calls them without naming a parent, once the group itself exists.
  r1 = std::make_shared<vexa2::kvRadiobutton>(bank, nullptr, gui::Point{24, 36}, gui::Size{120, 20});
  r1->setCaption("OTP-s");
  r2 = std::make_shared<vexa2::kvRadiobutton>(bank, nullptr, gui::Point{24, 12}, gui::Size{120, 20});
  r2->setCaption("GIRO-s");
  rr = rule({260, 40}, {372, 104}, 2);
  s_gulut = label({4, 56}, {96, 20}, "GulardW útvonala:");
  ckut = entry({104, 56}, {220, 20});
  g_dir = button({328, 54}, {32, 24}, "...");
  s_atvevo = label({4, 32}, {364, 20}, "", kLeft);
  s_atado = label({4, 8}, {364, 20}, "", kLeft);
  guldirect = checkBox({8, 78}, {276, 20}, "GulardW elérhető! ( ezen a gépen vagy hálozaton) ");
  g_ren = button({180, 8}, {100, 24}, "~Rendben");
  g_meg = button({320, 8}, {100, 24}, "~Mégsem");
  pbHelp = helpButton({612, 8});
  Static8 = rule({24, 404}, {584, 4}, 12);
  Static81 = rule({24, 280}, {588, 4}, 12);
  Static82 = rule({24, 168}, {588, 4}, 12);
  Static9 = label({124, 348}, {36, 20}, "város:");
  Static10 = label({320, 348}, {28, 20}, "cím:");
  Static41 = label({4, 292}, {88, 20}, "Ügyintéző neve:");
  Static51 = label({340, 292}, {64, 20}, "telefon:");
  nul = checkBox({200, 224}, {316, 20}, "A 0 forintos összegű igény nem kerül számlázásra");
  // Clear of the end of toki's caption, on the top edge of the frame it heads.
  gulard = checkBox({300, 134}, {164, 20}, "Van GulardW rendszer");
}

// Parents go before children: Static61, bank and rr are created on the drawing area before the
// controls that lie inside them. A second call returns at once on status 1, and if the base dialog
// does not reach that status, none of the controls is created.
gui::Window& _CNEV::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {Static61});
  vexa2::createInside(Static61, {Static7, Static31, Static21, Static11, gamesznev, gameszazon});
  vexa2::createOnDrawingArea(*this, {gameszkod, Static1, Static2, Static3, Static4, Static5, Static6, sz_tkod,
                                     sz_tkodf1, Static17, cegnev, cegszm, jogelod, cirsz, cvaros, cegcim, alairo,
                                     oszt, otpkapcs, telefon, kedvkell, tkod, s_tkod, rezsi, megj1, megj2, toki, bank});
  vexa2::createInside(bank, {Static62});
  r1->create();
  r2->create();
  vexa2::createOnDrawingArea(*this, {rr});
  vexa2::createInside(rr, {s_gulut, ckut, g_dir, s_atvevo, s_atado, guldirect});
  vexa2::createOnDrawingArea(*this, {g_ren, g_meg, pbHelp, Static8, Static81, Static82, Static9, Static10, Static41,
                                     Static51, nul, gulard});
  return *this;
}

// The local static registers the class on the first call and returns the same object afterwards.
// Naming the base class info in the call makes sure the base is registered first.
const platform::ClassInfo& _CNEV::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_CNEV", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

CNEV::CNEV(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos, std::optional<gui::Size> size,
           Value presParam, bool visible)
    : _CNEV(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible), area_(db::SELECT()) {
  // All loading below reads the selected work area, so cnev has to be selected and standing on its
  // record before the form is constructed. The handlers capture the plain this and ask for
  // shared_from_this() only when they run, because no shared pointer owns the object yet during
  // construction.
  setTitle("Cég adatainak karbantartása");
  // Lets the window close without a question. That way does not lead through rend(), so the edits
  // are dropped.
  SetQueryClose(Value::block([](const Args&) { return Value(true); }));
  auto text = [](const char* name) { return Value(field(name).textOr()); };
  cirsz->SetData(text("CIRSZ"));
  cvaros->SetData(text("CVAROS"));
  cegcim->SetData(text("CEGCIM"));
  // The name is for display: create() disables the entry, and neither takeStamp() nor putFields()
  // handles CEGNEV.
  cegnev->SetData(Value(platform::ALLTRIM(field("CEGNEV").textOr())));
  cegszm->SetData(text("CEGSZM"));
  alairo->SetData(text("ALAIRO"));
  oszt->SetData(text("OSZT"));
  // CSAKEZ is stored the other way round from the box: "I" clears it and any other content, an
  // empty field included, ticks it. putFields() writes "I" or "N" by the same rule.
  gulard->SetData(Value(field("CSAKEZ").textOr() != "I"));
  gulard->on.selected = [this](const Args&) { return Value(vizsgal(1)); };
  toki->SetData(Value(field("TOKI").logicalOr(false)));
  guldirect->SetData(Value(field("DIREKT").logicalOr(false)));
  guldirect->on.selected = [this](const Args&) { return Value(vizsgal(2)); };
  // Group 1 joins the path entry, its button and its label, so that vizsgal(2) shows or hides the
  // three together.
  AddCtrlGroup(Value(1), Value::array({Value(ckut), Value(g_dir), Value(s_gulut)}));
  // Only the trimmed text "OTP" selects the first button. An empty or unknown kind falls to the
  // second, and an untouched form then saves it as "GIRO".
  bank->SetData(Value(platform::ALLTRIM(field("BANKTIP").textOr()) == "OTP" ? 1 : 2));
  ckut->SetData(text("CKUT"));
  gamesznev->SetData(text("GAMESZNEV"));
  gameszazon->SetData(text("GAMESZAZON"));
  gameszkod->SetData(text("GAMESZKOD"));
  megj1->SetData(text("MEGJ1"));
  megj2->SetData(text("MEGJ2"));
  otpkapcs->SetData(text("OTPKAPCS"));
  telefon->SetData(text("TELEFON"));

  // The ! stands for one place, so 69 X after it make 70 characters; the similar pictures below
  // count the same way. A changed field width in the table needs a changed count here.
  cegnev->Picture(Value("@K !" + std::string(69, 'X')));
  cirsz->Picture(Value("@K 9999"));
  cvaros->Picture(Value("@K !" + std::string(24, 'X')));
  cegcim->Picture(Value("@K !" + std::string(29, 'X')));
  cegszm->Picture(Value("@KR 99999999-9-99"));
  alairo->Picture(Value("@K !" + std::string(19, 'X')));
  oszt->Picture(Value("@K !" + std::string(19, 'X')));
  otpkapcs->Picture(Value("@K !" + std::string(29, 'X')));
  telefon->Picture(Value("@K " + std::string(20, 'X')));
  gamesznev->Picture(Value("@K " + std::string(30, 'X')));
  gameszazon->Picture(Value("@K " + std::string(13, 'X')));
  gameszkod->Picture(Value(edition() == "MURVA" ? "@K 999" : "@K 99999"));
  tkod->Picture(Value("@K 9"));
  megj1->Picture(Value("@K !" + std::string(69, 'X')));
  megj2->Picture(Value("@K !" + std::string(69, 'X')));
  ckut->Picture(Value("@K " + std::string(kFolderWidth, 'X')));

  nul->SetData(Value(field("NUL").logicalOr(false)));
  kedvkell->SetData(Value(field("KEDVKELL").logicalOr(false)));
  rezsi->SetData(Value(field("REZSI").logicalOr(false)));
  tkod->SetData(text("TKOD"));
  tkod->on.keyboard = [this](const Args& a) {
    auto form = std::dynamic_pointer_cast<vexa2::kvDialog>(shared_from_this());
    F1KOD(static_cast<int>(a[0].numOr(0)), tkod, "terites", s_tkod, nullptr, 0, form);
    return Value();
  };
  tkod->on.validate = [this](const Args&) { return Value(ellenor("3")); };
  s_tkod->setCaption(shell::JIXSEEKTEXT("TERITES", field("TKOD"), "seszov", 1));
  takeStamp();

  jogelod->Activate(action([this] { joge(); }));
  g_dir->Activate(action([this] { dir(); }));
  g_ren->Activate(action([this] { rend(); }));
  g_meg->Activate(action([this] { EndDialog(); }));
  pbHelp->mutat = "cnev";
}

gui::Window& CNEV::create() {
  if (Status() == 1) return *this;
  _CNEV::create();
  if (Status() != 1) return *this;
  cegnev->Disable();
  const std::string base = platform::pub<std::string>("pub_alaput");
  s_atado->setCaption("Adatok a gulardnak  - " + base + "ATADO/");
  s_atvevo->setCaption("Adatok a gulardból  - " + base + "ATVEVO/");
  // This has to wait until the windows exist. With gulard clear the frame is merely hidden:
  // vizsgal(1) would also untick guldirect and empty ckut, so the loaded values would be lost just
  // by opening the form.
  if (gulard->GetData(false)) vizsgal(2);
  else rr->Hide();
  // Hiding the box leaves its value alone: ellenor() still reads it and putFields() still writes
  // it.
  if (edition() == "BELLO") kedvkell->Hide();
  return *this;
}

// Mode 1 ends by running mode 2, so the inner controls follow guldirect whichever box changed.
// Switching either box off empties ckut at once, and ticking it again does not bring the path
// back. The setters in takeStamp() call modes 1 and 2 as well, so a reread record passes the same
// rules.
bool CNEV::vizsgal(int n) {
  if (n == 1) {
    if (gulard->GetData(false)) {
      rr->Show();
    } else {
      rr->Hide();
      guldirect->SetData(Value(false), Value(false));
      ckut->SetData(Value(std::string()));
      s_atado->Hide();
      s_atvevo->Hide();
    }
    return vizsgal(2);
  }
  if (n == 2) {
    if (guldirect->GetData(false)) {
      SendCtrlGroup(Value(1), Value("Show"));
      s_atado->Hide();
      s_atvevo->Hide();
    } else {
      SendCtrlGroup(Value(1), Value("Hide"));
      ckut->SetData(Value(std::string()));
      s_atado->Show();
      s_atvevo->Show();
    }
    return true;
  }
  if (n == 3 && guldirect->GetData(false)) {
    // The file name is appended to the path as it stands, so the path has to end with its
    // separator: "C:/GULARD/" leads to "C:/GULARD/menu.dbf", but "C:/GULARD" to
    // "C:/GULARDmenu.dbf". With guldirect clear none of this is tested.
    const std::string folder = platform::ALLTRIM(ckut->GetData().textOr());
    const char* refusal = nullptr;
    if (folder.empty()) refusal = "A GULARD útvonala nincs megadva";
    else if (!platform::sys::FILE(folder + "menu.dbf"))
      refusal = "A megadott GULARD útvonalon nem találhatóak a szükséges adatok!";
    if (refusal) {
      kerno::HIBAUZ(refusal, std::nullopt, self());
      SetFocus(Value(ckut));
      return false;
    }
  }
  return true;
}

// Passes without a look while a lookup is running or for a mode other than "0" and "3". The fee
// code has to exist in TERITES only when kedvkell is ticked; otherwise any code is accepted, even
// an empty one. *failed is written on refusal alone, so the caller starts with an empty pointer.
bool CNEV::ellenor(const std::string& mode, ObjectPtr* failed) {
  if (lookupRunning()) return true;
  if (mode != "0" && mode != "3") return true;
  const Value messageMode(mode == "0" ? 1 : 2);
  kerno::VALIDHIBA();
  const shell::SelectedAreaGuard back;
  if (kedvkell->GetData(false) && !shell::JIXSEEK("TERITES", tkod->GetData(), "Found()", 1).logicalOr(false)) {
    kerno::VALIDHIBA(Value(withMenuHint(kFeeCodeError, kMenuFeeTypes)), messageMode, Value(), self(), Value(), Value(tkod));
    if (failed) *failed = tkod;
    return false;
  }
  kerno::VALIDHIBA(Value(tkod));
  return true;
}

// A path of exactly 25 characters is taken; one of 26 is refused with a message and ckut keeps its
// former content. The focus goes to ckut in both cases, so the user can correct the path by hand.
void CNEV::dir() {
  const std::string chosen =
      vexa2::KVSELECTDIRECTORY(self(), "Gulard útvonal", platform::sys::currentDirectory(), false, false, false);
  // CKUT holds 25 characters: a longer folder could not be stored whole.
  if (platform::LEN(chosen) > static_cast<long>(kFolderWidth))
    kerno::HIBAUZ("Az útvonal túl hosszú, legfeljebb 25 karakter lehet!", std::nullopt, self());
  else
    ckut->SetData(Value(chosen));
  SetFocus(Value(ckut));
}

// Viewing the predecessors selects another table, so the form's own area is selected again at the
// end. The inner block drops the modal view and the extra pointer to the form before that.
void CNEV::joge() {
  if (!platform::pub<bool>("pub_jogelod")) {
    kerno::MYMSGBOX("Nincs ilyen adat!", std::nullopt, self());
    return;
  }
  shell::MYSELECT("cnevelod");
  {
    auto form = std::dynamic_pointer_cast<gui::Window>(shared_from_this());
    auto view = std::make_shared<calendar::JOGELOD>(form, form);
    view->SetModal();
    view->create();
    kerno::MYCENTER(self(), view, Value(-3), Value(-3));
    view->ShowModal();
  }
  db::DBSELECTAREA(area_);
}

// Lists the same fields that putFields() writes, with the text naming each and the way to show a
// newly read value. A field added to the one needs adding to the other, or another workstation's
// change to it would go unnoticed. The area is selected before Take() because the constructor has
// just looked up a fee type in another table.
void CNEV::takeStamp() {
  using Stamp = vexa2::kvRecordStamp;
  auto flag = [](const std::shared_ptr<vexa2::kvCheckBox>& c) {
    return [c](const Value& v) { c->SetData(Value(v.logicalOr(false))); };
  };
  stamp_ = Stamp({
      Stamp::Shown("CIRSZ", "Irányító szám", cirsz),
      Stamp::Shown("CVAROS", "Város", cvaros),
      Stamp::Shown("CEGCIM", "Cím", cegcim),
      Stamp::Shown("CEGSZM", "Adószám", cegszm),
      Stamp::Shown("ALAIRO", "Aláíró neve", alairo),
      Stamp::Shown("OSZT", "Beosztása", oszt),
      {"CSAKEZ", "Van GulardW rendszer",
       [this](const Value& v) {
         // Calls vizsgal(1) so that the frame follows the value. CSAKEZ and DIREKT stand before
         // CKUT in the list because their setters can empty ckut; a path shown before them could
         // be wiped again.
         gulard->SetData(Value(v.textOr() != "I"));
         vizsgal(1);
       }},
      {"DIREKT", "GulardW elérhető",
       [this](const Value& v) {
         guldirect->SetData(Value(v.logicalOr(false)));
         vizsgal(2);
       }},
      Stamp::Shown("CKUT", "GulardW útvonala", ckut),
      {"TOKI", "Az igénylési időszak kezdődhet hónap közben is", flag(toki)},
      Stamp::Shown("GAMESZNEV", "Ellátó szervezet neve", gamesznev),
      Stamp::Shown("GAMESZAZON", "Ellátó szervezet azonosítója", gameszazon),
      Stamp::Shown("GAMESZKOD", "A cég kódja az ellátó szervezetnél", gameszkod),
      {"BANKTIP", "Beszedéshez a használt file tipusa",
       [this](const Value& v) { bank->SetData(Value(platform::ALLTRIM(v.textOr()) == "OTP" ? 1 : 2)); }},
      {"KEDVKELL", "Kedvezmények a számlán", flag(kedvkell)},
      {"NUL", "A 0 forintos összegű igény nem kerül számlázásra", flag(nul)},
      {"REZSI", "Rezsi % figyelés", flag(rezsi)},
      Stamp::Shown("MEGJ1", "Megjegyzés a számlán", megj1),
      Stamp::Shown("MEGJ2", "Megjegyzés a számlán (2. sor)", megj2),
      Stamp::Shown("OTPKAPCS", "Ügyintéző neve", otpkapcs),
      Stamp::Shown("TELEFON", "Telefon", telefon),
      {"TKOD", "Teljesárú térítés kódja",
       [this](const Value& v) {
         // The name beside the code is looked up again, or it would still describe the former
         // code.
         tkod->SetData(v);
         s_tkod->setCaption(shell::JIXSEEKTEXT("TERITES", v, "seszov", 1));
       }},
  });
  db::DBSELECTAREA(area_);
  stamp_.Take();
}

// Both checks come before any question, lock or write. vizsgal(3) sets the focus itself on
// refusal, while ellenor() hands back the control and leaves the focus to this method.
void CNEV::rend() {
  if (!vizsgal(3)) return;
  ObjectPtr failed;
  if (!ellenor("0", &failed)) {
    if (failed) SetFocus(Value(failed));
    return;
  }
  const std::string code = supplierCode(gameszkod->GetData().textOr(), edition());
  // Both kinds are four characters long, hence the blank after OTP; the comparisons below rely on
  // that exact text.
  const std::string bankKind = r1->GetData(false) ? "OTP " : "GIRO";
  // The stored kind is compared with the chosen one: a stored "GIRO" with r1 selected gives false
  // against true and may lead to the question, while an unchanged kind skips it. An empty question
  // text means there is nothing to ask.
  db::DBSELECTAREA(area_);
  // Debits the charging run left for the format given up would wait unseen.
  if (platform::contains("OTP", db::fieldGetByName("BANKTIP").textOr()) != (bankKind == "OTP "))
    if (const std::string q = bank::formatChangeQuestion(bankKind == "OTP "); !q.empty())
      if (!kerno::DONTES(q, std::nullopt, false, self())) {
        // A refusal returns to the bank group with nothing written and no lock taken by this
        // method.
        db::DBSELECTAREA(area_);
        bank->setInputFocus();
        return;
      }
  // Selected again because the question is worked out in the bank code, and the lock and the write
  // below act on the selected area. Locking only now keeps the record free while the user thinks
  // about the answer.
  db::DBSELECTAREA(area_);
  // The lock lasts until the task closes its tables right after the form. Another
  // workstation may have saved the organisation's data since the form read them.
  switch (kerno::RECSTAMP_LOCK(stamp_, self())) {
    case vexa2::kvRecordStamp::Outcome::Write:
      break;
    case vexa2::kvRecordStamp::Outcome::Reread:
      return;  // still editing
    // With the record gone there is nothing left to write to, so the form closes without saving.
    case vexa2::kvRecordStamp::Outcome::Deleted:
      EndDialog();
      return;
  }
  // The settings are refreshed after the write, so they follow what was saved, and the form closes
  // last.
  journal::saveInUnit("cegadat", [&] { putFields(code, bankKind); }, "Cég adatok karbantartása");
  CEGFRISSIT(bankKind);
  EndDialog();
}

// Writes into the selected area, so the caller must have selected cnev and locked its record. The
// supplier code and the bank kind arrive ready-made, as they are stored differently from what the
// controls hold.
void CNEV::putFields(const std::string& code, const std::string& bankKind) {
  auto put = [](const char* name, const Value& v) { db::fieldPutByName(name, v); };
  put("CEGCIM", cegcim->GetData());
  put("CIRSZ", cirsz->GetData());
  put("CVAROS", cvaros->GetData());
  put("CEGSZM", cegszm->GetData());
  put("ALAIRO", alairo->GetData());
  put("OSZT", oszt->GetData());
  put("CSAKEZ", Value(gulard->GetData(false) ? "N" : "I"));
  put("DIREKT", Value(guldirect->GetData(false)));
  put("CKUT", ckut->GetData());
  put("TOKI", Value(toki->GetData(false)));
  put("GAMESZNEV", gamesznev->GetData());
  put("GAMESZAZON", gameszazon->GetData());
  put("GAMESZKOD", Value(code));
  put("BANKTIP", Value(bankKind));
  put("KEDVKELL", Value(kedvkell->GetData(false)));
  put("NUL", Value(nul->GetData(false)));
  put("REZSI", Value(rezsi->GetData(false)));
  put("MEGJ1", megj1->GetData());
  put("MEGJ2", megj2->GetData());
  put("OTPKAPCS", otpkapcs->GetData());
  put("TELEFON", telefon->GetData());
  put("TKOD", tkod->GetData());
}

// Works only while a shared pointer owns the form, so it must not be called from the constructor.
Value CNEV::self() { return Value(shared_from_this()); }

const platform::ClassInfo& CNEV::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("CNEV", {&_CNEV::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- BCNEV

void BCNEV() {
  if (shell::MENUTILT()) return;
  // The fee types are opened first and the company record last, because the form takes whichever
  // area is selected when it is constructed.
  kerno::NYIT(Value(0), "terites", false, std::nullopt, true);
  // A new installation may have no organisation record yet: the form edits a blank one.
  openCompanyRecord();
  {
    auto app = std::dynamic_pointer_cast<gui::Window>(vexa2::GETAPP());
    auto form = std::make_shared<CNEV>(gui::AppDesktop(), app);
    runCentred(form);
  }
  // The inner block has released the form by now. Closing the tables also ends the lock that a
  // save took.
  db::DBCLOSEALL();
  shell::MENUIR();
}

}  // namespace dorvanw::company
