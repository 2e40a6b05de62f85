#include "app/datadict/fieldwords.h"

#include <map>
#include <utility>

#include "platform/db/dbf.h"

namespace dorvanw::datadict {

namespace {

// The fields the program counts on (totals, counters, days, states) of the tables of money,
// numbering and orders, by what the forms and lists that show them call them (the balances
// form's "Elszámolt:" and "Befizetés:", the invoice's "Számla dátuma:", "Teljesítés dátuma:",
// "Fizetési határidő:", its items' "Mennyiség", "Egységár" and "Bruttó", the period dialog's
// period chosen last).
const std::map<std::pair<std::string, std::string>, std::string>& words() {
  static const std::map<std::pair<std::string, std::string>, std::string> w = {
      {{"szlafej", "ESORSZ"}, "a számla sorszáma"},
      {{"szlafej", "ESZLASZ"}, "a számlaszám"},
      {{"szlafej", "ETETEL"}, "a számla tételeinek száma"},
      {{"szlafej", "ETDAT"}, "a számla teljesítési dátuma"},
      {{"szlafej", "ESZDAT"}, "a számla dátuma"},
      {{"szlafej", "EFIHAT"}, "a számla fizetési határideje"},
      {{"szlafej", "EUTDAT"}, "a számla befizetési dátuma"},
      {{"szlafej", "EFOSSZ"}, "a számlára befizetett összeg"},
      {{"szlafej", "ESZOSSZ"}, "a számla végösszege"},
      {{"szlafej", "EJEL"}, "a számla állapota"},
      {{"szlafej", "PLD_SZ"}, "a számla kinyomtatott példányainak száma"},
      {{"szlafej", "ENETTO"}, "a számla nettó összege"},
      {{"szlafej", "EBRUTTO"}, "a számla bruttó összege"},
      {{"szlatet", "TSZLASZ"}, "a számlatétel számlaszáma"},
      {{"szlatet", "TMENNY"}, "a számlatétel mennyisége"},
      {{"szlatet", "TELAD"}, "a számlatétel nettó egységára"},
      {{"szlatet", "BELAD"}, "a számlatétel bruttó összege"},
      {{"befizet", "BSZLASZ"}, "a befizetés számlaszáma"},
      {{"befizet", "BDATUM"}, "a befizetés dátuma"},
      {{"befizet", "BOSSZ"}, "a befizetett összeg"},
      {{"paramet", "CUTSZLA"}, "az utoljára kiadott számlaszám"},
      {{"paramet", "UTINKA"}, "a legutóbbi terhelés utolsó napja"},
      {{"paramet", "EUTINKA"}, "az előző terhelés utolsó napja"},
      {{"paramet", "E_KEZD"}, "a legutóbb választott időszak első napja"},
      {{"paramet", "E_VEG"}, "a legutóbb választott időszak utolsó napja"},
      {{"atorzs", "PASZKI"}, "a személy elszámolt összege"},
      {{"atorzs", "PADBKI"}, "a személy elszámolt számláinak száma"},
      {{"atorzs", "PASZBE"}, "a személy befizetéseinek összege"},
      {{"atorzs", "PADBBE"}, "a személy befizetéseinek száma"},
      {{"inka", "DATUM"}, "az igénylés napja"},
      {{"inka", "TADAG"}, "az igénylés térítési díja"},
      {{"inka", "STADAG"}, "az igénylés már számlázott díja"},
  };
  return w;
}

}  // namespace

std::string fieldWordsOf(const std::string& table, const std::string& field) {
  const auto it = words().find({table, field});
  return it == words().end() ? std::string() : it->second;
}

void nameFieldsByTheirWords() { platform::db::fieldWords() = fieldWordsOf; }

namespace {
// Named so wherever the program's tables are read, the start's checks or a test's task.
const bool g_named = [] {
  nameFieldsByTheirWords();
  return true;
}();
}  // namespace

}  // namespace dorvanw::datadict
