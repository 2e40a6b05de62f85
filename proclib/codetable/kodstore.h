#pragma once
// The state of one code-table maintenance and the table work behind its windows: the
// category list, the caption table, loading a category's items under the lock of its
// category row and writing them back when their browse closes.

#include <string>
#include <vector>

#include "platform/core/value.h"

namespace kerno {

// Elements of a row of the category array (1-based, as the browse columns name them).
namespace kat {
inline constexpr int Code = 1, Name = 2, CodeLen = 3, NameLen = 4, Fixed = 5, Recno = 6;
}
// Elements of a row of the item array.
namespace tet {
inline constexpr int Code = 1, Name = 2, Short = 3, Value1 = 4, Value2 = 5, Fixed = 6, Recno = 7, State = 8,
                     Other1 = 9, Other2 = 10, Obsolete = 11;
}

// The name of the item a category without items shows; an item of this name is never
// written to the table.
inline constexpr const char* kEmptyItemName = "Üres";

// One maintenance: what its windows share while it runs.
struct KodContext {
  platform::Value valkodtomb = platform::Value::array();  // category rows
  platform::Value tetel = platform::Value::array();       // items of the category edited
  platform::Value vezer = platform::Value::array();       // {code, value, value 2, other, other 2}
  int vezerind = 1;
  std::vector<std::string> esemir;  // change texts, in the order confirmed
  // The current category.
  std::string pvalkod, pvmegn, perp, perp2;
  double pkh = 0, pmh = 0, prmh = 0, pe1h = 0, pe2h = 0;
  bool pfix = false;
  // The filter of kodtar set aside while the items load: predicate and text.
  platform::Value filterBlock;
  std::string filtkif;
  bool lAvult = false;   // kodtar has the field ELAVULT
  bool jixhelp = false;  // the windows show their help buttons
  long lockedCategory = 0;  // record of the category row held while its items are edited
};

// Element n (1-based) of an array row.
platform::Value& el(const platform::Value& row, int n);

// Decimals of a picture: the characters after the first point of the trimmed picture.
int pictureDecimals(const std::string& picture);

// The caption table: the default row, then the rows of kodtarv when its file exists.
void loadCaptions(KodContext& ctx);
// The category rows from the top of kodtar (selected on return), or the single placeholder
// of an empty table (record number 0).
void loadCategories(KodContext& ctx);
// The placeholder stands for no category row.
bool isPlaceholder(const platform::Value& categoryRow);
// Loads the category of a row into the context; .F. (nothing loaded) for the placeholder.
bool pbeolvas(KodContext& ctx, const platform::Value& categoryRow);

// Locks the category row of the row given and loads its items into tetel (the
// placeholder item when it has none). .F. when another workstation holds the category:
// the message has been shown and nothing is loaded. The filter of kodtar is the same
// afterwards in both cases.
bool loadCategoryItems(KodContext& ctx, const platform::Value& categoryRow);
// Writes tetel back by the rows' states, then releases the category row; every item row
// is locked and released on its own, so the category stays locked to the end.
void writeBackItems(KodContext& ctx);
// The two halves of it: the rows by their states, and the release of the category row.
void writeBackRows(const KodContext& ctx);
void releaseCategory(KodContext& ctx);

// Deletes the category of row index (0-based) with its items after the question; logs it
// and drops the row, also when the category row is gone already. .F. when answered No.
bool deleteCategory(KodContext& ctx, std::size_t index);

}  // namespace kerno

namespace kerno {

// What the item form holds when OK stores it.
struct KodItemEntry {
  std::string code, name, shortName, other1, other2;
  double value1 = 0, value2 = 0;
  bool fixed = false, obsolete = false;
};

// A category's lengths and pictures, which every item row written carries along.
struct KodItemShape {
  double kh = 0, mh = 0, rmh = 0, e1h = 0, e2h = 0;
  std::string erp, erp2;
};
// Writes the item fields of the current record of the selected area, VALKOD and KOD
// aside; ELAVULT only when the table has it (lAvult). The caller holds the record's lock.
void putItemFields(const KodItemEntry& entry, const KodItemShape& shape, bool lAvult);

// The placeholder item of an empty category: named "Üres", and also never stored (record
// number 0) with the code "0", so a stored item of that name is not taken for it.
bool isPlaceholderItem(const platform::Value& itemRow);
// The item form's checks, in their order: "" when the text passes, else the message.
// The code: exactly KH characters once trimmed, and not the code of any row of tetel.
std::string checkItemCode(const KodContext& ctx, const std::string& code);
std::string checkItemName(const std::string& name);
// Stores the entry into tetel: a new item (into the placeholder when the browse stands on
// it, else as a new row "F"), or a change of row ttpoz ("M" unless it is still "F");
// appends the change text. Returns the row that received it (1-based).
int storeItem(KodContext& ctx, bool felv, int ttpoz, const KodItemEntry& entry);
// Marks row ttpoz for deletion, or undoes the mark ("F" never stored, else "M"); appends
// the change text.
void markItemDeleted(KodContext& ctx, int ttpoz);
void undeleteItem(KodContext& ctx, int ttpoz);

}  // namespace kerno

namespace kerno {

// What the category form holds when OK stores it.
struct KodCategoryEntry {
  std::string code, name, erp, erp2;
  double kh = 0, mh = 0, rmh = 0, e1h = 0, e2h = 0;
  bool fixed = false;
};

// The checked fields of the category form, in the order OK checks them.
enum class KatField { Code, Name, CodeLen, NameLen, ShortLen, Other1Len, Other2Len };
// The check of one field: "" when it passes, else its message. The code must be two
// characters and no category's yet; the short-name limit is the width of ROVMEGN in
// kodtar.
std::string checkCategoryField(KatField field, const KodCategoryEntry& entry);
// Every check in order (the code only for a new category): the first message, or "".
std::string checkCategory(const KodCategoryEntry& entry, bool isNew);
// Writes the category row (a new one appended) and appends or rewrites its row of the
// category array; appends the change text. Returns the row (1-based), or 0 when a change
// stands on the placeholder, which has no category row behind it: nothing is written.
int storeCategory(KodContext& ctx, bool isNew, int ttpoz, const KodCategoryEntry& entry);

}  // namespace kerno
