/*
 * Loads the program's settings from the INI file into a tabbed dialog and writes them back on
 * "~Rendben". beolvas() fills the colour, printer and window members before the pages are made,
 * the constructor shows them in the controls, and kiir() collects the choices, checks them and
 * writes the file. The pages are looked up by their PageId whenever they are needed. The password
 * page stands apart: jelmod() opens its own form over the table user and does not wait for the
 * dialog to be saved.
 */
#include "app/options/opciok.h"

#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/options/framecolours.h"
#include "app/options/jelszo.h"
#include "app/options/prtinit.h"
#include "app/options/pswmod.h"
#include "app/shell/menutask.h"
#include "classlib/appsvc/app.h"
#include "classlib/appsvc/settings.h"
#include "classlib/dialog/layoutcontrols.h"
#include "classlib/sysutil/inifile.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/print/printer.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/table/nyit.h"

namespace dorvanw::options {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::ObjectPtr;
using platform::Value;
using namespace layout;

namespace {

constexpr int kPaleGrey = 15;
// The constructor adds each page under one of these numbers and page() finds it again by the same
// number, so they must stay distinct.
enum PageId { kColours = 600, kPrinter = 700, kWindow = 800, kPassword = 900 };

// The function-local static is ready at first use, whatever the start-up order. The OPCIOK
// constructor calls the source once, so a replaced source affects only dialogs made afterwards.
std::function<std::vector<std::string>()>& printerSource() {
  static std::function<std::vector<std::string>()> source = [] { return platform::print::printerList(); };
  return source;
}

std::string iniName() { return platform::memvarGet("inifi").value_or(Value("")).textOr(); }

// Text without a number gives 0, which is also a colour code (Fehér); kiir() therefore tests that
// a box has a selection before it converts.
double number(const Value& v) { return platform::VAL(v.textOr()).numOr(0); }

// The form is created before it is centred and shown. ShowModal returns when the form has ended,
// so callers can release what the form used right after this call.
void runModal(const std::shared_ptr<vexa2::kvDialog>& form, const Value& over, const Value& x = {},
              const Value& y = {}, const Value& frame = {}) {
  form->SetModal();
  form->create();
  kerno::MYCENTER(over, form, x, y, frame);
  form->ShowModal();
}

}  // namespace

// colourEntry() computes positions in this table instead of searching it, so codes 0 to 15 must
// stay in ascending order with the background last. The codes are text because the boxes return
// them as text.
const std::vector<ColourName>& colourTable() {
  static const std::vector<ColourName> table = {
      {"Fehér", "0"},       {"Fekete", "1"},          {"Kék", "2"},         {"Piros", "3"},
      {"Rózsaszín", "4"},   {"Zöld", "5"},            {"Cián", "6"},        {"Sárga", "7"},
      {"Sötétszürke", "8"}, {"Sötétkék", "9"},        {"Sötétpiros", "10"}, {"Sötétrózsaszín", "11"},
      {"Sötétzöld", "12"},  {"Sötétcián", "13"},      {"Barna", "14"},      {"Palaszürke", "15"},
      {"Háttér", "-34"}};
  return table;
}

// Gives the position in the colour box, counted from 1: code 7 gives 8 (Sárga), -34 gives 17
// (Háttér). A code such as 40 has no entry and gives 0, on which the constructor selects nothing.
int colourEntry(long code) {
  if (code == -34) return 17;
  // 16 lands on the background's entry, as it always did.
  if (code >= 0 && code <= 16) return static_cast<int>(code) + 1;
  return 0;
}

void setPrinterSource(std::function<std::vector<std::string>()> source) { printerSource() = std::move(source); }

_OPCIOK::_OPCIOK(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{460, 118}),
                      size.value_or(gui::Size{570, 407}),
                      withFormFont([&] {
                        // This runs while the base class arguments are being evaluated, so the
                        // background colour is in presParam before the font is added and the
                        // dialog is constructed.
                        gui::setPresParam(presParam, gui::pp::Bg, Value(kPaleGrey));
                        return presParam;
                      }()),
                      visible) {
  taskList = true;
  setTitle("opciok");
  otabctrl = std::make_shared<vexa2::kvTabControl>(nullptr, nullptr, gui::Point{12, 48}, gui::Size{540, 320});
  otabctrl->setCaption("");
  otabctrl->clipSiblings = true;
  otabctrl->type = 2;
  rendbengomb = button({76, 8}, {96, 24}, "~Rendben");
  megsemgomb = button({412, 8}, {96, 24}, "~Mégsem");
}

gui::Window& _OPCIOK::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  drawingArea()->setColorBG(kPaleGrey);
  vexa2::createOnDrawingArea(*this, {otabctrl, rendbengomb, megsemgomb});
  return *this;
}

const platform::ClassInfo& _OPCIOK::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_OPCIOK", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

OPCIOK::OPCIOK(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
               std::optional<gui::Size> size, Value presParam, bool visible)
    : _OPCIOK(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  setTitle("Opciók beállítása");
  setModalState(2);
  // Closing the window cancels: nothing is written.
  SetQueryClose(Value::block([](const Args&) { return Value(true); }));
  // The printer list must be filled before beolvas(), which clears a stored printer that is not on
  // it.
  aprinterlist = printerSource()();
  beolvas();

  const gui::WindowPtr tc = otabctrl;
  auto add = [this](const std::shared_ptr<vexa2::kvTabPage>& p, int id, const char* caption) {
    p->PageID(Value(id));
    p->SetCaption(Value(caption));
    otabctrl->AddPage(Value(ObjectPtr(p)));
  };
  add(std::make_shared<_OPC2>(tc), kColours, " &Színek beállítása ");
  add(std::make_shared<_OPC3>(tc), kPrinter, " &Nyomtató beállítás ");
  add(std::make_shared<_OPC4>(tc), kWindow, " &Ablak ");
  add(std::make_shared<JMOD>(tc), kPassword, " &Jelszó módosítás ");

  ablak = drawingArea();

  auto colours = colourPage();
  // The codes stand in the order of colourBoxes(), because the loop below pairs the two by index.
  const long codes[] = {szin1, szin2, szin3, szin4};
  Value pairs = Value::array();
  for (const ColourName& c : colourTable()) pairs.items().push_back(Value::array({Value(c.name), Value(c.code)}));
  const auto boxes = colourBoxes();
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    boxes[i]->AddItem(pairs);
    if (const int entry = colourEntry(codes[i]); entry > 0) boxes[i]->SelectItem(Value(entry));
  }
  colours->tesztgomb->Activate(action([this] { szinteszt(); }));

  auto printers = printerPage();
  for (const std::string& name : aprinterlist) printers->ListBox1->AddItem(Value(name));
  for (std::size_t i = 0; i < aprinterlist.size(); ++i)
    if (!aktprinter.empty() && aprinterlist[i] == aktprinter) {
      // List entries count from 1 and the vector from 0, hence i + 1. With no active printer
      // nothing is marked.
      printers->ListBox1->SelectItem(Value(static_cast<double>(i + 1)));
      break;
    }
  printers->s_alap->setCaption(aktprinter);
  printers->aktprint->Activate(action([this] { aktiv(); }));
  // The two buttons start as opposites; kiir() reads only r1, so r2 stands for everything that is
  // not graphic.
  printers->r1->selection = Value(grali);
  printers->r2->selection = Value(!grali);

  auto window = windowPage();
  // Only the first seven characters count. Any other text, or a missing entry, selects the second
  // button.
  const bool maximum = platform::LEFT(aktablak, 7) == "Maximum";
  window->Radiobutton1->selection = Value(maximum);
  window->Radiobutton2->selection = Value(!maximum);

  passwordPage()->g_jmod->Activate(action([this] { jelmod(); }));

  rendbengomb->Activate(action([this] { kiir(); }));
  rendbengomb->Tooltip(Value("Mentés és kilépés"));
  megsemgomb->Activate(action([this] { EndDialog(); }));
  megsemgomb->Tooltip(Value("Kilépés mentés nélkül"));
}

gui::Window& OPCIOK::create() {
  if (Status() == 1) return *this;
  _OPCIOK::create();
  if (Status() != 1) return *this;
  // The tab control takes a page's disabling only once it exists.
  if (!platform::memvarGet("lWinJel").value_or(Value(false)).logicalOr(false))
    otabctrl->Disable(Value(ObjectPtr(passwordPage())));
  colourPage()->pbHelp->mutat = "kozos_opc2";
  printerPage()->pbHelp->mutat = "kozos_opc3";
  windowPage()->pbHelp->mutat = "kozos_opc4";
  passwordPage()->pbHelp->mutat = "kozos_opc5";
  return *this;
}

// Gives null when no page has this id or when the page is of another type. The four accessors
// below must therefore name the type that the constructor added under each id, since their results
// are used without a test.
template <class P>
std::shared_ptr<P> OPCIOK::page(int id) const {
  const Value p = otabctrl->GetPage(Value(id));
  return p.isObject() ? std::dynamic_pointer_cast<P>(p.object()) : nullptr;
}

std::shared_ptr<_OPC2> OPCIOK::colourPage() const { return page<_OPC2>(kColours); }
std::shared_ptr<_OPC3> OPCIOK::printerPage() const { return page<_OPC3>(kPrinter); }
std::shared_ptr<_OPC4> OPCIOK::windowPage() const { return page<_OPC4>(kWindow); }
std::shared_ptr<JMOD> OPCIOK::passwordPage() const { return page<JMOD>(kPassword); }

std::array<std::shared_ptr<vexa2::kvComboBox>, 4> OPCIOK::colourBoxes() const {
  auto p = colourPage();
  return {p->Combobox1, p->Combobox2, p->Combobox3, p->Combobox4};
}

void OPCIOK::beolvas() {
  auto ini = vexa2::READINI(iniName());
  platform::setPub("oIni", Value(ObjectPtr(ini)));
  long* colours[] = {&szin1, &szin2, &szin3, &szin4};
  // szin1 to szin4 are matched with kFrameColours by index, here and in kiir(), so both must keep
  // the same order.
  for (std::size_t i = 0; i < kFrameColours.size(); ++i)
    *colours[i] = frameColourOf(ini->GetEntry("Color", kFrameColours[i].key).textOr(), kFrameColours[i]);
  aktprinter = ini->GetEntry("Printer", "DefaultPrinter").textOr();
  // A missing or different entry means not graphic, as only a text beginning with "Igen" sets
  // grali.
  grali = platform::LEFT(ini->GetEntry("Printer", "Grafikus").textOr(), 4) == "Igen";
  aktablak = ini->GetEntry("Window", "Size").textOr();
  // A printer that is not installed under exactly this name counts as none.
  if (std::find(aprinterlist.begin(), aprinterlist.end(), aktprinter) == aprinterlist.end()) aktprinter.clear();
}

void OPCIOK::kiir() {
  long* colours[] = {&szin1, &szin2, &szin3, &szin4};
  const auto boxes = colourBoxes();
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    // A box showing nothing (a stored code outside the table) keeps the code it was loaded with.
    const Value chosen = boxes[i]->GetSelectedData();
    if (chosen.isText()) *colours[i] = static_cast<long>(number(chosen));
  }
  // From here aktablak holds "1" or "2" instead of the text read from the file; it is turned back
  // into "Maximum" or "Last" when the entry is set below.
  aktablak = windowPage()->Radiobutton1->GetData(Value(false)) ? "1" : "2";
  const bool graphic = printerPage()->r1->GetData(Value(false));
  platform::setPub("pub_graflist", Value(graphic));
  platform::setPub("pub_rilograf", Value(graphic));
  // Only the failed-field colour must differ from the other three, which may equal one another: 5
  // for both ordinary and current passes, 3 for both current and failed is refused. The refusal
  // comes before any entry is set, so the file stays unchanged.
  if (szin4 == szin1 || szin4 == szin2 || szin4 == szin3) {
    kerno::HIBAUZ("Hibás az adat színe, nem lehet azonos a többivel!");
    return;
  }
  // The file is read again instead of using the copy from beolvas(), so entries this dialog does
  // not set come from the file as it is now.
  auto ini = vexa2::READINI(iniName());
  platform::setPub("oIni", Value(ObjectPtr(ini)));
  for (std::size_t i = 0; i < kFrameColours.size(); ++i)
    ini->SetEntry("Color", Value(kFrameColours[i].key), Value(std::to_string(*colours[i])));
  ini->SetEntry("Printer", Value("DefaultPrinter"), Value(aktprinter));
  ini->SetEntry("Printer", Value("Grafikus"), Value(graphic ? "Igen" : "Nem"));
  ini->SetEntry("Window", Value("Size"), Value(aktablak == "1" ? "Maximum" : "Last"));
  // A file that cannot be written is reported by the settings file itself; the dialog stays
  // open with what was typed, to be saved again once the cause is gone.
  long written = 0;
  // A negative count reports failure. Returning here leaves the colour memvars and the frame
  // colours in use as they were.
  ini->Write({}, &written);
  if (written < 0) return;
  // The values go through the same conversion as in beolvas(), so the run uses what a later load
  // of these entries would give.
  for (const FrameColour& c : kFrameColours)
    platform::setPub(c.memvar, Value(static_cast<double>(frameColourOf(ini->GetEntry("Color", c.key).textOr(), c))));
  // The order here is current, required, ordinary, unlike kFrameColours. The failed-field colour
  // is not passed; it is set only as xerror_col.
  vexa2::SETFRAMECOLOR(std::vector<long>{static_cast<long>(platform::pub<double>("xfocus_col")),
                                         static_cast<long>(platform::pub<double>("xrequired_col")),
                                         static_cast<long>(platform::pub<double>("xdefault_col"))});
  EndDialog();
}

// Takes the colours from the boxes as they stand, so a combination can be tried before it is
// saved. The szin members and the file are not touched.
void OPCIOK::szinteszt() {
  const auto boxes = colourBoxes();
  auto code = [](const std::shared_ptr<vexa2::kvComboBox>& b) {
    return static_cast<long>(number(b->GetSelectedData()));
  };
  const FrameColours chosen{code(boxes[0]), code(boxes[1]), code(boxes[2]), code(boxes[3])};
  auto test = std::make_shared<SZINTESZT>(chosen, gui::AppDesktop(), gui::AppDesktop());
  runModal(test, Value(gui::AppDesktop()), Value(-2), Value(-2), Value(true));
}

// Opens user in a work area of its own for the length of the password form. The area's number is
// kept because the form may leave another one selected; closing without selecting it again could
// close the wrong table. The form is released before its table is closed, and the caller's area is
// selected last.
void OPCIOK::jelmod() {
  const int previous = db::SELECT();
  kerno::NYIT(Value(0), "user");
  const int area = db::SELECT();
  SetFocus();
  {
    auto form = std::make_shared<PSWMOD>(gui::AppDesktop(), ablak);
    runModal(form, Value(ablak), Value(-2), Value(-2));
  }
  db::DBSELECTAREA(area);
  db::DBCLOSEAREA();
  db::DBSELECTAREA(previous);
}

// The list box returns its selection as an array, of which the first item is taken; nothing marked
// gives an empty text.
std::string OPCIOK::markedPrinter() const {
  const Value marked = printerPage()->ListBox1->GetSelectedString();
  return marked.isArray() && !marked.items().empty() ? marked.items().front().textOr() : std::string();
}

// Changes only the member and the caption. The choice reaches the INI file when kiir() runs, so
// cancelling the dialog drops it.
void OPCIOK::aktiv() {
  auto printers = printerPage();
  aktprinter = markedPrinter();
  printers->s_alap->setCaption(aktprinter);
}

// Without an active printer nothing is opened. Otherwise the marked row takes precedence, and the
// active printer is used only when no row is marked.
void OPCIOK::prtpar() {
  if (aktprinter.empty()) {
    kerno::HIBAUZ("Nincs aktív nyomtató!");
    return;
  }
  const std::string marked = markedPrinter();
  const std::string printer = marked.empty() ? aktprinter : marked;
  auto form = std::make_shared<PRTINIT>(printer, gui::AppDesktop(), gui::AppDesktop());
  runModal(form, Value(gui::AppDesktop()), Value(-2), Value(-2), Value(true));
}

const platform::ClassInfo& OPCIOK::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("OPCIOK", {&_OPCIOK::staticClassInfo()}).done();
  return info;
}

void OPCIOKARB() {
  shell::MENUTILT(false);
  {
    // The block releases the dialog before all tables are closed and the menu is restored.
    auto app = std::dynamic_pointer_cast<gui::Window>(vexa2::GETAPP());
    auto dialog = std::make_shared<OPCIOK>(gui::AppDesktop(), app);
    runModal(dialog, Value(vexa2::GETAPP()));
  }
  db::DBCLOSEALL();
  shell::MENUIR();
}

// Makes the two menu tasks callable by name. It must run before anything looks them up; both take
// no arguments and return an empty value.
void registerOptionsProcedures() {
  platform::registerFunction("OPCIOKARB", 0, 0, 'U', false, [](const Args&) {
    OPCIOKARB();
    return Value();
  });
  platform::registerFunction("JELSZOKAR", 0, 0, 'U', false, [](const Args&) {
    JELSZOKAR();
    return Value();
  });
}

}  // namespace dorvanw::options
