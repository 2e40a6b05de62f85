// The viewer's search and positioning: SEEK, LOCATE and CONTINUE, the general search in
// every field, GOTO and the filter. None of them changes data.

#include "classlib/sle/kvsle.h"
#include "platform/core/error.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workarea.h"
#include "platform/gui/events.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/adatbe.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/rectrans.h"
#include "proclib/tableview/brozer.h"

namespace kerno {

using platform::Value;
namespace db = platform::db;
namespace gui = platform::gui;

namespace {

// filterez() and locatel() show this one text whenever logicalExpr() yields nothing, whether TYPE
// refused the expression or compiling it failed.
const char* const NotLogical = "Hibás kifejezés. A kifejezésnek logikai típusúnak kell lennie!";
const char* const NotNumeric = "Hibás kifejezés. A kifejezésnek numerikus típusúnak kell lennie!";

std::string quoted(const std::string& s) { return "\"" + s + "\""; }
// STR pads the number with blanks on the left to 12 places and ALLTRIM takes them off, so 1234
// comes out as "1234" inside a message.
std::string digits(double n) { return platform::ALLTRIM(platform::STR(n, 12)); }

// A typed condition compiled once; nothing when it is no logical expression.
std::optional<platform::Expr> logicalExpr(const std::string& text) {
  // TYPE must answer exactly "L"; any other answer, including those for unknown names or broken
  // syntax, ends here. Compiling can still throw, and the catch turns that into the same empty
  // result, so callers have one failure to handle.
  if (platform::typeOf(text) != "L") return std::nullopt;
  try {
    return platform::compile(text);
  } catch (const platform::RuntimeError&) {
    return std::nullopt;
  }
}

}  // namespace

// The last text is padded to 250 characters to fill the 250-place picture, which leaves room to
// type on. A text answer can therefore carry trailing blanks, and the callers trim it before use.
// An answer that is no text is what they treat as a cancelled input.
Value BROZER::ask(const std::string& prompt, const std::string& label, const std::string& last) {
  return ADATBE(Value(prompt), Value(label), Value(platform::PADR(last, 250)), Value(std::string(250, 'X')), Value(60),
                Value(), Value(), Value(true), Value(), Value(), Value(), Value(platform::ObjectPtr(shared_from_this())));
}

bool BROZER::applyFilter(const std::string& text) {
  auto* w = area();
  if (!w) return false;
  // An empty text means no filter and must be caught before logicalExpr(), which is only for real
  // conditions.
  if (text.empty()) {
    w->clearFilter();
    filterExpr = {};
    return true;
  }
  const auto expr = logicalExpr(text);
  // The check comes before any change, so a refused text leaves the area's present filter and
  // filterExpr as they were.
  if (!expr) return false;
  filterExpr = *expr;
  w->setFilter(platform::toBlock(filterExpr), text);
  return true;
}

void BROZER::seekel() {
  command([&] {
    auto* w = area();
    if (!w || ntxfile.empty()) {
      HIBAUZ("Nincs lehetőség keresésre, mert nincs nyitott index!");
      return;
    }
    const Value v = ask("Kérem a keresendő adatot", "SEEK:", seekkif);
    if (!v.isText()) return;
    // The answer is kept with its padding here, so each use below trims its own copy.
    seekkif = v.text();
    const long before = w->recNo();
    // Only the blanks on the right are removed, because leading blanks can be part of a character
    // key. " 12" is sought as " 12", while the message further down shows it as "12".
    if (w->seek(Value(platform::RTRIM(seekkif)), false)) {
      obrowse->RefreshAll();
      stabil();
    } else {
      w->goTo(before);
      HIBAUZ(quoted(platform::ALLTRIM(seekkif)) + " nem található!");
    }
  });
}

void BROZER::locatel() {
  command([&] {
    auto* w = area();
    if (!w) return;
    const Value v = ask("Kérem a keresendő adatot", "LOCATE FOR:", locatekif);
    if (!v.isText()) return;
    const std::string text = platform::ALLTRIM(v.text());
    const auto expr = logicalExpr(text);
    if (!expr) {
      HIBAUZ(NotLogical);
      return;
    }
    // The scan moves the record pointer, so the position is noted first and restored when nothing
    // matches.
    const long before = w->recNo();
    spectur("seekany.avi");
    locateExpr = *expr;
    const bool found = w->locate(platform::toBlock(locateExpr));
    closeProgress();
    // Remembered only after a search has really run; a cancelled or refused input keeps the
    // earlier text. folytat() takes an empty locatekif as the sign that there is no LOCATE to
    // continue.
    locatekif = text;
    if (!found) {
      w->goTo(before);
      MYMSGBOX(quoted(text) + " nem található!", std::nullopt, Value(platform::ObjectPtr(shared_from_this())),
               std::nullopt, 11);
    }
    stabil();
    obrowse->RefreshAll();
  });
}

void BROZER::folytat() {
  command([&] {
    auto* w = area();
    if (!w) return;
    const long before = w->recNo();
    if (locatekif.empty()) {
      HIBAUZ("Nem volt LOCATE!");
      return;
    }
    spectur("seekany.avi");
    const bool found = w->continueLocate();
    closeProgress();
    // Standing at the end of the file counts as a miss too, so the viewer goes back to the record
    // it was on and never stays behind the last one.
    if (!found || w->eof()) {
      w->goTo(before);
      MYMSGBOX("Nincs több: " + quoted(locatekif), std::nullopt, Value(platform::ObjectPtr(shared_from_this())),
               std::nullopt, 11);
    } else {
      obrowse->RefreshAll();
    }
    stabil();
  });
}

// Searches every character, memo, date and numeric field for a piece of text, from the current
// record to the end of the table. With folytatas true it asks nothing, reuses altkif and starts
// behind the current column; otherwise it asks and starts at the first field of the current
// record.
void BROZER::altker(bool folytatas) {
  command([&] {
    auto* w = area();
    if (!w) return;
    std::string text = altkif;
    if (!folytatas) {
      const Value v = ADATBE(Value("Kérem a keresendő adatot"), Value("Keressük:"), Value(platform::PADR(altkif, 250)),
                             Value("@K" + std::string(250, 'X')), Value(60), Value(), Value(), Value(true), Value(),
                             Value(), Value(), Value(platform::ObjectPtr(shared_from_this())));
      if (!v.isText()) {
        obrowse->RefreshAll();
        if (!obrowse->isVisible()) obrowse->show();
        return;
      }
      text = v.text();
    }
    text = platform::ALLTRIM(text);
    const std::string upper = platform::UPPER(text);
    const long before = w->recNo();
    spectur("seekany.avi");
    // The pointer changed here is set back on both the found and the not found path below, as is
    // the progress window.
    setPointer("", 3, 2);
    const long n = w->lastRec();
    // The step sets how often the scan lets the browse catch up: with 5000 records it is 100, so
    // stabil() runs on records whose number divides by 100.
    const long step = n < 100 ? 1 : n < 1000 ? 10 : n < 10000 ? 100 : 1000;
    bool first = true;
    long match = 0;
    int field = 0;
    const int fields = w->fieldCount();
    while (!w->eof()) {
      // Only the first record of a continued search starts in mid-row, so that the cell just found
      // is not found again. In column 3 it begins at field 4; in the last column it moves on to
      // field 1 of the next record.
      int from = folytatas && first ? obrowse->colPos() + 1 : 1;
      if (from > obrowse->colCount()) {
        from = 1;
        w->skip(1);
        if (w->eof()) break;
      }
      for (int f = from; f <= fields && match == 0; ++f) {
        first = false;
        const db::FieldSpec& desc = astruct[size_t(f - 1)];
        const Value v = w->fieldGet(f);
        std::string shown;
        // Each value is compared in its text form: a numeric field with two decimals holding 12.5
        // is searched as "12.50". For other types, such as logical, the continue goes on to the
        // next field of the loop.
        switch (desc.type) {
          case 'C':
          case 'M': shown = platform::UPPER(v.textOr()); break;
          case 'D': shown = v.isDate() ? platform::DTOC(v.date()) : std::string(); break;
          case 'N': shown = platform::LTRIM(platform::STR(v.numOr(), desc.len, desc.dec)); break;
          default: continue;
        }
        if (shown.find(upper) != std::string::npos) {
          match = w->recNo();
          field = f;
        }
      }
      if (match != 0) break;
      w->skip(1);
      if (!w->eof() && w->recNo() % step == 0) stabil();
    }
    // Kept even when nothing is found, so the next prompt offers the same text again.
    altkif = text;
    if (match != 0) {
      obrowse->RefreshAll();
      // The browse is hidden while the column cursor is moved step by step, and shown again at the
      // end of the method.
      obrowse->hide();
      gui::YIELDEVENTLOOP();
      const int c = obrowse->colPos(), k = obrowse->colCount();
      // Field numbers serve as column numbers here. A match in a field beyond the last column
      // moves the record but leaves the column alone.
      if (field != c && field <= k) {
        obrowse->deHilite();
        if (field == 1) {
          obrowse->panHome();
        } else if (field == k) {
          obrowse->panEnd();
        } else if (field < c) {
          // The shorter way is taken. From column 10 to 3, 7 steps left exceed 3, so it goes home
          // and 2 right; from 10 to 8 it goes 2 left. With 20 columns, 18 is reached from the
          // right end by 2 steps left.
          if (c - field > field) {
            obrowse->panHome();
            for (int i = 1; i < field; ++i) obrowse->right();
          } else {
            for (int i = 0; i < c - field; ++i) obrowse->left();
          }
        } else if (k - field < field - c) {
          obrowse->panEnd();
          for (int i = 0; i < k - field; ++i) obrowse->left();
        } else {
          for (int i = 0; i < field - c; ++i) obrowse->right();
        }
      }
      closeProgress();
      setPointer("", 0, 2);
    } else {
      w->goTo(before);
      closeProgress();
      setPointer("", 0, 2);
      HIBAUZ(quoted(text) + " nem található!");
    }
    obrowse->RefreshAll();
    if (!obrowse->isVisible()) obrowse->show();
    gui::YIELDEVENTLOOP();
  });
}

void BROZER::ugrik() {
  command([&] {
    auto* w = area();
    if (!w) return;
    const long count = w->lastRec();
    const Value v = ADATBE(Value("Kérem a rekordsorszámot"), Value("GOTO (1-" + digits(double(count)) + "):"),
                           Value(gotoszam), Value("@K 99999999"), Value(), Value(), Value(), Value(true), Value(),
                           Value(), Value(), Value(platform::ObjectPtr(shared_from_this())));
    // NIL is a cancelled input and ends quietly, while any other value that is no number gets the
    // error box.
    if (v.isNil()) return;
    if (!v.isNumber()) {
      HIBAUZ(NotNumeric);
      return;
    }
    if (!KOZOTT(Value(1), v, Value(double(count)))) {
      HIBAUZ("A megadott számnak 1 és " + digits(double(count)) + " közé kell esnie!");
      return;
    }
    w->goTo(long(v.num()));
    // Stored only after both tests have passed, so a refused number is not offered next time.
    gotoszam = v.num();
    stabil();
    obrowse->RefreshAll();
  });
}

void BROZER::filterez() {
  command([&] {
    auto* w = area();
    if (!w) return;
    const Value v = ask("Kérem a szűrő adatot (Üres: filter törlése)", "SET FILTER TO:",
                        platform::pub<std::string>("filterkif"));
    if (v.isText()) {
      const std::string text = platform::ALLTRIM(v.text());
      if (text.empty()) {
        applyFilter("");
        // The record shown so far may not meet the new filter, so the viewer starts again from the
        // first record that does.
        w->goTop();
        obrowse->RefreshAll();
        platform::setPub("filterkif", Value(std::string()));
      } else if (applyFilter(text)) {
        platform::setPub("filterkif", Value(text));
        w->goTop();
        obrowse->GoTop();
      } else {
        HIBAUZ(NotLogical);
      }
    }
    stabil();
    // The indicator is read back from the public variable, not from the typed text, so after a
    // cancelled or refused input it still tells of the filter in force.
    filterki->SetData(Value(platform::pub<std::string>("filterkif").empty() ? std::string() : "FILTER!"));
    obrowse->RefreshAll();
  });
}

}  // namespace kerno
