#pragma once
// The code table's access functions for programs that use the library: three readers
// that select kodtar themselves and give the caller its work area back, and two writers
// that act on the selected work area, which the caller has set to the code table.
//
// Keys are the category in upper case followed by the code in upper case padded to 10
// characters; a category row is keyed by two characters of code 1 and its code.

#include <optional>
#include <string>

#include "platform/core/value.h"
#include "proclib/table/rectrans.h"

namespace kerno {

// The text field a selector picks, with the length field of its category row: omitted
// MEGN/MH, 0 ROVMEGN/RMH, 1 EGYEB1/E1H, 2 EGYEB2/E2H; any other number MEGN/MH.
struct KodTextField {
  const char* text;
  const char* length;
};
KodTextField kodTextField(std::optional<int> pmelyik);

// A label given by evaluated texts: any object that answers setcaption.
class ObjectCaption : public CaptionTarget {
 public:
  explicit ObjectCaption(platform::Value obj);
  void setCaption(const std::string& text) override;

 private:
  platform::Value obj_;
};

// Two characters of code 1: the category code of every category row.
std::string kodCategoryMark();

// VANKOD(category, code, [label], [report missing], [empty allowed], [field], [alias]):
// .T. when the code exists (or is empty and empty is allowed). A found code's text, cut
// to its category's length ("" without a category row), goes to the label; the code table
// stays on the item row found, every other pointer and the selected area come back.
bool VANKOD(const std::string& pvalkod, const std::string& pkod, CaptionTarget* pcimke = nullptr,
            bool pkelluz = false, bool pures = false, std::optional<int> pmelyik = std::nullopt,
            const std::string& palias = "kodtar");
// KODNUM(category, code, [second value], [report missing]): ERTEK (ERTEK2), 0 when the
// code is missing. Leaves every record pointer as it found it.
double KODNUM(const std::string& pvalkod, const std::string& pkod, bool pnum = false, bool puzen = true);
// KODMEGN(category, code, [length], [field], [alias], [keep position]): the text cut to
// the length (omitted: the category's; 0: the category's, trimmed); blanks for a missing
// code, "?" after a message for a missing category.
std::string KODMEGN(const std::string& pvalkod, const std::string& pkod, std::optional<double> phossz = std::nullopt,
                    std::optional<int> pmelyik = std::nullopt, const std::string& palias = "kodtar",
                    bool keepPosition = false);
// KODTOROL(category, code): marks deleted the row whose whole key is category + code, as
// given; releases every lock of the area. Returns 0.
int KODTOROL(const std::string& pvalkod, const std::string& pkod);
// KODFELIR(category, code, name, KH, MH, [FIX], [ROVMEGN], [RMH], [EGYEB1], [E1H],
// [EGYEB2], [E2H], [ERTEK], [ERP], [ERTEK2], [ERP2], [overwrite]): appends the row when
// its key is new, overwrites an existing one only on request; releases every lock of the
// area. Fewer than five arguments: a message, nothing written. Returns 0.
int KODFELIR(const platform::Args& args);

// Makes the five callable by name from evaluated texts.
void registerCodeAccessFunctions();

}  // namespace kerno
