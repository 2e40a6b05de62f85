#include "app/datadict/fieldwords.h"

#include <map>
#include <utility>

#include "platform/db/dbf.h"

namespace dorvanw::datadict {

namespace {

// The fields the program counts on (totals, counters, days, states) of the tables of money,
// numbering and orders, by what the forms and lists that show them call them.
const std::map<std::pair<std::string, std::string>, std::string>& words() {
  static const std::map<std::pair<std::string, std::string>, std::string> w = {
      {{"szlafej", "ESORSZ"}, "a számla sorszáma"},
      {{"szlafej", "ESZLASZ"}, "a számlaszám"},
      {{"szlafej", "ETETEL"}, "a számla tételeinek száma"},
      {{"szlafej", "ETDAT"}, "a számla teljesítési dátuma"},
      {{"szlafej", "ESZDAT"}, "a számla kelte"},
      {{"szlafej", "EFIHAT"}, "a számla fizetési határideje"},
      {{"szlafej", "EUTDAT"}, "a számla utolsó befizetésének dátuma"},
      {{"szlafej", "EFOSSZ"}, "a számlára befizetett összeg"},
      {{"szlafej", "ESZOSSZ"}, "a számla végösszege"},
      {{"szlafej", "EJEL"}, "a számla állapota"},
      {{"szlafej", "PLD_SZ"}, "a számla kinyomtatott példányainak száma"},
      {{"szlafej", "ENETTO"}, "a számla nettó összege"},
      {{"szlafej", "EBRUTTO"}, "a számla bruttó összege"},
      {{"szlatet", "TSZLASZ"}, "a számlatétel számlaszáma"},
      {{"szlatet", "TMENNY"}, "a számlatétel mennyisége"},
      {{"szlatet", "TELAD"}, "a számlatétel egységára"},
      {{"szlatet", "BELAD"}, "a számlatétel bruttó összege"},
      {{"befizet", "BSZLASZ"}, "a befizetés számlaszáma"},
      {{"befizet", "BDATUM"}, "a befizetés dátuma"},
      {{"befizet", "BOSSZ"}, "a befizetett összeg"},
      {{"paramet", "CUTSZLA"}, "az utoljára kiadott számlasorszám"},
      {{"paramet", "UTINKA"}, "az utolsó terhelt nap"},
      {{"paramet", "EUTINKA"}, "az előző terhelés előtti utolsó terhelt nap"},
      {{"paramet", "E_KEZD"}, "a munkaidőszak első napja"},
      {{"paramet", "E_VEG"}, "a munkaidőszak utolsó napja"},
      {{"atorzs", "PASZKI"}, "a személy számláinak összege"},
      {{"atorzs", "PADBKI"}, "a személy számláinak száma"},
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
