// The print dialog of a text list: the list as it prints in a preview grid, and the
// choices of how to print it (printer, graphic or character printing, pages, copies),
// printing, saving and leaving. Built in code by the document itself.

#include "classlib/appsvc/app.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/controls/kvcheckbox.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/browse/kvbrowse.h"
#include "classlib/listbox/kvlistbox.h"
#include "classlib/sle/kvspinbutton.h"
#include "classlib/statics/kvstatic.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/print/printer.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/helpgomb.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/preview/gralist.h"
#include "proclib/syssvc/oini.h"
#include "proclib/textlist/document.h"
#include "proclib/textlist/pubtext.h"

namespace kerno {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using vexa2::kvCheckBox;
using vexa2::kvDialog;
using vexa2::kvListBox;
using vexa2::kvPushButton;
using vexa2::kvSpinButton;
using vexa2::kvStatic;
using vexa2::kvBrowse;
using textlist::action;
using textlist::pubLogical;

namespace {

// [Printer] DefaultPrinter of the program's INI file, as it stands.
std::string iniDefaultPrinter() { return oIniEntry("Printer", "DefaultPrinter"); }

std::shared_ptr<kvStatic> label(const gui::WindowPtr& area, gui::Point at, gui::Size size, const std::string& text) {
  auto s = std::make_shared<kvStatic>(area, nullptr, at, size);
  s->setCaption(text);
  s->options = 0;
  s->clipSiblings = true;
  return s;
}

std::shared_ptr<kvPushButton> button(const gui::WindowPtr& area, gui::Point at, const std::string& caption,
                                     std::function<void()> f) {
  auto b = std::make_shared<kvPushButton>(area, nullptr, at, gui::Size{65, 24});
  b->SetCaption(Value(caption));
  b->tabStop = true;
  b->Activate(action(std::move(f)));
  return b;
}

std::shared_ptr<kvSpinButton> spin(const gui::WindowPtr& area, gui::Point at, gui::Size size, int max, int start,
                                   int least = 1) {
  auto s = std::make_shared<kvSpinButton>(area, nullptr, at, size);
  s->SetNumLimits(Value(double(least)), Value(double(max)));
  s->SetData(Value(double(start)));
  s->tabStop = true;
  return s;
}

int spinValue(const std::shared_ptr<kvSpinButton>& s, int fallback) {
  if (!s) return fallback;
  const Value v = s->GetValue();
  return v.isNumber() ? int(v.num()) : fallback;
}

// The number of copies as the field shows it: 0 for an empty field, a zero or anything but
// digits (the spin box itself keeps its last number within its limits meanwhile).
int copiesShown(const std::shared_ptr<kvSpinButton>& s) {
  if (!s || s->Status() != 1) return spinValue(s, 1);
  const std::string t = platform::ALLTRIM(s->editText());
  if (t.empty() || t.size() > 6 || t.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoi(t);
}

}  // namespace

bool DOCUMENT::graphicChosen() const { return oMod && oMod->GetValue(); }

std::string DOCUMENT::printerShown() const {
  if (!oNyomtato || oNyomtato->numItems() == 0) return {};
  const int top = std::max(1, oNyomtato->getTopItem());
  return oNyomtato->getItem(top);
}

std::pair<int, int> DOCUMENT::rangeChosen() const {
  if (oInterv && oInterv->GetValue()) return {spinValue(oTol, 1), spinValue(oIg, kAllPages)};
  return {1, kAllPages};
}

void DOCUMENT::setDialogTitle(const std::shared_ptr<kvDialog>& dlg) {
  if (dlg) dlg->setTitle(platform::TRIM(Title) + " - " + std::to_string(PageNo) + " oldal");
}

void DOCUMENT::rebuildPreview(const std::shared_ptr<kvDialog>& dlg, const std::string& printer) {
  const auto [first, last] = rangeChosen();
  Preview(graphicChosen(), printer, first, last, 1);
  if (broz && broz->Status() == 1) {
    broz->RefreshAll();
    gui::SetAppFocus(broz);
  }
  setDialogTitle(dlg);
}

void DOCUMENT::frissit(const std::shared_ptr<kvDialog>& dlg) { rebuildPreview(dlg, printerShown()); }

void DOCUMENT::printhiv(const std::shared_ptr<kvDialog>& dlg) {
  const std::string printer = printerShown();
  if (platform::ALLTRIM(printer) != platform::ALLTRIM(eredetinyomtato)) {
    rebuildPreview(dlg, printer);
    eredetinyomtato = printer;
  }
  // A number of copies typed below one is told, not printed as one copy.
  const int copies = copiesShown(oMasolat);
  if (copies < 1 || copies > 999) {
    HIBAUZ("Hibás példányszám! Megadható: 1 - 999", std::nullopt, dlg ? Value(platform::ObjectPtr(dlg)) : Value());
    if (oMasolat) gui::SetAppFocus(oMasolat);
    return;
  }
  const auto [first, last] = rangeChosen();
  print(graphicChosen(), printer, first, last, copies, false, dlg);
}

void DOCUMENT::kilep(const std::shared_ptr<kvDialog>& dlg) {
  if (nyomi == 2 && !nyomtatva) {
    HIBAUZ("Legalább egy példányba ki kell nyomtatni!");
    return;
  }
  // In print mode 3 leaving prints the whole list once, when there is a printer to print on.
  if (nyomi == 3 && oNyomtato && oNyomtato->numItems() > 0) printhiv(dlg);
  if (dlg) dlg->EndDialog();
}

void DOCUMENT::UserInterface(std::optional<int> x, std::optional<int> y, const std::shared_ptr<gui::Window>&,
                             bool help) {
  if (!ok()) return;
  const int previous = db::SELECT();
  const bool graphic = pubLogical("pub_rilograf");
  Preview(graphic, iniDefaultPrinter(), 1, kAllPages, 1);
  const std::vector<std::string> printers = platform::print::printerList();
  const bool none = printers.empty();

  gui::WindowPtr parent;
  if (auto app = std::dynamic_pointer_cast<gui::VygDialog>(vexa2::GETAPP())) parent = app->drawingArea();
  const gui::Size desk = gui::AppDesktop()->currentSize();
  auto dlg = std::make_shared<kvDialog>(parent, nullptr, gui::Point{(desk.w - 795) / 2.0, (desk.h - 505) / 2.0},
                                        gui::Size{795, 505}, Value(), false);
  dialog = dlg;
  setDialogTitle(dlg);
  dlg->taskList = false;
  dlg->AutoAccelerator(false);
  dlg->SetModal();
  dlg->create();
  MYCENTER(Value(vexa2::GETAPP()), dlg, Value(double(x.value_or(-2))), Value(double(y.value_or(-2))));
  const gui::WindowPtr area = dlg->drawingArea();
  area->setFontCompoundName(gui::nationalText(118));
  area->setColorBG(15);
  const gui::Size room = area->currentSize();
  std::weak_ptr<kvDialog> weak = dlg;
  auto withDialog = [this, weak](void (DOCUMENT::*op)(const std::shared_ptr<kvDialog>&)) {
    return [this, weak, op] {
      if (auto d = weak.lock()) (this->*op)(d);
    };
  };

  // 1 the preview grid over the preview table.
  db::DBSELECTAREA(PreWorkArea);
  broz = std::make_shared<kvBrowse>(area, nullptr, gui::Point{2, 50}, gui::Size{room.w - 4, room.h - 60});
  broz->setCaption("Lista");
  broz->cursorMode = 3;
  broz->type = 2;
  broz->clipSiblings = true;
  broz->tabStop = true;
  broz->EnableSearch(Value(true));
  broz->SetFontCompoundName(gui::nationalText(122));
  broz->ConnectDB(Value(PreWorkArea));
  broz->AddColumn(Value::block([](const Args&) { return Value(db::FIELDGET(1).text() + db::FIELDGET(2).text()); }),
                  84, "1-84");
  const char* headings[] = {"85-126", "127-168", "169-210", "211-252"};
  for (int i = 0; i < 4; ++i)
    broz->AddColumn(Value::block([i](const Args&) { return db::FIELDGET(3 + i); }), 42, headings[i]);
  broz->SearchBlock([](kvBrowse& grid, std::string& text) {
    return Value(MySearch(grid.dbSelect(), text, [&grid] { grid.RefreshAll(); }));
  });
  // 2 to 5 the settings above the bottom row.
  // The two check boxes are as wide as their captions need here, up to the next control;
  // narrower they cut their last letters.
  oMod = std::make_shared<kvCheckBox>(area, nullptr, gui::Point{8, 28}, gui::Size{120, 16});
  oMod->setCaption("Grafikus nyomtatás");
  oMod->tabStop = true;
  oMod->SetData(Value(graphic));
  auto lPrinter = label(area, {128, 28}, {130, 16}, "Nyomtatóválasztás:");
  oInterv = std::make_shared<kvCheckBox>(area, nullptr, gui::Point{366, 29}, gui::Size{111, 16});
  oInterv->setCaption("Oldal intervallum:");
  oInterv->tabStop = true;
  oInterv->on.selected = [this](const Args&) {
    const bool on = oInterv->GetValue();
    for (auto& s : {oTol, oIg}) on ? s->Enable() : s->Disable();
    return Value();
  };
  auto lCopies = label(area, {479, 29}, {45, 16}, "Példány:");
  // 6, 7 refresh.
  auto refresh = std::make_shared<kvPushButton>(area, nullptr, gui::Point{6, 6}, gui::Size{16, 16});
  refresh->SetCaption(Value(std::string()));
  refresh->Tooltip(Value("Frissítés"));
  refresh->tabStop = true;
  refresh->Activate(action(withDialog(&DOCUMENT::frissit)));
  auto lRefresh = label(area, {28, 6}, {45, 16}, "Frissítés");
  // 8 to 11 printer, pages, copies.
  oNyomtato = std::make_shared<kvListBox>(area, nullptr, gui::Point{126, 6}, gui::Size{220, 20});
  oNyomtato->tabStop = true;
  oNyomtato->clipChildren = false;
  oTol = spin(area, {364, 4}, {50, 24}, kAllPages, 1);
  oIg = spin(area, {422, 4}, {50, 24}, kAllPages, std::max(1, PageNo));
  // The copies field takes a 0 as typed: a field limited to 1 would put its 1 back when Enter is
  // pressed or the focus leaves it for the print button, and print one copy without a word.
  oMasolat = spin(area, {480, 4}, {38, 24}, 999, 1, 0);
  // 12 to 15 the buttons; each keeps its place whether the ones before it exist or not.
  std::shared_ptr<kvPushButton> pPrint, pSave;
  if (nyomi == 1 || nyomi == 2 || nyomi == 3)
    pPrint = button(area, {543, 2}, nyomi == 3 ? "Auto.Nyom" : "Nyomtatás", withDialog(&DOCUMENT::printhiv));
  if (lisment == 1) {
    pSave = button(area, {616, 2}, "Mentés", [this] { SaveAs(broz); });
  } else if (lisment == 2) {
    pSave = button(area, {616, 2}, "Auto.Ment", [] {});
  }
  auto pExit = button(area, {689, 2}, "Kilépés", withDialog(&DOCUMENT::kilep));
  std::shared_ptr<JIXHELP> pHelp;
  if (help) {
    pHelp = std::make_shared<JIXHELP>(
        area, nullptr, gui::Point{762, 5}, gui::Size{24, 24},
        Value::array({Value::array({Value(4), Value(-40)}), Value::array({Value(2), Value(-58)})}));
    pHelp->setCaption("x");
    pHelp->tabStop = true;
    pHelp->mutat = "proc_rilo2";
  }
  pbhelp = pHelp;

  broz->create();
  oMod->create();
  lPrinter->create();
  oInterv->create();
  lCopies->create();
  refresh->Create();
  lRefresh->create();
  oNyomtato->create();
  oTol->create();
  oIg->create();
  oMasolat->create();
  if (pPrint) pPrint->Create();
  if (pSave) pSave->Create();
  pExit->Create();
  if (pHelp) pHelp->create();

  oTol->Disable();
  oIg->Disable();
  if (nyomi == 3) {
    oInterv->Disable();
    oMasolat->Disable();
    if (pPrint) pPrint->Disable();
  }
  if (lisment == 2) pSave->Disable();
  for (const auto& p : printers) oNyomtato->AddItem(Value(p));
  if (none) {
    oMod->Disable();
    lPrinter->disable();
    oNyomtato->Disable();
    lCopies->disable();
    oMasolat->Disable();
    if (pPrint) pPrint->Disable();
  } else {
    const std::string wanted = iniDefaultPrinter();
    if (platform::TRIM(wanted).empty())
      oNyomtato->setData(std::vector<int>{1});
    else
      oNyomtato->SetData(Value(wanted));
    eredetinyomtato = wanted;
  }

  dlg->SetFocusTo(Value(platform::ObjectPtr(broz)));
  dlg->ShowModal();
  dialog.reset();
  if (lisment == 2) SaveAs();
  db::DBSELECTAREA(previous);
}

}  // namespace kerno
