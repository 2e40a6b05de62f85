#include "classlib/appsvc/sysmsg.h"

#include <atomic>
#include <mutex>

namespace vexa2 {

using platform::Value;

namespace {

// One built-in row: its symbolic name and its English, German and Hungarian texts. A
// text row has one element per language; a list row has the list. An empty German or
// Hungarian list means: as the English one.
struct BuiltinRow {
  const char* name;
  bool list;
  std::vector<const char*> en, de, hu;
};

// clang-format off
const std::vector<BuiltinRow>& builtinRows() {
  static const std::vector<BuiltinRow> rows = {
    {"KVMSG_APPCLOSE", false, {"Do you really want to close the application ?"}, {"Applikation wirklich beenden?"}, {"Valóban kilép a programból?"}},
    {"KVTITLE_CLOSE", false, {"Close"}, {"Beenden"}, {"Bezár"}},
    {"KVMSG_NEWREC", false, {"Create a new record?"}, {"Neuen Datensatz erzeugen?"}, {"Létrehozzak egy új rekordot?"}},
    {"KVTITLE_NEWREC", false, {"New record"}, {"Neuer Datensatz"}, {"Új rekord"}},
    {"KVMSG_APPEND", false, {"Append new record?"}, {"Neuen Datensatz anhängen?"}, {"Hozzáfűzzek egy új rekordot?"}},
    {"KVTITLE_APPEND", false, {"Append"}, {"Append"}, {"Hozzáfűz"}},
    {"KVMSG_LOCK", false, {"Record locking failed!"}, {"Satzsperre fehlgeschlagen!"}, {"Rekord zárolás sikertelen!"}},
    {"KVTITLE_LOCK", false, {"Lock error"}, {"Sperrfehler"}, {"Zárolási hiba"}},
    {"KVMSG_DELETE", false, {"Confirm delete?"}, {"Wirklich löschen?"}, {"Valóban törli?"}},
    {"KVTITLE_DELETE", false, {"Delete"}, {"Löschen"}, {"Törlés"}},
    {"KVMSG_LOCKQUERY", false, {"Record locking failed! Try again?"}, {"Satzsperre fehlgeschlagen! Nochmals versuchen?"}, {"Rekord zárolás sikertelen. Újra?"}},
    {"KVMSG_FILEFOUND", false, {"Can not find file!"}, {"Datei nicht gefunden!"}, {"Nem találom a fájlt!"}},
    {"KVTITLE_ERROR", false, {"Error"}, {"Fehler"}, {"Hiba"}},
    {"KVMSG_FILEOPEN", false, {"Can not open file!"}, {"Datei kann nicht geöffnet werden!"}, {"Nem tudom megnyitni a fájlt!"}},
    {"KVMSG_FILECREATE", false, {"Can not create file!"}, {"Datei kann nicht erzeugt werden!"}, {"Nem tudom létrehozni a fájlt!"}},
    {"KVMSG_STATLOF", false, {"Last record of file"}, {"LOF: Letzter Datensatz"}, {"Utolsó rekord"}},
    {"KVMSG_STATAPPEND", false, {"Create a new record"}, {"EOF: Erzeuge neuen Datensatz"}, {"Új rekord létrehozása"}},
    {"KVMSG_STATBOF", false, {"Begining of file"}, {"BOF: Erster Datensatz"}, {"Fájl eleje"}},
    {"KVMSG_INVALIDDATE", false, {"Invalid date!"}, {"Ungültiges Datum!"}, {"Hibás dátum!"}},
    {"KVMSG_REQUIRED", false, {"Value is required!"}, {"Eingabe erforderlich!"}, {"Az érték megadása kötelező!"}},
    {"KVMSG_INCSEEK", false, {"Search letter: "}, {"Suchbegriff: "}, {"Keresőkulcs: "}},
    {"KVMSG_RECCHANGED", false, {"Record has been changed by another user!\rNew data will be read"}, {"Satzinhalt wurde zwischenzeitlich geändert!\rSatz wird neu eingelesen"}, {"A rekordot megváltoztatta egy másik felhasználó!\rBeolvasom az új adatot"}},
    {"KVMB_OK", true, {"&Ok"}, {"&Ok"}, {"&Rendben"}},
    {"KVMB_OKCANCEL", true, {"&Ok", "&Cancel"}, {"&Ok", "&Abbruch"}, {"&Rendben", "&Mégsem"}},
    {"KVMB_RETRYCANCEL", true, {"&Retry", "&Cancel"}, {"&Wiederholen", "&Abbruch"}, {"&Ujra", "&Mégsem"}},
    {"KVMB_ABORTRETRYIGNORE", true, {"&Abort", "&Retry", "&Ignore"}, {"&Abbruch", "&Wiederholen", "&Ignorieren"}, {}},
    {"KVMB_YESNO", true, {"&Yes", "&No"}, {"&Ja", "&Nein"}, {"&Igen", "&Nem"}},
    {"KVMB_YESNOCANCEL", true, {"&Yes", "&No", "&Cancel"}, {"&Ja", "&Nein", "&Abbruch"}, {"&Igen", "&Nem", "&Mégsem"}},
    {"KVMB_CANCEL", true, {"&Cancel"}, {"&Abbruch"}, {"&Mégsem"}},
    {"KVMB_ENTER", true, {"&Enter"}, {"&Ok"}, {}},
    {"KVMB_ENTERCANCEL", true, {"&Enter", "&Cancel"}, {"&Ok", "&Abbruch"}, {"&Enter", "&Mégsem"}},
    {"KVPL_ITEMUP", true, {"Move item up"}, {"Eintrag nach oben"}, {"Feljebb"}},
    {"KVPL_ITEMDOWN", true, {"Move item down"}, {"Eintrag nach unten"}, {"Lejjebb"}},
    {"KVPL_ITEMLEFT", true, {"Move item to left"}, {"Eintrag nach links"}, {"Balra"}},
    {"KVPL_ITEMRIGHT", true, {"Move item to right"}, {"Eintrag nach rechts"}, {"Jobbra"}},
    {"DLG_SELECT_CAP", true, {"Select", "&Ok", "C&ancel"}, {"Auswahl", "&Ok", "&Abbruch"}, {"&Választ", "&Rendben", "&Mégsem"}},
    {"KVMSG_QUIT_APP", false, {"Quit application?"}, {"Applikation beenden?"}, {"Kilép a programból?"}},
    {"KVMSG_NO_HELP", false, {"No help entry found"}, {"Kein Hilfeeintrag gefunden"}, {"Nincs súgó"}},
    {"CMENU_CTRL_VALIDATE", false, {"&Validate"}, {"&Prüfen"}, {"&Validálás"}},
    {"CMENU_CTRL_UNDO", false, {"&Undo"}, {"&Rückgängig"}, {"&Visszavon"}},
    {"CMENU_CTRL_CUT", false, {"&Cut"}, {"&Ausschneiden"}, {"&Kivág"}},
    {"CMENU_CTRL_COPY", false, {"Cop&y"}, {"&Kopieren"}, {"&Másol"}},
    {"CMENU_CTRL_PASTE", false, {"&Paste"}, {"&Einfügen"}, {"&Beilleszt"}},
    {"CMENU_CTRL_DELETE", false, {"&Delete"}, {"&Löschen"}, {"&Töröl"}},
    {"CMENU_CTRL_MARK", false, {"Mark &all"}, {"&Alles markieren"}, {"Ö&sszeset jelöl"}},
    {"CMENU_CTRL_SAVE", false, {"&Save"}, {"&Speichern"}, {"&Ment"}},
    {"MENU_DBF_MOVE", true, {"Begin of file", "Previous", "Next", "End of file"}, {"Dateianfang", "Vorheriger", "Nächster", "Dateiende"}, {"Fájl eleje", "Előző", "Következő", "Fájl vége"}},
    {"DLG_MEMO_ENTRY", true, {"Sa&ve", "Clo&se", "&Browse", "Text was changed! Save it?", "Toggle &Edit"}, {"&Speichern", "S&chließen", "&Durchsuchen", "Text wurde geändert! Speichern?", "&Bearbeiten umschalten"}, {"&Mentés", "&Bezár", "&Tallóz", "A szöveg megváltozott. Menti?", "&Váltás"}},
    {"PRN_DLG_MNU", true, {"&First Page\tCtrl+PgUp", "&Previous Page\tPgUp", "&Next Page\tPgDn", "&Last Page\tCtrl+PgDn", "Zoom &+\t+", "Zoom &-\t-", "Print\tCtrl+P", "Print current page", "C&ancel\tESC"},
                          {"&Erste Seite\tStrg+Bild auf", "&Vorherige Seite\tBild auf", "&Nächste Seite\tBild ab", "&Letzte Seite\tStrg+Bild ab", "Zoom &+\t +", "Zoom &-\t -", "Drucken\tStrg+P", "Aktuelle Seite drucken", "&Abbruch\tESC"},
                          {"&Első lap\tCtrl+PgUp", "&Előző lap\tPgUp", "&Következő lap\tPgDn", "&Utolsó lap\tCtrl+PgDn", "Zoom &+\t +", "Zoom &-\t -", "Nyomtat\tCtrl+P", "Aktuális nyomtatása", "&Mégsem\tESC"}},
    {"PRN_DLG_MNUMSG", true, {"First Page  Ctrl+PgUp", "Previous Page  PgUp", "Next Page  PgDn", "Last Page  Ctrl+PgDn", "Zoom  +", "Zoom  -", "Print  Ctrl+P", "Print current page", "Cancel  ESC", "normalize Preview", "maximize Preview"},
                             {"Erste Seite  Strg+Bild auf", "Vorherige Seite  Bild auf", "Nächste Seite  Bild ab", "Letzte Seite  Strg+Bild ab", "Zoom  +", "Zoom  -", "Drucken  Strg+P", "Aktuelle Seite drucken", "Abbruch  ESC", "Vorschau normal", "Vorschau maximieren"},
                             {"Első lap  Ctrl+PgUp", "Előző lap  PgUp", "Következő lap  PgDn", "Utolsó lap  Ctrl+PgDn", "Zoom  +", "Zoom  -", "Nyomtat  Ctrl+P", "Aktuális nyomtatása", "Mégsem  ESC", "Normál méret", "maximális méret"}},
    {"PRN_DLG_SELECT", false, {"Select Printer"}, {"Drucker auswählen"}, {"Nyomatót választ"}},
    {"PRN_DLG_ERROR", true, {"No printer is installed! Break!", "Printer can not be initialized! Break!", "Printer-Error"}, {"Kein Drucker installiert! Abbruch!", "Drucker kann nicht initialisiert werden! Abbruch!", "Drucker-Fehler"}, {"Nincs telepített nyomtató!", "A nyomtató nem inicializálható!", "Printer-Hiba"}},
    {"PRN_DLG_ACTION", true, {"Building report, please wait...", "Printing report, please wait...", "Page: "}, {"Report wird erstellt, bitte warten...", "Report wird gedruckt, bitte warten...", "Seite: "}, {"Listkészítés, várjon...", "Nyomtatás, várjon...", "Lap: "}},
    {"DLG_HELP", true, {"&Help\tF1", "Help... F1"}, {"&Hilfe\tF1", "Hilfe... F1"}, {}},
    {"ERROR_VALID_CAPTION", false, {"Validation Error"}, {"Eingabefehler"}, {"Adathiba"}},
    {"ERROR_EMPTY", false, {"Value may not be empty!"}, {"Eingabe darf nicht leer sein!"}, {"Az adatot ki kell tölteni!"}},
    {"ERROR_NOTVALID", false, {"Value not valid!"}, {"Ungültige Eingabe!"}, {"Hibás adat!"}},
    {"ERROR_NOTUNIQUE", false, {"Value must be unique!"}, {"Eingabe muss eindeutig sein!"}, {"Az adatnak egyedinek kell lennie!"}},
    {"ERROR_DBE", true, {"Database engine not loaded!", "Database engine could not be created!"}, {"Datenbank-Engine nicht geladen!", "Datenbank-Engine konnte nicht erzeugt werden!"}, {}},
    {"", false, {"&Edit"}, {"&Bearbeiten"}, {"&Szerkeszt"}},
    {"XERR_CANCEL", false, {"Cancel"}, {"Abbruch"}, {}},
    {"XERR_EXIT_WITH_LOG", false, {"Exit with LOG-file"}, {"Beenden mit LOG-Datei"}, {}},
    {"XERR_RETRY", false, {"Retry"}, {"Wiederholen"}, {}},
    {"XERR_IGNORE", false, {"Ignore"}, {"Ignorieren"}, {}},
    {"XERR_OS_ERROR", false, {";OS Error : "}, {";Betriebssystemfehler : "}, {}},
    {"XERR_CALLED_FROM", false, {"Called from"}, {"Aufgerufen von"}, {}},
    {"XERR_WUP_ERROR_MESSAGE", false, {"Application Errormessage"}, {"Fehlermeldung der Applikation"}, {}},
    {"XERR_ERROR", false, {"Error "}, {"Fehler "}, {}},
    {"XERR_WARNING", false, {"Warning "}, {"Warnung "}, {}},
    {"XERR_DESCRIPTION", false, {";Description : "}, {";Beschreibung : "}, {}},
    {"XERR_FILE", false, {";File : "}, {";Datei : "}, {}},
    {"XERR_OPERATION", false, {";Operation : "}, {";Operation : "}, {}},
    {"XERR_LOG_OPEN_FAILED", false, {"Error LOG-file can not be opened"}, {"Fehlerprotokoll kann nicht geöffnet werden"}, {}},
    {"XERR_ERROR_LOG_OF", false, {"ERROR MESSAGE from "}, {"FEHLERMELDUNG von "}, {}},
    {"XERR_DATE", false, {" Date:"}, {" Datum:"}, {}},
    {"XERR_WUP_VERSION", false, {"Runtime Version     :"}, {"Runtime Version     :"}, {}},
    {"XERR_OS_VERSION", false, {"Operating System    :"}, {"Betriebssystem      :"}, {}},
    {"XERR_VEXA_VERSION", false, {"Vexa++ Version      :"}, {"Vexa++ Version      :"}, {}},
    {"XERR_LOG_WRITTEN_TO", false, {"Error message was written into file \r"}, {"Fehlerprotokoll wurde geschrieben!\rLog-Datei: "}, {}},
    {"KVERRMSG_USER", false, {""}, {""}, {}},
  };
  return rows;
}
// clang-format on

constexpr int kColumns = 8;
constexpr int kBuiltinRows = 80;

struct Table {
  std::mutex mutex;
  std::vector<std::vector<Value>> rows;  // rows[r][c], 0-based
  int count = 0;
};
Table& table() {
  static Table t;
  return t;
}
std::atomic<int> g_column{lang::American};

Value cellOf(const std::vector<const char*>& texts, bool list) {
  if (!list) return Value(std::string(texts.empty() ? "" : texts[0]));
  Value a = Value::array();
  for (const char* t : texts) a.items().emplace_back(std::string(t));
  return a;
}

// The British variant of the report menu: a blank before the zoom shortcuts.
Value britishCell(const BuiltinRow& r, int rowNumber) {
  if (rowNumber != 49) return cellOf(r.en, r.list);
  Value a = cellOf(r.en, true);
  a.items()[4] = std::string("Zoom &+\t +");
  a.items()[5] = std::string("Zoom &-\t -");
  return a;
}

void buildLocked(Table& t) {
  if (!t.rows.empty()) return;
  t.count = kBuiltinRows;
  t.rows.assign(kBuiltinRows, std::vector<Value>(kColumns, Value(std::string())));
  const auto& rows = builtinRows();
  for (int i = 0; i < kBuiltinRows - 1 && i < int(rows.size()); ++i) {
    const BuiltinRow& r = rows[i];
    const int n = i + 1;
    auto& cells = t.rows[i];
    cells[0] = cellOf(r.en, r.list);
    for (int c : {1, 2, 4, 5, 6}) cells[c] = britishCell(r, n);
    cells[3] = cellOf(r.de.empty() ? r.en : r.de, r.list);
    cells[7] = cellOf(r.hu.empty() ? r.en : r.hu, r.list);
  }
}

int columnIndex(std::optional<int> column) {
  int c = column.value_or(g_column.load());
  if (c < 1 || c > kColumns) c = g_column.load();
  return c - 1;
}

}  // namespace

void BUILDSYSMSG() {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  buildLocked(t);
}

int sysMsgRowCount() {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  return t.count;
}

Value GETSYSMSG(int row, std::optional<int> column) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  buildLocked(t);
  // Rows below 1 answer like rows beyond the table: no caller asks for them.
  if (row > t.count || row < 1) return Value(std::string());
  return t.rows[row - 1][columnIndex(column)];
}

Value SETSYSMSG(int row, Value value, std::optional<int> column) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  buildLocked(t);
  if (row < 1) return {};
  if (row > t.count) {
    t.rows.resize(row, std::vector<Value>(kColumns));
    t.count = int(t.rows.size());
  }
  Value& cell = t.rows[row - 1][columnIndex(column)];
  Value previous = std::move(cell);
  cell = std::move(value);
  return previous;
}

Value GETRESMSG(int row, Value value, std::optional<int> column) { return SETSYSMSG(row, std::move(value), column); }

std::vector<std::string> GETSYSMSGDEF() {
  std::vector<std::string> names;
  for (const auto& r : builtinRows()) names.emplace_back(r.name);
  return names;
}

int currentLanguageColumn() { return g_column.load(); }
void setCurrentLanguageColumn(int column) { g_column = (column >= 1 && column <= kColumns) ? column : 1; }

std::string sysMsgText(int row, std::optional<int> column) { return GETSYSMSG(row, column).textOr(); }

std::string sysMsgItem(int row, int element, std::optional<int> column) {
  Value v = GETSYSMSG(row, column);
  if (v.isText()) return element == 1 ? v.text() : std::string();
  if (!v.isArray() || element < 1 || element > int(v.items().size())) return {};
  return v.items()[element - 1].textOr();
}

}  // namespace vexa2
