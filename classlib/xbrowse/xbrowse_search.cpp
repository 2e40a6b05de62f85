// kvXBrowse: the incremental search. The text typed so far stands in the search strip; the
// key handling builds the search text from the prefix and the strip and hands it to the
// search block, by default DefaultSearch, a seek in the controlling order of the source.

#include "classlib/xbrowse/kvxsearchwin.h"
#include "classlib/xbrowse/xbrowse.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workspace.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"

namespace vexa2::xgrid {

using platform::Args;
using platform::Value;
namespace db = platform::db;

Value kvXBrowse::SearchBlock(const Args& a) {
  Value before = bSearchblock;
  if (a.count() > 0 && a[0].isBlock()) bSearchblock = a[0];
  return before;
}

Value kvXBrowse::PreSearch(const Args& a) {
  Value before = uPreSearch;
  if (a.count() > 0 && !a[0].isNil()) uPreSearch = a[0];
  return before;
}

Value kvXBrowse::SearchPicture(const Args& a) {
  Value before(cSearchPicture);
  if (a.count() == 0) return before;
  std::string picture = a[0].textOr();
  if (!picture.empty()) picture = picture[0] == '@' ? "@R" + picture.substr(1) : "@R " + picture;
  cSearchPicture = picture;
  if (oSearchWin && oSearchWin->Status() == 1) oSearchWin->Picture(cSearchPicture);
  return before;
}

std::string kvXBrowse::SeekExp() {
  const std::string prefix = uPreSearch.isBlock() ? uPreSearch.eval(Args{self()}).textOr() : uPreSearch.textOr();
  return oSearchWin ? prefix + oSearchWin->text() : std::string();
}

kvXBrowse& kvXBrowse::ResetSearch() {
  if (oSearchWin) oSearchWin->SetData("");
  return *this;
}

bool kvXBrowse::DefaultSearch(const Value& textArg) {
  bool found = true;
  const bool soft = platform::settings().softseek();
  if (DataML(dml::OrdNumber).numOr() == 0) return found;
  const std::string keyExp = DataML(dml::IndexKey).textOr();
  const long start = long(DataML(dml::Recno).numOr());
  std::string text = textArg.textOr();
  // A text is no value of a numeric or date key: it finds nothing there.
  if (const int area = dbSelect(); area > 0) {
    db::AreaSelect sel(area);
    const Value current = db::ORDKEYVAL();
    if (!current.isNil() && !current.isText()) return false;
  }
  if (platform::UPPER(platform::LEFT(keyExp, 5)) == "UPPER") text = platform::UPPER(text);
  if (!cSearchPicture.empty()) text = platform::TRANSFORM(Value(text), cSearchPicture);
  found = DataML(dml::Seek, Value(text), Value(soft)).logicalOr(false);
  if (EOF_()) {
    DataML(dml::GoTo, Value(start));
  } else if (long(DataML(dml::Recno).numOr()) != start) {
    showFound();
    StableIntern();
  }
  return found;
}

kvXBrowse& kvXBrowse::showFound() {
  const Value found = DataML(dml::Recno);
  RefreshAll();
  if (DataML(dml::Recno).numOr() != found.numOr()) GoTo(found);
  return *this;
}

}  // namespace vexa2::xgrid
