/*
 * Loads the stored settings of one letter kind, asks about an unset signer, and cuts a balance
 * text into lines for printing. The kind alone picks the INI section and the first record, so
 * readLetterSettings can join four consecutive szov records with the position that
 * readLetterPosition supplies. signerSetOrAccepted loads the settings again on each call, so it
 * judges what is stored at that moment.
 */
#include "app/letters/lettertexts.h"

#include "app/shell/lookups.h"
#include "classlib/sysutil/inifile.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"

namespace dorvanw::letters {

namespace db = platform::db;

std::string letterSection(LetterKind kind) { return kind == LetterKind::Reminder ? "Level" : "Egyen"; }

int firstTextRecord(LetterKind kind) { return kind == LetterKind::Reminder ? 1 : 5; }

void readLetterPosition(LetterKind kind, double& xpos, double& ypos) {
  auto ini = vexa2::READINI(platform::pub<std::string>("inifi"));
  const std::string section = letterSection(kind);
  xpos = platform::valNumber(ini->GetEntry(section, "xpos").textOr());
  ypos = platform::valNumber(ini->GetEntry(section, "ypos").textOr());
}

LetterSettings readLetterSettings(LetterKind kind) {
  LetterSettings s;
  {
    shell::UseTable szov("szov", true);
    db::DBGOTOP();
    // DBGOTOP already stands on the first record, so the skip is one less than the record number:
    // 0 for the reminder letter, 4 for the balance letter.
    db::DBSKIP(firstTextRecord(kind) - 1);
    // A record beyond the table's end reads as empty fields.
    auto next = [](const char* field) {
      const std::string v = db::DBEOF() ? std::string() : db::fieldGetByName(field).textOr();
      db::DBSKIP();
      return v;
    };
    // These four calls must keep their order, since next() reads the current record and then steps
    // on.
    s.opening = next("MEMSZOV");
    s.closing = next("MEMSZOV");
    s.signer = platform::ALLTRIM(next("ADAT"));
    s.position = platform::ALLTRIM(next("ADAT"));
  }
  readLetterPosition(kind, s.xpos, s.ypos);
  return s;
}

bool signerSetOrAccepted(LetterKind kind, const platform::Value& owner) {
  const LetterSettings s = readLetterSettings(kind);
  if (s.signer != kStandInSigner) return true;
  const bool balance = kind == LetterKind::Balance;
  const std::string letters = balance ? "egyenlegközlő levelek" : "felszólító levelek";
  const std::string menu = balance ? "Egyenlegközlő levél beállításai" : "Felszólító levél beállításai";
  return kerno::DONTES("A(z) " + letters + " aláírója még nincs beállítva: a levelek alján a telepítéskori minta, \"" +
                           s.signer + "\", \"" + s.position +
                           "\" állna.\r\rTeendő: az aláírót a Listák / Számlák és felszólítók / " + menu +
                           " menüpontban, az \"Aláiró:\" és a \"Beosztás:\" mezőben állíthatja be. Minden "
                           "levélfajtának saját aláírója van.\r\rKinyomtatja így a leveleket?",
                       std::nullopt, false, owner);
}

std::vector<std::string> balanceTextLines(const std::string& memo) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  // The search resumes two characters after each CR LF: "a\r\n\r\nb" gives "a", "" and "b", while
  // "a\r\n" gives only "a".
  for (std::size_t at; (at = memo.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(memo.substr(from, at - from));
  const std::string rest = memo.substr(from);
  if (!platform::ALLTRIM(rest).empty()) lines.push_back(rest);
  return lines;
}

}  // namespace dorvanw::letters
