#include "proclib/browse/abr.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "classlib/controls/ctrlhelpers.h"
#include "platform/core/memvar.h"
#include "platform/core/operators.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"

namespace kerno {

namespace gui = platform::gui;
using platform::Args;
using platform::Value;

namespace {

constexpr const char* kUp = "»";
constexpr const char* kDown = "«";
constexpr long kHeadingBackground = -34;

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

long focusColour() { return long(platform::memvarGet("xfocus_col").value_or(Value()).numOr(0)); }

// How a row's element is compared with a typed key.
enum class TextForm { Date, Number, Text, Other };

TextForm formOf(const Value& v) {
  if (v.isDate()) return TextForm::Date;
  if (v.isNumber()) return TextForm::Number;
  if (v.isText()) return TextForm::Text;
  return TextForm::Other;
}

std::string textOf(const Value& v, TextForm form) {
  switch (form) {
    case TextForm::Date: return v.isDate() ? platform::DTOS(v.date()) : std::string();
    case TextForm::Number: return v.isNumber() ? platform::ALLTRIM(platform::STR(v)) : std::string();
    case TextForm::Text: return v.isText() ? v.text() : std::string();
    case TextForm::Other: return std::string();
  }
  return {};
}

Value elementOf(const Value& row, int k) {
  if (!row.isArray() || k < 1 || std::size_t(k) > row.items().size()) return {};
  return row.items()[std::size_t(k - 1)];
}

// Whether a row holds the same values as `keep`, element by element over keep's length.
bool sameRow(const Value& row, const Value& keep) {
  if (!row.isArray() || !keep.isArray()) return false;
  if (&row.items() == &keep.items()) return true;
  const auto& k = keep.items();
  if (row.items().size() < k.size()) return false;
  for (std::size_t i = 0; i < k.size(); ++i)
    if (platform::orderCompare(row.items()[i], k[i]) != 0 || row.items()[i].kind() != k[i].kind()) return false;
  return true;
}

}  // namespace

ABR::ABR(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam, bool visible)
    : FramedBrowse(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible, 14) {
  bsorrendblock = Value::block([](const Args&) { return Value(); });
  skipBlock = Value::block([this](const Args& a) { return Value(Skipper(int(a[0].numOr(0)))); });
  goTopBlock = Value::block([this](const Args&) {
    nrec = 1;
    return Value();
  });
  goBottomBlock = Value::block([this](const Args&) {
    nrec = rowCountNow();
    return Value();
  });
  // A row outside the array is no row: an empty array shows an empty grid.
  phyPosBlock = Value::block([this](const Args&) { return Value(nrec >= 1 && nrec <= rowCountNow() ? nrec : 0); });
  firstPosBlock = Value::block([](const Args&) { return Value(0); });
  lastPosBlock = Value::block([](const Args&) { return Value(100); });
  posBlock = Value::block([this](const Args&) { return Value(posblock()); });
  goPosBlock = Value::block([this](const Args& a) { return Value(goposblock(int(a[0].numOr(0)))); });
}

int ABR::rowCountNow() const { return adata.isArray() ? int(adata.items().size()) : 0; }

Value ABR::connectarray(const Value& rows) {
  if (rows.isArray()) {
    lastrec = int(rows.items().size());
    adata = rows;
    for (int i = 1; i <= colCount() && std::size_t(i) <= oszloptmb.size(); ++i)
      fitRows(*GetColumn(i), oszloptmb[std::size_t(i - 1)]);
  }
  return adata;
}

void ABR::fitRows(gui::VygColumn& column, int element) const {
  if (!adata.isArray()) return;
  for (const Value& row : adata.items()) fitValue(column, elementOf(row, element));
}

gui::ColumnPtr ABR::addcolumna(const Value& description) {
  if (!description.isArray()) return nullptr;
  const auto& d = description.items();
  auto at = [&d](std::size_t i) { return i < d.size() ? d[i] : Value(); };
  const int element = int(at(0).numOr(1));
  double width = at(3).numOr(0);
  if (at(5).isNumber() && at(5).num() != 0) width = at(5).num();
  Value link = Value::block([this, element](const Args&) {
    if (nrec < 1 || nrec > rowCountNow()) return Value();
    return elementOf(adata.items()[std::size_t(nrec - 1)], element);
  });
  auto column = addColumn(link, width > 0 ? columnPixels(width) : 0, at(1).textOr(), std::string(),
                          int(at(6).numOr(0)));
  if (platform::UPPER(at(2).textOr()) == "N") column->align = 2;
  fitRows(*column, element);
  oszloptmb.push_back(element);
  return column;
}

int ABR::Skipper(int n) {
  int skipped = n;
  if (nrec + n < 1) skipped = 1 - nrec;
  else if (nrec + n > lastrec) skipped = lastrec - nrec;
  nrec += skipped;
  return skipped;
}

int ABR::posblock() const {
  if (lastrec <= 0) return 0;
  return int(std::lround(double(nrec) / lastrec * 100));
}

int ABR::goposblock(int n) {
  const int p = int(std::lround(double(lastrec) * n / 100));
  nrec = std::max(p, 1);
  return p;
}

void ABR::beforeFirstShow() {
  if (lenableorder) {
    if (ordertmb.empty())
      for (int i = 1; i <= colCount(); ++i) ordertmb.push_back(i);
    sorrend(nindsor, true);
  } else if (ndik == 0) {
    ndik = 1;
  }
}

void ABR::refreshall(const Value& row) {
  if (Status() != 1) return;
  const int m = row.isNumber() ? int(row.num()) : 0;
  if (m > 0 && m <= rowCountNow() && ndik >= 1 && ndik <= colCount()) {
    const Value keep = adata.items()[std::size_t(m - 1)];
    nrec = sortRows(ndik, contains(GetColumn(ndik)->heading(), kUp), keep);
  }
  RefreshAll();
}

void ABR::refreshcurrent() {
  if (Status() == 1) RefreshCurrent();
}

bool ABR::hide() {
  vexa2::paintFrame(*this, 3);
  return FramedBrowse::hide();
}

int ABR::sortRows(int column, bool ascending, const Value& keep) {
  if (!adata.isArray()) return 1;
  const int k = column >= 1 && column <= int(oszloptmb.size()) ? oszloptmb[std::size_t(column - 1)] : column;
  auto& rows = adata.items();
  std::stable_sort(rows.begin(), rows.end(), [k, ascending](const Value& a, const Value& b) {
    const int c = platform::orderCompare(elementOf(a, k), elementOf(b, k));
    return ascending ? c < 0 : c > 0;
  });
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (sameRow(rows[i], keep)) return int(i) + 1;
  return 1;
}

void ABR::sorrend(int n, bool first) {
  focusFromForm();
  if (std::find(ordertmb.begin(), ordertmb.end(), n) == ordertmb.end()) return;
  auto column = GetColumn(n);
  if (!column) return;
  const Value keep = nrec >= 1 && nrec <= rowCountNow() ? adata.items()[std::size_t(nrec - 1)] : Value();
  std::optional<bool> changed;  // the callback's flag, when it is due
  bool ascending = true;
  if (n == ndik) {
    std::string h = column->heading();
    if (contains(h, kUp)) {
      ascending = false;
      h = platform::STRTRAN(h, kUp, kDown);
    } else {
      h = platform::STRTRAN(h, kDown, kUp);
    }
    column->setHeading(h);
    changed = false;
  } else {
    for (int i = 1; i <= colCount(); ++i) {
      if (std::find(ordertmb.begin(), ordertmb.end(), i) == ordertmb.end()) continue;
      auto c = GetColumn(i);
      const std::string h = c->heading();
      if (!contains(h, kUp) && !contains(h, kDown)) c->setHeading((lnovcsok ? kUp : kDown) + h);
    }
    ascending = contains(column->heading(), kUp);
    if (ndik != 0) {
      if (auto old = GetColumn(ndik)) old->setColorBg(kHeadingBackground);
      changed = true;
    }
    ndik = n;
  }
  lnov = ascending;
  const int found = sortRows(n, ascending, keep);
  column->setColorBg(focusColour());
  nrec = first ? 1 : found;
  RefreshAll();
  if (changed && bsorrendblock.isBlock()) bsorrendblock.eval(Args{Value(shared_from_this()), Value(*changed)});
  kerurit();
}

int ABR::firstMatch(const std::string& key) const {
  const int count = rowCountNow();
  if (count == 0 || ndik < 1 || ndik > int(oszloptmb.size())) return 0;
  const int k = oszloptmb[std::size_t(ndik - 1)];
  const TextForm form = formOf(elementOf(adata.items()[0], k));
  for (int i = 1; i <= count; ++i) {
    const Value v = elementOf(adata.items()[std::size_t(i - 1)], k);
    if (key.empty() || (formOf(v) == form && textOf(v, form).compare(0, key.size(), key) == 0)) return i;
  }
  return 0;
}

void ABR::showSearch(const std::string& key) {
  kereso = key;
  setSearchText(key);
}

void ABR::defaultsearch(int c) {
  if (c >= 32 && c <= 255) {
    const std::string candidate = kereso + platform::CHR(c);
    if (const int row = firstMatch(candidate)) {
      kereso = candidate;
      nrec = row;
      RefreshAll();
    } else {
      searchMissTone();
    }
  } else if (c == 8) {
    if (platform::LEN(kereso) == 1) {
      kereso.clear();
      nrec = 1;
      RefreshAll();
    } else if (!kereso.empty()) {
      kereso = platform::LEFT(kereso, long(platform::LEN(kereso)) - 1);
    }
    if (const int row = firstMatch(kereso)) {
      nrec = row;
      RefreshAll();
    } else {
      searchMissTone();
      kereso.clear();
    }
  } else {
    kereso.clear();
  }
  showSearch(kereso);
}

void ABR::kerurit() {
  if (keres) showSearch(std::string());
}

void ABR::keyboard(int k) {
  if (lenablesearch) {
    if ((k >= 32 && k <= 255) || k == 8) defaultsearch(k);
    else kerurit();
  }
  VygBrowse::keyboard(k);
}

void ABR::headerPressed(const Value&, const Value& mp2) {
  if (!lenableorder) return;
  const int n = clickedColumn(mp2);
  if (n >= 1 && n <= colCount()) sorrend(n);
}

bool ABR::enableorder(std::optional<bool> on) { return on ? std::exchange(lenableorder, *on) : lenableorder; }

bool ABR::enablesearch(std::optional<bool> on) {
  const bool before = lenablesearch;
  if (on && Status() != 1) lenablesearch = *on;
  return before;
}

Value ABR::sorrendblock(const Value& block) { return vexa2::assignBlockSlot(bsorrendblock, block, false); }

int ABR::indsor(std::optional<int> column) { return column ? std::exchange(nindsor, *column) : nindsor; }
bool ABR::novcsok(std::optional<bool> ascending) { return ascending ? std::exchange(lnovcsok, *ascending) : lnovcsok; }

const platform::ClassInfo& ABR::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("abr", {&FramedBrowse::staticClassInfo()})
                                               .factory([] { return std::make_shared<ABR>(); })
                                               .done();
  return info;
}

}  // namespace kerno
