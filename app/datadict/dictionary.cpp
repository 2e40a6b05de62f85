// The field lists of the program's tables. A list that another table shares (gir_vit and
// elutgiro, otp_vit and elutasit, inka and storno's first ten fields) is written once and
// copied, so the two structures can never drift apart.

#include "app/datadict/dictionary.h"

#include <cctype>

namespace dorvanw::datadict {

namespace {

using Fields = std::vector<FieldDef>;

// Fourteen written fields, then TERHKONV, then twenty generated ones: 35 in all. Each code in
// upgradeStepCodes() must be among the generated names. DBFELL notes the codes whose field the
// file on disk lacks and then brings the file to this list, so a code left out here would be noted
// again at the next start.
Fields paramet() {
  Fields f = {
      {"VALTOZAT", 'C', 5, 0}, {"TILT", 'L', 1, 0},    {"WINJEL", 'L', 1, 0},
      {"E_KEZD", 'D', 8, 0},   {"E_VEG", 'D', 8, 0},   {"CUTELO", 'N', 10, 0},
      {"CUTSZLA", 'N', 10, 0}, {"S_START", 'D', 8, 0}, {"UTINKA", 'D', 8, 0},
      {"EUTINKA", 'D', 8, 0},  {"C_TIP", 'C', 1, 0},   {"C_VIZ", 'N', 6, 0},
      {"C_FUG", 'N', 6, 0},    {"TVZAR", 'D', 8, 0},
  };
  // Whether the direct debits of older data were read into their records (terhtet).
  f.push_back({"TERHKONV", 'L', 1, 0});
  // The data-version fields V01..V20: their presence alone tells the data version.
  for (int i = 1; i <= 20; ++i) {
    // The tens and the units digit are made separately, which keeps the leading zero: i = 7 gives
    // V07 and i = 20 gives V20. Two digits reach as far as V99.
    std::string name = "V";
    name += static_cast<char>('0' + i / 10);
    name += static_cast<char>('0' + i % 10);
    f.push_back({name, 'L', 1, 0});
  }
  return f;
}

// Each call returns a new vector, so gir_vit and elutgiro own separate copies of one structure. A
// field changed here changes both tables at the next start.
Fields girVit() {
  return {
      {"TTIP", 'C', 2, 0},  {"TSOR", 'C', 6, 0},   {"TFT", 'C', 10, 0},   {"TMAS1", 'C', 8, 0},
      {"HIBAK", 'C', 2, 0}, {"TNAP", 'C', 8, 0},   {"TMAS2", 'C', 8, 0},  {"TMAS3", 'C', 29, 0},
      {"TMAS4", 'C', 29, 0}, {"TAZON", 'C', 24, 0}, {"TNEV", 'C', 30, 0}, {"IKOD", 'C', 3, 0},
      {"TELEPH", 'C', 2, 0}, {"TERHKOD", 'N', 10, 0},
  };
}

// Ten fields, used as they are for inka and as the beginning of storno. A field added at the end
// here lands in storno ahead of ELOZOSZLA, not after it.
Fields inka() {
  return {
      {"DATUM", 'D', 8, 0},   {"IG_KOD", 'C', 5, 0}, {"MENU_K", 'C', 4, 0},
      {"TMOD", 'C', 1, 0},    {"TADAG", 'N', 10, 2}, {"STADAG", 'N', 10, 2},
      {"UTALT", 'C', 1, 0},   {"ZARVA", 'C', 1, 0},  {"VIFI", 'L', 1, 0},
      {"OKSZLA", 'C', 15, 0},
  };
}

// Shared by otp_vit and elutasit. The fields OT1 to OT14 are followed by five that otp_tet does
// not have: ODAT, ODB, OFT, OVINEV and TERHKOD.
Fields otpVit() {
  return {
      {"OT1", 'C', 5, 0},   {"OT2", 'N', 7, 0},    {"OT3", 'N', 14, 0},  {"OT3A", 'C', 3, 0},
      {"OT4", 'C', 4, 0},   {"OT5", 'N', 9, 0},    {"OT6", 'C', 20, 0},  {"OT7", 'C', 24, 0},
      {"OT8", 'C', 32, 0},  {"OT8A", 'C', 8, 0},   {"OT11", 'N', 1, 0},  {"OT12", 'N', 2, 0},
      {"OT13", 'C', 21, 0}, {"OT14", 'C', 4, 0},   {"ODAT", 'D', 8, 0},  {"ODB", 'N', 7, 0},
      {"OFT", 'N', 14, 0},  {"OVINEV", 'C', 60, 0}, {"TERHKOD", 'N', 10, 0},
  };
}

// gameszkodLen sets the width of GAMESZKOD, 3 or 5, and is the one thing in which the two
// editions' dictionaries differ. The remaining fields must stay independent of the edition,
// because dictionary() picks the variant by this width alone.
Fields cnev(int gameszkodLen) {
  return {
      {"CEGNEV", 'C', 70, 0},     {"CIRSZ", 'C', 4, 0},
      {"CVAROS", 'C', 25, 0},     {"CEGCIM", 'C', 30, 0},
      {"CEGSZM", 'C', 11, 0},     {"ALAIRO", 'C', 20, 0},
      {"OSZT", 'C', 20, 0},       {"TARGYEV", 'C', 4, 0},
      {"CSAKEZ", 'C', 1, 0},      {"DIREKT", 'L', 1, 0},
      {"CKUT", 'C', 25, 0},       {"TOKI", 'L', 1, 0},
      {"GAMESZNEV", 'C', 30, 0},  {"GAMESZAZON", 'C', 13, 0},
      {"GAMESZKOD", 'C', gameszkodLen, 0},
      {"BANKTIP", 'C', 4, 0},     {"KEDVKELL", 'L', 1, 0},
      {"TKOD", 'C', 1, 0},        {"REZSI", 'L', 1, 0},
      {"NUL", 'L', 1, 0},         {"MEGJ1", 'C', 70, 0},
      {"MEGJ2", 'C', 70, 0},      {"OTPKAPCS", 'C', 30, 0},
      {"TELEFON", 'C', 20, 0},
  };
}

// In a numeric field the width counts the decimal point and a minus sign too. ENETTO with 13, 2
// therefore holds at most 9999999999.99, one digit less when negative, and EARF with 9, 4 at most
// 9999.9999.
Fields szlafej() {
  return {
      {"EPER", 'C', 4, 0},      {"ESORSZ", 'N', 10, 0},   {"ESZLASZ", 'N', 10, 0},
      {"EBETU", 'C', 1, 0},     {"EPART", 'C', 5, 0},     {"EKAZON", 'C', 5, 0},
      {"ETETEL", 'N', 3, 0},    {"EFM", 'C', 1, 0},       {"ETDAT", 'D', 8, 0},
      {"ESZDAT", 'D', 8, 0},    {"EFIHAT", 'D', 8, 0},    {"EUTDAT", 'D', 8, 0},
      {"EFOSSZ", 'N', 10, 0},   {"ESZOSSZ", 'N', 10, 0},  {"EHIV", 'N', 12, 0},
      {"EJEL", 'N', 1, 0},      {"STJEL", 'N', 1, 0},     {"CSOPKOD", 'C', 4, 0},
      {"EBKOD", 'C', 3, 0},     {"EFBKOD", 'C', 3, 0},    {"EFORM", 'C', 2, 0},
      {"JELE", 'C', 1, 0},      {"ESZOVEG1", 'C', 70, 0}, {"ESZOVEG2", 'C', 70, 0},
      {"PLD_SZ", 'N', 2, 0},    {"MAS_SZ", 'N', 2, 0},    {"EPAROS", 'N', 6, 0},
      {"EFELAD", 'C', 1, 0},    {"ELOJEL", 'C', 1, 0},    {"ELOLEGSZ", 'N', 10, 0},
      {"FORDIT", 'L', 1, 0},    {"ENETTO", 'N', 13, 2},   {"EBRUTTO", 'N', 13, 2},
      {"EHATRA", 'N', 13, 2},   {"EDEVN", 'C', 3, 0},     {"EARF", 'N', 9, 4},
      {"ENYELV", 'C', 3, 0},    {"EGYUJTO", 'C', 1, 0},   {"EELBIZ", 'C', 1, 0},
      {"EFORSZ", 'N', 2, 0},
  };
}

// Makes the complete dictionary of one edition. DBFELL checks the tables in the order they are
// pushed here, and its report lists the names in the same order. The names are also keys: DBFELL
// and its helpers compare them with literals such as "paramet", "cnev" and "jelszo", so a table
// renamed here loses its special handling there.
std::vector<TableDef> build(int gameszkodLen) {
  const DirKind D = DirKind::Data;
  std::vector<TableDef> t;
  // The number of entries pushed below. It only saves regrowth: a 55th table would still be stored
  // correctly, at the price of one reallocation.
  t.reserve(54);

  t.push_back({"vedo", D, {{"VEDELEM", 'L', 1, 0}}});
  t.push_back({"rezsimen", D, {{"MENUK", 'C', 4, 0}, {"REZSISZAZ", 'N', 5, 1}}});
  t.push_back({"funkbill", D, {{"STRING", 'C', 40, 0}}});

  // Giro direct debit; the rejected items keep the return items' structure.
  t.push_back({"gir_vit", D, girVit()});
  t.push_back({"elutgiro", D, girVit()});
  // In gir_fej, gir_tet and gir_zar every field is of character type, numbers included, so a
  // zero-filled value such as 000012 in TSOR keeps its zeros, which a numeric field would drop.
  t.push_back({"gir_fej", D,
               {{"FTIP", 'C', 2, 0},
                {"FUZ", 'C', 6, 0},
                {"FDUP", 'C', 1, 0},
                {"FAZON", 'C', 13, 0},
                {"FUZSOR", 'C', 12, 0},
                {"FBANK", 'C', 24, 0},
                {"FHATAR", 'C', 8, 0},
                {"FJOGCIM", 'C', 3, 0},
                {"FCEGNEV", 'C', 35, 0},
                {"FMEGJ", 'C', 70, 0}}});
  // TNEV is 35 wide here but 30 in girVit(), so a name carried from this table into the return
  // items can be cut. TAZON is 24 in both.
  t.push_back({"gir_tet", D,
               {{"TTIP", 'C', 2, 0},
                {"TSOR", 'C', 6, 0},
                {"TNAP", 'C', 8, 0},
                {"TFT", 'C', 10, 0},
                {"TBANK", 'C', 24, 0},
                {"TAZON", 'C', 24, 0},
                {"TNEV", 'C', 35, 0},
                {"TCIM", 'C', 35, 0},
                {"TKOTNEV", 'C', 35, 0},
                {"TMEGJ", 'C', 70, 0}}});
  t.push_back({"gir_zar", D, {{"ZTIP", 'C', 2, 0}, {"ZDB", 'C', 6, 0}, {"ZFT", 'C', 16, 0}}});

  t.push_back({"archivt", D,
               {{"KOD", 'C', 5, 0}, {"TIPUS", 'C', 7, 0}, {"TMOD", 'C', 1, 0},
                {"ERV_TOL", 'D', 8, 0}}});
  // menu, telep and igenylo are named one by one in madeAnewAlways: while
  // upkeep::gulardKapcsoltCegTabla() holds, a missing one is made empty instead of ending the
  // start. The names here and there must agree.
  t.push_back({"menu", D,
               {{"MENUK", 'C', 4, 0},
                {"NEV", 'C', 25, 0},
                {"REV", 'C', 5, 0},
                {"AFA", 'C', 1, 0},
                {"NETTO", 'N', 7, 2},
                {"NORR", 'N', 7, 2},
                {"NORT", 'N', 7, 2},
                {"NORE", 'N', 7, 2},
                {"NORU", 'N', 7, 2},
                {"NORV", 'N', 7, 2},
                {"ELOSZ", 'N', 3, 0}}});
  t.push_back({"telep", D,
               {{"KOD", 'C', 2, 0},
                {"NEV", 'C', 15, 0},
                {"TCIM1", 'C', 35, 0},
                {"TCIM2", 'C', 35, 0},
                {"TCIM3", 'C', 4, 0}}});
  t.push_back({"igenylo", D,
               {{"KOD", 'C', 3, 0},
                {"NEV", 'C', 30, 0},
                {"TELEP", 'C', 2, 0},
                {"ICIM1", 'C', 35, 0},
                {"ICIM2", 'C', 35, 0},
                {"ICIM3", 'C', 4, 0}}});

  // TFT1 to TFT5 have the 7, 2 format of the amounts in menu, such as NETTO, so a value of up to
  // 9999.99 passes between the two tables without loss.
  t.push_back({"igtorzs", D,
               {{"KOD", 'C', 5, 0},
                {"IKOD", 'C', 3, 0},
                {"TPH", 'C', 2, 0},
                {"DAT", 'D', 8, 0},
                {"TMOD", 'C', 1, 0},
                {"MENU1", 'C', 4, 0},
                {"MENU2", 'C', 4, 0},
                {"MENU3", 'C', 4, 0},
                {"MENU4", 'C', 4, 0},
                {"MENU5", 'C', 4, 0},
                {"TFT1", 'N', 7, 2},
                {"TFT2", 'N', 7, 2},
                {"TFT3", 'N', 7, 2},
                {"TFT4", 'N', 7, 2},
                {"TFT5", 'N', 7, 2}}});
  t.push_back({"inka", D, inka()});
  {
    // The copies of taken-back lines: inka's fields first, in inka's order.
    Fields f = inka();
    // Appended last, so that the first ten fields keep inka's positions as well as its names.
    // Inserting it earlier would break a copy that goes by field number.
    f.push_back({"ELOZOSZLA", 'C', 15, 0});
    // f is given up here and ends with the block, so the list moves into the table without a
    // second copy.
    t.push_back({"storno", D, std::move(f)});
  }
  t.push_back({"roro", D,
               {{"DATUM", 'D', 8, 0},
                {"IG_KOD", 'C', 5, 0},
                {"OBKOD", 'C', 1, 0},
                {"HAVIORA", 'N', 6, 2},
                {"HALAP", 'N', 6, 0},
                {"HSIMA", 'N', 6, 0},
                {"HBIZOTT", 'N', 6, 0},
                {"BIZKE", 'N', 1, 0},
                {"ZARVA", 'C', 1, 0},
                {"OKSZLA", 'C', 15, 0}}});
  t.push_back({"utalvany", D,
               {{"AZON", 'C', 5, 0},
                {"EVHO", 'C', 6, 0},
                {"UTALVANY", 'N', 6, 0},
                {"ZARVA", 'C', 1, 0},
                {"OKSZLA", 'C', 15, 0}}});
  t.push_back({"korrek", D,
               {{"AZON", 'C', 5, 0},
                {"EV", 'N', 4, 0},
                {"HO", 'N', 2, 0},
                {"FT", 'N', 6, 0},
                {"AFA", 'C', 1, 0},
                {"CIKK", 'C', 4, 0},
                {"CIKKN", 'C', 60, 0}}});
  // Five fields here repeat inka's DATUM, IG_KOD, MENU_K, TADAG and STADAG with the same types and
  // widths, but they are written out and not taken from inka(). A width changed there does not
  // follow here by itself.
  t.push_back({"ment_ink", D,
               {{"DATUM", 'D', 8, 0},
                {"IG_KOD", 'C', 5, 0},
                {"MENU_K", 'C', 4, 0},
                {"TADAG", 'N', 10, 2},
                {"STADAG", 'N', 10, 2},
                {"ALAPFT", 'N', 10, 2},
                {"KEDV", 'N', 10, 2},
                {"KEDV2", 'N', 10, 2},
                {"SZLASZ", 'C', 15, 0},
                {"LEKEZELT", 'C', 15, 0}}});

  t.push_back({"atorzs", D,
               {{"KOD", 'C', 5, 0},       {"NEV", 'C', 30, 0},    {"IKOD", 'C', 3, 0},
                {"TKOD", 'C', 1, 0},      {"FKOD", 'C', 1, 0},    {"SKOD", 'C', 5, 0},
                {"SZOCETK", 'L', 1, 0},   {"KISZALL", 'C', 1, 0}, {"SKISZALL", 'L', 1, 0},
                {"GONDOZAS", 'L', 1, 0},  {"TOROLT", 'C', 1, 0},  {"INKASZ", 'C', 24, 0},
                {"INKAKOD", 'C', 24, 0},  {"PASZBE", 'N', 10, 0}, {"PADBBE", 'N', 4, 0},
                {"PASZKI", 'N', 10, 0},   {"PADBKI", 'N', 4, 0},  {"BIZKE", 'N', 1, 0},
                {"BIZEBED", 'N', 1, 0}}});
  t.push_back({"igmenu", D, {{"IKOD", 'C', 3, 0}, {"MENUKOD", 'C', 4, 0}}});
  t.push_back({"teritft", D,
               {{"MKOD", 'C', 4, 0},
                {"ARTIPUS", 'C', 1, 0},
                {"FT", 'N', 7, 2},
                {"DDAT", 'D', 8, 0},
                {"JEL", 'L', 1, 0}}});

  // This table and several after it begin with SEKUL and SESZOV, yet at widths of their own: 5 and
  // 40 here, 1 and 15 in szocgond, 1 and 20 in kiszall, 2 and 25 in otphibk. Code that serves more
  // than one of them has to take the width from the table at hand.
  t.push_back({"szamla", D,
               {{"SEKUL", 'C', 5, 0},
                {"SESZOV", 'C', 40, 0},
                {"IRSZ", 'C', 6, 0},
                {"VAROS", 'C', 35, 0},
                {"CIM", 'C', 35, 0},
                {"PAMEGJSZ", 'C', 25, 0},
                {"PADOSZ", 'C', 11, 0}}});
  t.push_back({"szocgond", D,
               {{"SEKUL", 'C', 1, 0}, {"SESZOV", 'C', 15, 0}, {"ORABER", 'N', 5, 0}}});
  t.push_back({"kiszall", D, {{"SEKUL", 'C', 1, 0}, {"SESZOV", 'C', 20, 0}, {"AR", 'N', 5, 0}}});
  t.push_back({"terites", D, {{"SEKUL", 'C', 1, 0}, {"SESZOV", 'C', 15, 0}}});
  t.push_back({"fizmod", D,
               {{"SEKUL", 'C', 1, 0}, {"SESZOV", 'C', 15, 0}, {"BANKNAP", 'N', 3, 0}}});

  // OTP direct debit; the register and the rejection codes serve the giro format too.
  // KIVONAT: the digest of a return's content, so that the same return under another name
  // is known again; FAJL: the name of the file taken over (a giro row's NEV is the return's
  // identification); rows of older versions have both blank.
  t.push_back({"vnyilv", D,
               {{"NEV", 'C', 60, 0}, {"IDO", 'D', 8, 0}, {"KIVONAT", 'C', 64, 0}, {"FAJL", 'C', 60, 0}}});
  t.push_back({"otphibk", D, {{"SEKUL", 'C', 2, 0}, {"SESZOV", 'C', 25, 0}}});
  t.push_back({"otp_cnev", D,
               {{"SORSZ", 'N', 3, 0},
                {"TEPFJSZ", 'C', 16, 0},
                {"LKPFJSZ", 'C', 24, 0},
                {"BANKNEV", 'C', 40, 0}}});
  t.push_back({"otp_fej", D,
               {{"OF1", 'C', 5, 0},
                {"OF2", 'C', 16, 0},
                {"OF3", 'C', 8, 0},
                {"OF4", 'C', 2, 0},
                {"OF5", 'C', 10, 0},
                {"OF6", 'C', 8, 0},
                {"OF7", 'C', 8, 0},
                {"OF8", 'C', 8, 0},
                {"OF9", 'C', 50, 0},
                {"OF12", 'C', 3, 0},
                {"OF13", 'C', 60, 0}}});
  // The fields OT1 to OT14 match otpVit() in name and width but not all in type: OT2, OT3, OT5,
  // OT11 and OT12 are character here and numeric there. Values passing between the two need
  // converting, for instance the text 0000012 in OT2 against the number 12.
  t.push_back({"otp_tet", D,
               {{"OT1", 'C', 5, 0},
                {"OT2", 'C', 7, 0},
                {"OT3", 'C', 14, 0},
                {"OT3A", 'C', 3, 0},
                {"OT4", 'C', 4, 0},
                {"OT5", 'C', 9, 0},
                {"OT6", 'C', 20, 0},
                {"OT7", 'C', 24, 0},
                {"OT8", 'C', 32, 0},
                {"OT8A", 'C', 8, 0},
                {"OT11", 'C', 1, 0},
                {"OT12", 'C', 2, 0},
                {"OT13", 'C', 21, 0},
                {"OT14", 'C', 4, 0},
                {"OT15", 'C', 24, 0}}});
  t.push_back({"otp_vit", D, otpVit()});
  // One record for each direct-debit item ever made: where it stands, which invoice it pays.
  t.push_back({"terhtet", D,
               {{"TAZON", 'C', 5, 0},
                {"TFORMA", 'C', 1, 0},
                {"TOSSZ", 'N', 12, 0},
                {"TSZLASZ", 'N', 10, 0},
                {"TEPER", 'C', 4, 0},
                {"TFSZLA", 'N', 10, 0},
                {"TFEPER", 'C', 4, 0},
                {"TALLAP", 'C', 1, 0},
                {"TFILE", 'C', 12, 0},
                {"TFDAT", 'D', 8, 0},
                {"TFSOR", 'N', 7, 0},
                {"TUJKOD", 'N', 10, 0},
                {"TNEV", 'C', 40, 0}}});
  // A second call of otpVit() gives elutasit its own copy, so its structure equals that of otp_vit
  // field by field.
  t.push_back({"elutasit", D, otpVit()});
  t.push_back({"otp_zar", D,
               {{"OZ1", 'C', 5, 0},
                {"OZ2", 'C', 16, 0},
                {"OZ3", 'C', 8, 0},
                {"OZ4", 'C', 2, 0},
                {"OZ5", 'C', 10, 0},
                {"OZ6", 'C', 8, 0},
                {"OZ7", 'C', 7, 0},
                {"OZ8", 'C', 14, 0},
                {"OZ8A", 'C', 3, 0},
                {"OZ9", 'C', 7, 0},
                {"OZ10", 'C', 14, 0},
                {"OZ10A", 'C', 3, 0},
                {"OZ11", 'C', 81, 0}}});

  // The only entry that uses the parameter. everyValueRelied names this table too, so after its
  // check DBFELL reads every value in it and reports one its field cannot hold.
  t.push_back({"cnev", D, cnev(gameszkodLen)});
  // JCEGNEV, JIRSZ, JVAROS and JCEGCIM are as wide as CEGNEV, CIRSZ, CVAROS and CEGCIM in cnev():
  // 70, 4, 25 and 30. Widening one side alone would let a value be cut on its way to the other.
  t.push_back({"cnevelod", D,
               {{"JTOL", 'D', 8, 0},
                {"JIG", 'D', 8, 0},
                {"JCEGNEV", 'C', 70, 0},
                {"JIRSZ", 'C', 4, 0},
                {"JVAROS", 'C', 25, 0},
                {"JCEGCIM", 'C', 30, 0},
                {"JADOSZM", 'C', 11, 0},
                {"JBANKNEV", 'C', 40, 0},
                {"JSZAMLASZ", 'C', 24, 0}}});
  // The records here have a second use: inUseNow takes a non-empty esemeny as a sign that the
  // database was worked in, and a missing table may then be reported instead of made new. This
  // table itself is exempt and may be made empty.
  t.push_back({"esemeny", D,
               {{"EDATUM", 'D', 8, 0},
                {"EORA", 'C', 8, 0},
                {"EKIT", 'C', 5, 0},
                {"ESZOV", 'C', 40, 0}}});

  t.push_back({"szlafej", D, szlafej()});
  // TEPER, TSORSZ and TSZLASZ have the types and widths of EPER, ESORSZ and ESZLASZ in szlafej(),
  // and the two sets have to stay alike for their values to compare. TMENNY with 11, 3 holds at
  // most 9999999.999.
  t.push_back({"szlatet", D,
               {{"TEPER", 'C', 4, 0},
                {"TSORSZ", 'N', 10, 0},
                {"TSZLASZ", 'N', 10, 0},
                {"TETSORSZ", 'N', 3, 0},
                {"TCIKKSZ", 'C', 4, 0},
                {"TNEV1", 'C', 70, 0},
                {"TAFA", 'C', 1, 0},
                {"TMENNY", 'N', 11, 3},
                {"TME", 'C', 5, 0},
                {"TELAD", 'N', 15, 2},
                {"BELAD", 'N', 15, 2},
                {"TJEL", 'N', 1, 0},
                {"TSZALLSZ", 'C', 15, 0},
                {"TSZALLD", 'D', 8, 0},
                {"TAFASOR", 'N', 2, 0}}});
  // BSZLASZ, BEPER, BPART, BPAROS and BFELAD agree in type and width with ESZLASZ, EPER, EPART,
  // EPAROS and EFELAD in szlafej(). A change of width belongs in both lists.
  t.push_back({"befizet", D,
               {{"BSZLASZ", 'N', 10, 0},
                {"BEPER", 'C', 4, 0},
                {"BPART", 'C', 5, 0},
                {"BSKOD", 'C', 5, 0},
                {"BBANK", 'C', 3, 0},
                {"BDATUM", 'D', 8, 0},
                {"BOSSZ", 'N', 10, 0},
                {"BPAROS", 'N', 6, 0},
                {"BFELAD", 'C', 1, 0},
                {"BTIPUS", 'C', 1, 0},
                {"NEV", 'C', 30, 0}}});
  // The issued invoices whose first print is owed (invoicedoc.h): serial and year, 0 and
  // blank in a record cleared.
  t.push_back({"nyomvar", D, {{"ESORSZ", 'N', 10, 0}, {"EPER", 'C', 4, 0}}});

  // BSZ and NSZ with 5, 2 reach 99.99; the value 100.00 needs six characters and does not fit.
  t.push_back({"afa", D,
               {{"KOD", 'C', 1, 0},
                {"SORREND", 'N', 2, 0},
                {"SZOV", 'C', 6, 0},
                {"SZOV2", 'C', 40, 0},
                {"BSZ", 'N', 5, 2},
                {"NSZ", 'N', 5, 2}}});
  t.push_back({"cikk", D,
               {{"CIKKSZ", 'C', 4, 0},
                {"CISZOV1", 'C', 70, 0},
                {"CISZOV2", 'C', 70, 0},
                {"CISZOV3", 'C', 70, 0},
                {"CMBJEL", 'C', 5, 0},
                {"CAFASZ", 'C', 1, 0}}});
  t.push_back({"szov", D, {{"ADAT", 'C', 40, 0}, {"MEMSZOV", 'M', 10, 0}}});
  t.push_back({"bnap", D,
               {{"EVHO", 'C', 6, 0},
                {"OHNAP", 'N', 2, 0},
                {"MHNAP", 'N', 2, 0},
                {"UHNAP", 'N', 1, 0},
                {"STNAP", 'C', 31, 0}}});

  // DBFELL depends on this name at two moments: it notes the missing version fields before the
  // structure is brought up to date, since afterwards they would all be present, and it adds the
  // single record once the table exists.
  t.push_back({"paramet", D, paramet()});
  t.push_back({"fixmem", D,
               {{"ASORSZ", 'N', 3, 0},
                {"AMEGN", 'C', 30, 0},
                {"ANEV", 'C', 10, 0},
                {"AERT", 'C', 130, 0},
                {"ATIP", 'C', 1, 0},
                {"AKAR", 'N', 3, 0},
                {"ATIZ", 'N', 1, 0},
                {"AVALID", 'C', 50, 0},
                {"AHELP", 'M', 10, 0}}});

  // The List tables live in the directory named by pub_listaut. When that differs from pub_ut,
  // madeAnewAlways lets a missing one be made empty even in a database already in use.
  t.push_back({"graftar", DirKind::List,
               {{"SOR", 'N', 6, 0},
                {"OLDAL", 'N', 5, 0},
                {"MEGN", 'C', 50, 0},
                {"DATUM", 'D', 8, 0},
                {"IDO", 'C', 8, 0},
                {"LAPSZ", 'N', 5, 0},
                {"USER", 'C', 4, 0},
                {"FEKVO", 'L', 1, 0},
                {"KEP", 'M', 10, 0}}});
  t.push_back({"document", DirKind::List,
               {{"ID", 'N', 8, 0},
                {"TEXT", 'C', 30, 0},
                {"OWNER", 'C', 20, 0},
                {"DATE", 'D', 8, 0},
                {"TIME", 'C', 8, 0},
                {"PAGE", 'N', 5, 0}}});
  // kMenuTable is the name within the dictionary. On disk DBFELL uses the name held in pub_menu,
  // so findTable has to be asked for the constant and not for the file's name.
  t.push_back({kMenuTable, DirKind::Menu,
               {{"AZON", 'C', 10, 0},
                {"SZOVEG", 'C', 50, 0},
                {"PRC", 'C', 60, 0},
                {"MESSAGE", 'C', 80, 0},
                {"CHECKED", 'C', 60, 0},
                {"ENABLED", 'C', 60, 0},
                {"SHORTCUT", 'N', 3, 0}}});
  // Exactly three fields: a catalogue file with any further field is rebuilt to these.
  t.push_back({kCatalogueTable, DirKind::Catalogue,
               {{"DBF", 'C', 8, 0}, {"NTX", 'C', 8, 0}, {"KULCS", 'C', 250, 0}}});

  // Once this table is checked, DBFELL gives an empty one its first two users. AZON has two
  // digits, so 99, the number seedUsers writes into the first record, is also the largest it can
  // hold.
  t.push_back({"jelszo", D,
               {{"AZON", 'N', 2, 0},
                {"SZINT", 'C', 2, 0},
                {"JELSZO", 'C', 30, 0},
                {"NEV", 'C', 30, 0}}});
  return t;
}

// Removes spaces only; a tab or line end stays. The result is a view into the caller's characters
// and lasts no longer than they do. Text made of blanks alone gives an empty view.
std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  // Unequal lengths can't match, and this test also keeps b[i] below within its bounds, because
  // the loop counts by a's size.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // std::tolower is undefined for a negative value other than EOF, and a plain char above 127
    // may be negative, hence the cast to unsigned char first.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

// Gives the name of the public variable that holds the directory, not the directory itself; DBFELL
// looks the value up with platform::pub. The names are string literals, so the pointer stays valid
// for the whole run.
const char* dirMemvar(DirKind kind) {
  switch (kind) {
    case DirKind::Data:
      return "pub_ut";
    case DirKind::List:
      return "pub_listaut";
    case DirKind::Menu:
      return "pub_menuut";
    case DirKind::Catalogue:
      return "pub_ntxut";
  }
  // Reached only when kind holds a value outside the four cases; such a table is then looked for
  // in the data directory.
  return "pub_ut";
}

// Only trailing blanks are dropped, as from a value read out of a fixed-width field. A leading
// blank or a difference of case counts, and every edition other than kShortCodeEdition gets the
// width 5.
int gameszkodWidth(std::string_view edition) {
  while (!edition.empty() && edition.back() == ' ') edition.remove_suffix(1);
  return edition == kShortCodeEdition ? 3 : 5;
}

// The reference stays valid until the program ends and does not depend on the edition text passed
// in. The first call builds both variants, whichever edition it asks for.
const std::vector<TableDef>& dictionary(std::string_view edition) {
  // Both variants are built on first use; function-local statics are initialised once
  // even when several threads ask at the same time.
  static const std::vector<TableDef> shortCode = build(3);
  static const std::vector<TableDef> longCode = build(5);
  // The choice goes through gameszkodWidth, so the rule for telling editions apart stands in one
  // place. A third width would need its own variant here, or it would silently get longCode.
  return gameszkodWidth(edition) == 3 ? shortCode : longCode;
}

// Returns the first entry whose name matches regardless of case and of blanks around the name
// sought, or nullptr when there is none: " INKA " finds inka. The pointer leads into dict, so it
// is good only while that vector lives unchanged; for the vectors dictionary() returns, that is
// the whole run.
const TableDef* findTable(const std::vector<TableDef>& dict, std::string_view name) {
  name = trimBlanks(name);
  for (const auto& t : dict) {
    if (equalsNoCase(t.name, name)) return &t;
  }
  return nullptr;
}

// This table is kept out of build(), so DBFELL's loop neither creates nor checks it, and findTable
// does not find it in the dictionary. The function-local static is made once, and the reference
// stays valid from then on.
const TableDef& userTable() {
  // The user id (pub_userid, the key of its second order), the name the saved lists show,
  // and the encoded password of thirty characters.
  static const TableDef user{"user", DirKind::Data, {{"USERID", 'C', 4, 0}, {"USERNEV", 'C', 20, 0}, {"USERPSW", 'C', 30, 0}}};
  return user;
}

// Plain names, not links to the entries: all eight are spelled as in build(), and a table renamed
// there must be renamed here by hand.
const std::vector<std::string>& everyVersionTables() {
  static const std::vector<std::string> tables = {"paramet", "cnev",    "atorzs",  "igtorzs",
                                                  "inka",    "szlafej", "szlatet", "befizet"};
  return tables;
}

// The order matters. inUseNow takes back(), now V20, as the field that shows the data to be of the
// present version, so a newer code has to go at the end. noteVersionCodes appends the missing ones
// to pub_spec in this same order. V01 to V03, V14 and V15 are fields of paramet but not in this
// list, so their absence is not noted.
const std::vector<std::string>& upgradeStepCodes() {
  static const std::vector<std::string> codes = {"V04", "V05", "V06", "V07", "V08",
                                                 "V09", "V10", "V11", "V12", "V13",
                                                 "V16", "V17", "V18", "V19", "V20"};
  return codes;
}

}  // namespace dorvanw::datadict
