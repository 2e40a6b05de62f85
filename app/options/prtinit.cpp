/*
 * Shows and edits the control codes of one printer, kept as a section of the printer settings file
 * under the printer's name. The base class only lays out the twenty fields with their labels and
 * buttons; PRTINIT fills them through beol while it is constructed and stores them through kiir.
 * Both directions walk keyFields and kPrinterIniKeys by the same index, so the two orders must
 * agree. Either button ends in vege, but only the save button passes through kiir first.
 */
#include "app/options/prtinit.h"

#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "classlib/dialog/layoutcontrols.h"
#include "classlib/sysutil/inifile.h"
#include "platform/gui/presparam.h"
#include "platform/text/strings.h"

namespace dorvanw::options {

namespace gui = platform::gui;
using platform::Value;
using namespace layout;

namespace {

constexpr int kPaleGrey = 15;

// The length limits what can be typed, not the visible width. PRTINIT replaces it with sok in
// every field, so the lengths passed in the layout hold only for the bare _PRTINIT form.
std::shared_ptr<vexa2::kvSLE> codeField(gui::Point pos, double width, int length) {
  auto f = entry(pos, {width, 20});
  f->bufferLength = length;
  return f;
}

// The form's settings file, read from disk as it is now (created empty when missing).
vexa2::kvInifile openPrinterIni() {
  // Each load and each save opens the file anew instead of sharing one object. A save therefore
  // works on the present content of the file, including sections changed since the form was
  // opened.
  vexa2::kvInifile ini;
  ini.Init(kPrinterIniName);
  return ini;
}

}  // namespace

_PRTINIT::_PRTINIT(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{247, 123}),
                      size.value_or(gui::Size{444, 369}),
                      withFormFont([&] {
                        gui::setPresParam(presParam, gui::pp::Bg, Value(kPaleGrey));
                        return presParam;
                      }()),
                      visible) {
  taskList = true;
  setTitle("prtinit");
  // Two columns, mostly with the code that switches a feature on at the left and the one that
  // switches it off at the right. Fields in both columns end at the same edge: 308 + 120 = 428 on
  // the right, and the wide ones at 92 + 336 = 428. The conversion fields keep to it as well, with
  // 148 + 280.
  const double left = 4, leftField = 92, right = 224, rightField = 308;
  auto l = [](double x, double y, double w, const char* text) { return label({x, y}, {w, 20}, text); };
  Static1 = l(left, 316, 84, "Inicializálás:");
  Static2 = l(left, 288, 84, "Italic be:");
  Static3 = l(right, 288, 80, "Italic ki:");
  Static4 = l(left, 264, 84, "Aláhúzás be:");
  Static5 = l(left, 240, 84, "Emph be:");
  Static6 = l(left, 216, 84, "Kövér be:");
  Static7 = l(right, 264, 80, "Aláhúzás ki:");
  Static8 = l(right, 240, 80, "Emph ki:");
  Static9 = l(right, 216, 80, "Kövér ki:");
  Static10 = l(left, 192, 84, "Sűritett be:");
  Static11 = l(right, 192, 80, "Sűritett ki:");
  Static12 = l(left, 168, 84, "Dupla széles be:");
  Static13 = l(right, 168, 80, "Dupla széles ki:");
  Static14 = l(left, 144, 84, "Dupla magas be:");
  Static15 = l(left, 120, 84, "6 sor/inc:");
  Static16 = l(right, 144, 80, "Dupla magas ki:");
  Static17 = l(right, 120, 80, "8 sor/inc:");
  Static18 = l(left, 96, 84, "Vége:");
  Static19 = l(0, 68, 100, "Karakter konverzió");
  Static20 = l(108, 68, 36, "Mit:");
  Static21 = l(108, 44, 36, "Mire:");
  g_init = codeField({leftField, 316}, 336, 80);
  g_italbe = codeField({leftField, 288}, 120, 80);
  g_italki = codeField({rightField, 288}, 120, 80);
  g_undebe = codeField({leftField, 264}, 120, 80);
  g_undeki = codeField({rightField, 264}, 120, 80);
  g_emphbe = codeField({leftField, 240}, 120, 80);
  g_emphki = codeField({rightField, 240}, 120, 80);
  g_boldbe = codeField({leftField, 216}, 120, 80);
  g_boldki = codeField({rightField, 216}, 120, 80);
  g_condbe = codeField({leftField, 192}, 120, 80);
  g_condki = codeField({rightField, 192}, 120, 80);
  g_dwidbe = codeField({leftField, 168}, 120, 80);
  g_dwidki = codeField({rightField, 168}, 120, 80);
  g_dheibe = codeField({leftField, 144}, 120, 80);
  g_dheiki = codeField({rightField, 144}, 120, 80);
  g_6lpi = codeField({leftField, 120}, 120, 80);
  g_8lpi = codeField({rightField, 120}, 120, 80);
  g_close = codeField({leftField, 96}, 336, 80);
  g_convbe = codeField({148, 68}, 280, 120);
  g_convki = codeField({148, 44}, 280, 120);
  gomb_igen = button({40, 8}, {76, 24}, "&Rendben");
  gomb_nem = button({280, 8}, {76, 24}, "&Mégsem");
}

// The position in this array selects the key in kPrinterIniKeys, so it is not the order on the
// form: g_close stands last here, although it is placed above the two conversion fields. Swapping
// two entries would load and save their codes under each other's keys. A new field needs an entry
// here, its key at the same index and a larger array size.
std::array<std::shared_ptr<vexa2::kvSLE>, 20> _PRTINIT::keyFields() const {
  return {g_init,   g_italbe, g_italki, g_undebe, g_undeki, g_emphbe, g_emphki, g_boldbe, g_boldki, g_condbe,
          g_condki, g_dwidbe, g_dwidki, g_dheibe, g_dheiki, g_6lpi,   g_8lpi,   g_convbe, g_convki, g_close};
}

gui::Window& _PRTINIT::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  drawingArea()->setColorBG(kPaleGrey);
  // This list only decides what is created on the form. A control missing from it would not
  // appear, even if keyFields contains it.
  vexa2::createOnDrawingArea(
      *this, {Static1,  Static2,  Static3,  Static4,  Static5,  Static6,  Static7,  Static8,  Static9,  Static10,
              Static11, Static12, Static13, Static14, Static15, Static16, Static17, Static18, Static19, Static20,
              Static21, g_init,   g_italbe, g_italki, g_undebe, g_undeki, g_emphbe, g_emphki, g_boldbe, g_boldki,
              g_condbe, g_condki, g_dwidbe, g_dwidki, g_dheibe, g_dheiki, g_6lpi,   g_8lpi,   g_close,  g_convbe,
              g_convki, gomb_igen, gomb_nem});
  return *this;
}

const platform::ClassInfo& _PRTINIT::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_PRTINIT", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

PRTINIT::PRTINIT(std::string printer, gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : _PRTINIT(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible),
      valprt_(std::move(printer)) {
  // Uses the member, because the parameter has already been moved from.
  setTitle(valprt_ + " vezérlő karakterei");
  // The buffers are widened before beol runs, as beol fills each field with text padded to sok
  // characters.
  for (const auto& f : keyFields()) f->bufferLength = sok;
  beol();
  gomb_igen->Activate(action([this] { kiir(); }));
  gomb_nem->Activate(action([this] { vege(); }));
}

// Puts the stored codes into the fields, trimmed and then padded with blanks to sok. Trimming
// applies to the conversion lists too, so blanks at their ends do not come back into the form.
PRTINIT& PRTINIT::beol() {
  vexa2::kvInifile ini = openPrinterIni();
  const auto fields = keyFields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string value = platform::ALLTRIM(ini.GetEntry(valprt_, kPrinterIniKeys[i]).textOr());
    fields[i]->SetData(Value(platform::PADR(value, sok)), Value(false));
  }
  return *this;
}

// Takes all twenty fields from the form, changed or not, and writes the file once at the end, so
// nothing reaches the disk halfway through the loop.
PRTINIT& PRTINIT::kiir() {
  vexa2::kvInifile ini = openPrinterIni();
  const auto fields = keyFields();
  // A new section gets its twenty lines at once, in the order of the keys.
  const bool newSection = !ini.GetEntry(valprt_).isArray();
  Value lines = Value::array();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::string text = fields[i]->GetData().textOr();
    // The engine drops every blank of the conversion lists itself, so they are kept as typed.
    if (fields[i] != g_convbe && fields[i] != g_convki) text = platform::ALLTRIM(text);
    // For a new section the lines are only collected here as key=text and handed over together
    // after the loop. For an existing one each key is set by itself, which leaves other entries of
    // the section alone.
    if (newSection) lines.items().push_back(Value(std::string(kPrinterIniKeys[i]) + "=" + text));
    else ini.SetEntry(valprt_, Value(kPrinterIniKeys[i]), Value(text));
  }
  if (newSection) ini.SetEntry(valprt_, lines);
  ini.Write();
  return vege();
}

// Reached directly from the cancel button, so whatever was typed is dropped without touching the
// file. After a save the file has already been written by the time the window goes.
PRTINIT& PRTINIT::vege() {
  EndDialog();
  destroy();
  return *this;
}

const platform::ClassInfo& PRTINIT::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("PRTINIT", {&_PRTINIT::staticClassInfo()}).done();
  return info;
}

}  // namespace dorvanw::options
