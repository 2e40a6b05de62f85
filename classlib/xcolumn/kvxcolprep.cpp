// kvXColumn::PrepColumn: turns a column that was only described into one the grid can show
// and edit: its data source and structure row, the source type and the type shown, the
// default picture, reference string and empty value, the alignment, the display type of
// logical values, the edit permission, the data link and the cell width.

#include "classlib/appsvc/objhelpers.h"
#include "classlib/dbserver/baseserver.h"
#include "classlib/sysutil/convert.h"
#include "classlib/xbrowse/kvxgrid.h"
#include "classlib/xcolumn/areaselect.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "platform/core/eval.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"

namespace vexa2::xgrid {

using platform::Args;
using platform::Value;
namespace db = platform::db;

namespace {

// None and texts of nothing but spaces count as blank. A number or a block does not, so PrepColumn
// leaves such a value in cHead or cFoot as it is.
bool isBlankText(const Value& v) { return v.isNil() || (v.isText() && platform::ALLTRIM(v.text()).empty()); }

std::shared_ptr<kvBaseServer> serverOf(const Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<kvBaseServer>(v.object()) : nullptr;
}

// A missing row or element reads as one shared none, so callers can nest lookups without checking
// sizes. For field number 0 the index 0 - 1 wraps to a huge std::size_t and still gives none. The
// result refers into `rows`, which must outlive it.
const Value& rowAt(const Value& rows, std::size_t i) {
  static const Value none;
  return rows.isArray() && rows.items().size() > i ? rows.items()[i] : none;
}

// "@K " and the digits of a numeric field.
std::string numericPicture(const std::string& type, double length, double decimals, bool odbc) {
  const auto len = std::size_t(std::max(0.0, length));
  std::string digits;
  if (decimals > 0) {
    digits.assign(len, '9');
    // For length 10 and decimals 2, dot is 8, so digits[7] becomes the point and the picture is
    // "@K 9999999.99". When length equals decimals, dot is 0 and no point is set.
    const auto dot = std::size_t(length - decimals);
    if (dot >= 1 && dot <= len) digits[dot - 1] = '.';
  } else if (odbc && type == "I") {
    digits = "99,999,999";
  } else if (odbc && type == "S") {
    digits = "99,999";
  } else if (odbc && type == "A") {
    digits = "999999999";
  } else if (odbc && type == "Y") {
    digits = "99,999,999." + std::string(std::size_t(platform::settings().decimals()), '9');
  } else if (odbc && type == "F") {
    digits = "99999999.999999";
  } else {
    digits.assign(len, '9');
  }
  return "@K " + digits;
}

bool centuryOn() { return platform::settings().get(platform::set::Century).logicalOr(true); }

}  // namespace

// The order matters: fonts are filled before anything is measured, and the source is bound before
// its structure is searched. Block columns, picture columns and unknown fields leave early; the
// rest get their type, defaults and width first and their data link last.
kvXColumn& kvXColumn::PrepColumn(const Value& browseArg, const Value& headY, const Value& footY) {
  if (browseArg.isObject()) oBrowse = browseArg.object();
  const platform::ObjectPtr grid = browse();
  if (!grid || nStatus == 1) return *this;
  kvXGrid* g = asGrid(grid);

  // A grid with a heading (footing) gives every column one, of the grid's height.
  if (headY.numOr() > 0) {
    // An empty text replaces none because Create makes a heading cell only where cHead is a text.
    if (isBlankText(cHead)) cHead = Value("");
    aHeadSize.h = headY.num();
  }
  if (footY.numOr() > 0) {
    if (isBlankText(cFoot)) cFoot = Value("");
    aFootSize.h = footY.num();
  }
  defaultFonts(grid);
  // A permission set through EnableEdit wins over the grid's, though branches further down can
  // still switch editing off.
  if (!lEdit.isLogical()) lEdit = Value(g ? g->EnableEdit() : false);
  if (nMode == 1) bindSource(grid);

  // A text in first place marks aStruct as the row of one field, such as {"NAME", "C", 20, 0}; a
  // list of rows has an array there. findStructureRow leaves a single row behind, which a later
  // call recognises here.
  bool fullRow = aStruct.isArray() && aStruct.items().size() >= 4 && aStruct.items()[0].isText();
  // An expression text as field: compiled into the data link, never editable.
  if (nDispType == 0 && uField.isText() && uField.text().find('(') != std::string::npos) {
    bDataLink = platform::toBlock(platform::compile(uField.text()));
    // With fullRow cleared, a mode 1 column goes to prepareCodeBlock, which takes the type from
    // the value the expression yields and not from a structure row.
    fullRow = false;
    lEdit = Value(false);
  }
  if (bDataLink.isBlock() && nMode == 1 && !fullRow && nDispType == 0) {
    prepareCodeBlock(grid);
    return *this;
  }
  // Picture columns show the same picture in every row.
  if (nDispType != 0 && nDispType != 1) {
    lEdit = Value(false);
    if (!bDataLink.isBlock()) {
      const Value field = uField;
      // The block holds its own copy of the field value and ignores its arguments, so a write
      // through it changes nothing.
      bDataLink = Value::block([field](const Args&) { return field; });
    }
    cVygType = Value("U");
    cType = "U";
    if (nTxtAlign.isNil()) nTxtAlign = Value(0);
    CalcWidth(aCellSize);
    return *this;
  }

  const auto server = serverOf(uConnect);
  const bool odbc = server && (server->dbType() == 3 || server->dbType() == 4);
  double length = 0, decimals = 0;
  int fieldPos = 0;
  if (nMode == 1) {
    if (!findStructureRow(fullRow, length, decimals)) return *this;
    fieldPos = int(uField.numOr());
  } else {
    cType = rowAt(aStruct, 1).textOr();
    length = rowAt(aStruct, 2).numOr();
    decimals = rowAt(aStruct, 3).numOr();
  }
  cVygType = Value(ODBC2X(cType, length));
  fillByType(odbc, length, decimals, grid);
  if (nTxtAlign.isNil()) nTxtAlign = Value(cVygType.textOr() == "N" ? 2 : 0);
  // This has to follow fillByType, which may have installed a placeholder link that must stay.
  if (!bDataLink.isBlock()) makeDataLink(grid, fieldPos);
  if (odbc && cType == "A") lEdit = Value(false);
  return *this;
}

// The column's own source comes first, then the grid's, then the work area selected at this
// moment. That area's number is stored, so selecting another area later does not move the column.
void kvXColumn::bindSource(const platform::ObjectPtr& grid) {
  if (uConnect.isNil())
    if (kvXGrid* g = asGrid(grid)) Connect(g->Connect());
  if (uConnect.isNil()) {
    nDbf = Value(db::SELECT());
    uConnect = nDbf;
  } else if (auto server = serverOf(uConnect)) {
    nDbf = Value(server->dbSelect());
  } else {
    nDbf = uConnect;
  }
}

// One evaluation of the block supplies what a structure row would: the type letter, the length of
// a blank default and, without CharCount, the character count for the width. A block whose texts
// vary in length is therefore sized by the value it yields now.
void kvXColumn::prepareCodeBlock(const platform::ObjectPtr& grid) {
  Value probe;
  {
    // Read with the column's work area selected, the caller's selection restored after.
    AreaSelect area(nDbf.isNumber() && nDbf.num() <= 0 ? Value() : nDbf);
    // None as the first argument asks for a read, the convention makeDataLink follows too; a value
    // there would mean a write.
    probe = bDataLink.eval(Args{Value(), objectValue(grid)});
  }
  cType = std::string(1, probe.type());
  const bool noDefault = uDefValue.isNil();
  if (cType == "C") {
    if (isBlankText(Value(cRefString))) cRefString = "A";
    if (noDefault) uDefValue = Value(std::string(platform::LEN(probe.textOr()), ' '));
  } else if (cType == "N" || cType == "D") {
    if (isBlankText(Value(cRefString))) cRefString = "0";
    if (noDefault) uDefValue = cType == "N" ? Value(0) : Value(platform::Date());
  } else if (cType == "L") {
    if (isBlankText(Value(cRefString))) cRefString = "T";
    if (isBlankText(Value(cPicture))) cPicture = "L";
    if (noDefault) uDefValue = Value(false);
    if (!nCharCnt.isNumber()) nCharCnt = Value(3);
    if (kvXGrid* g = asGrid(grid); g && g->LogicalAsCheckbox()) nDispType = 1;
  }
  // Formatting waits until the type and the default have been taken from the raw value, since the
  // probe is a text from here on. The width is then counted on what the cell shows.
  if (!isBlankText(Value(cPicture))) probe = Value(platform::TRANSFORM(probe, cPicture));
  cVygType = Value(cType);
  CalcWidth(nCharCnt.isNumber() ? nCharCnt : Value(double(platform::LEN(ASSTRING(probe)))));
  if (nTxtAlign.isNil()) nTxtAlign = Value(cType == "N" ? 2 : 0);
}

// Returns false when the field is not in the source. Otherwise cType, length and decimals are
// filled, and aStruct, loaded first if it was no array, ends up as this field's row alone.
bool kvXColumn::findStructureRow(bool fullRow, double& length, double& decimals) {
  const auto server = serverOf(uConnect);
  if (!aStruct.isArray()) {
    if (server) {
      aStruct = server->DbStruct();
    } else {
      AreaSelect area(nDbf);
      if (area.ok()) aStruct = db::DBSTRUCT();
    }
  }
  // The name of field n, and the position of a name (0 when none), in the source.
  auto nameAt = [&](int n) -> std::string {
    if (server) return rowAt(rowAt(server->DbStruct(), std::size_t(n - 1)), 0).textOr();
    AreaSelect area(nDbf);
    return area.ok() && n > 0 ? db::FIELDNAME(n) : std::string();
  };
  auto positionOf = [&](const std::string& name) -> int {
    if (server) {
      const Value rows = server->DbStruct();
      for (std::size_t i = 0; rows.isArray() && i < rows.items().size(); ++i)
        if (platform::UPPER(rowAt(rows.items()[i], 0).textOr()) == name) return int(i + 1);
      return 0;
    }
    AreaSelect area(nDbf);
    return area.ok() ? db::FIELDPOS(name) : 0;
  };
  int fieldPos = 0;
  if (!fullRow) {
    if (uField.isNumber()) {
      cField = nameAt(int(uField.num()));
      // A number without a field of that position gives an empty name, and position 0 then leads
      // to the failing return below.
      fieldPos = cField.empty() ? 0 : int(uField.num());
    } else if (uField.isText()) {
      cField = platform::UPPER(platform::ALLTRIM(uField.text()));
      fieldPos = positionOf(cField);
      // The position replaces the name for good, 0 when the name was not found, because the data
      // link addresses fields by position.
      uField = Value(fieldPos);
    }
  }
  Value row;
  if (fullRow) {
    row = aStruct;
  } else if (fieldPos > 0 && rowAt(aStruct, std::size_t(fieldPos - 1)).isArray()) {
    // `row` is a copy, which is needed because rowAt returns a reference into aStruct and the next
    // line overwrites aStruct.
    row = rowAt(aStruct, std::size_t(fieldPos - 1));
    aStruct = row;
  } else {
    // No such field: the column stays without a shown type, data link and width.
    return false;
  }
  cType = rowAt(row, 1).textOr();
  length = rowAt(row, 2).numOr();
  decimals = rowAt(row, 3).numOr();
  return true;
}

Value kvXColumn::placeholderLink(const char* text) {
  const std::string shown = text;
  return Value::block([shown](const Args&) { return Value(shown); });
}

// The three flags are taken before any assignment, so a picture, reference string or default given
// earlier survives. Two things are set regardless: the alignment of numbers, and the data link of
// kinds that show a placeholder.
void kvXColumn::fillByType(bool odbc, double length, double decimals, const platform::ObjectPtr& grid) {
  const std::string vyg = cVygType.textOr();
  const bool noPicture = isBlankText(Value(cPicture));
  const bool noRef = isBlankText(Value(cRefString));
  const bool noDefault = uDefValue.isNil();
  double width = length;
  auto is = [&](std::initializer_list<const char*> letters) {
    for (const char* l : letters)
      if (cType == l) return true;
    return false;
  };
  if (vyg == "N" || is({"F", "I", "A", "S", "Y"})) {
    cVygType = Value("N");
    if (noPicture) cPicture = numericPicture(cType, length, decimals, odbc);
    if (noRef) cRefString = "0";
    if (noDefault) uDefValue = emptyValueOf("N", length, decimals);
    nTxtAlign = Value(2);
  } else if (vyg == "D" || cType == "O") {
    if (noPicture) cPicture = "@D";
    if (noRef) cRefString = "0";
    if (noDefault) uDefValue = Value(platform::Date());
    // A date of length 8 gets 10 characters when the century is shown.
    if (centuryOn()) width += 2;
  } else if (vyg == "L") {
    if (noPicture) cPicture = "L";
    if (noRef) cRefString = "T";
    if (noDefault) uDefValue = Value(false);
    if (!nCharCnt.isNumber()) nCharCnt = Value(3);
    width = 3;
    if (kvXGrid* g = asGrid(grid); g && g->LogicalAsCheckbox()) nDispType = 1;
  } else if (vyg == "C" || is({"T", "Z", "R"})) {
    if (odbc && cType == "Z") width = 8;
    // With a date format of 10 characters the width is 10 + 9 = 19.
    if (odbc && cType == "T") width = double(platform::LEN(platform::dateFormat())) + 9;
    cVygType = Value("C");
    if (noPicture) cPicture = "@K " + std::string(std::size_t(std::max(0.0, width)), 'X');
    if (noRef) cRefString = "A";
    if (noDefault)
      uDefValue = Value(std::string(std::size_t(std::max(0.0, nCharCnt.isNumber() ? nCharCnt.num() : width)), ' '));
  } else if (cType == "M") {
    // Only an "M" of length 0 arrives here; ODBC2X turns one with a length into "C", which the
    // branch above handles.
    if (noRef) cRefString = "A";
    if (noDefault) uDefValue = Value(" ");
  } else {
    // Kinds the grid cannot show: every row shows a placeholder.
    const char* shown = "<unknown>";
    if (odbc && cType == "B") shown = "<bitmap>";
    else if (cType == "V") shown = "<image>";
    else if (cType == "0") shown = "<generic>";
    if (std::string(shown) != "<unknown>") cVygType = Value("C");
    bDataLink = placeholderLink(shown);
    width = double(std::string(shown).size());
    if (cType == "0" || std::string(shown) == "<unknown>") lEdit = Value(false);
  }
  // CharCount overrides the width worked out above. It is a count of characters, which CalcWidth
  // multiplies by the measured width of a one-character reference string.
  CalcWidth(nCharCnt.isNumber() ? nCharCnt : Value(width));
}

// One block serves both directions: none as first argument reads, anything else is written. Its
// target depends on the mode: a server field, a work area field, or an element of the grid's array
// rows.
void kvXColumn::makeDataLink(const platform::ObjectPtr& grid, int fieldPos) {
  if (auto server = serverOf(uConnect); server && nMode == 1) {
    // A weak pointer keeps the block from holding the server alive; once the server is gone the
    // block yields none.
    std::weak_ptr<kvBaseServer> weak = server;
    bDataLink = Value::block([weak, fieldPos](const Args& a) {
      auto s = weak.lock();
      if (!s) return Value();
      return a[0].isNil() ? s->Fieldget(Value(fieldPos)) : s->Fieldput(Value(fieldPos), a[0]);
    });
  } else if (nMode == 1) {
    const Value area = nDbf;
    bDataLink = Value::block([area, fieldPos](const Args& a) {
      // The area is selected anew on each call and only for its duration, so reading a cell does
      // not disturb the caller's selection.
      AreaSelect selected(area);
      if (!selected.ok()) return Value();
      return a[0].isNil() ? db::FIELDGET(fieldPos) : db::FIELDPUT(fieldPos, a[0]);
    });
  } else {
    // Element uField of the grid's current row; a row or element the array does not have
    // reads as none and takes no value.
    std::weak_ptr<platform::Object> weakGrid = grid;
    const auto element = std::size_t(std::max(0.0, uField.numOr()));
    bDataLink = Value::block([weakGrid, element](const Args& a) {
      // A grid passed as second argument takes precedence over the one the column was prepared
      // with.
      platform::ObjectPtr owner = a[1].isObject() && asGrid(a[1].object()) ? a[1].object() : weakGrid.lock();
      kvXGrid* g = asGrid(owner);
      if (!g) return Value();
      const Value rows = g->Data();
      const long recno = g->Recno();
      // Recno counts from 1, so with 5 rows the values 1 to 5 pass and map to indexes 0 to 4.
      if (!rows.isArray() || recno < 1 || std::size_t(recno) > rows.items().size()) return Value();
      const Value& row = rows.items()[std::size_t(recno - 1)];
      if (!row.isArray() || element < 1 || element > row.items().size()) return Value();
      if (a[0].isNil()) return row.items()[element - 1];
      row.items()[element - 1] = a[0];
      return a[0];
    });
  }
}

}  // namespace vexa2::xgrid
