#pragma once
// kvDic: the data dictionary of an application, read from one text file: where each
// table and index file lives (written directly or through a directory key of the settings
// file), which database engine opens it, how it is opened, the symbol the application
// names it by ("#" + upper-case symbol), its index files and their tags, defines, ADS
// server settings and sessions.
//
// The file: "[DEFINE]" starts a block of "KEY=value" defines; "[file;engine;mode;
// reorganise;symbol;alias]" a table (optionally "SESSIONx:" and a directory key "%KEY%"
// or "KEY:" in front); "#file" an index file of the table above; "TAG=name;key;while;
// for;descending;unique" a tag of the index above ("{...}" holds a key with ";");
// "ADS_LOCKTYPE=", "ADS_TABLETYPE=", "ADS_CHARTYPE=", "ADS_CHECKRIGHTS=" server settings of
// the table above. ";" and "//" start comments; TABs are dropped.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "classlib/dataform/dbcontainer.h"

namespace vexa2 {

class kvInifile;
class kvProgress;

struct DicTable {
  long ref = 0;           // line number of the header in the file
  std::string directory;  // with its trailing separator, or ""
  std::string name;       // as written, without directory and extension
  std::string extension;  // with its point
  platform::Value mode;   // 0 shared, 1 exclusive, 2 read-only; another word as text; "" none
  bool reorganise = true;
  std::string engine;     // upper case; "" the default engine
  std::string symbol;     // "#" + upper-case symbol or file name
  std::optional<std::string> alias;
  std::string session;    // upper-case session name, or ""
};
struct DicTag {
  std::string name, key, whileCondition, forCondition;
  bool descending = false, unique = false;
};
struct DicIndex {
  std::optional<long> ref;  // the table's line number; none above every table
  std::string directory, name, extension;
  std::vector<DicTag> tags;
};
struct DicSession {
  std::string key;        // "SESSION..."
  std::string directory;  // the server directory
  platform::Value session;  // the connected session object, once there is one
  std::string rest;       // the text after the first comma
};
struct DicAds {
  int lockType = 0, tableType = 2, charType = 2, rights = 1;
};

class kvDic : public kvDbContainer {
  PLATFORM_CLASS();

 public:
  kvDic() = default;
  // Reads the dictionary file. ini: a kvInifile object, or the name of a settings file to
  // open, or NIL (directory keys are then not resolved). section: where directory keys are
  // looked up ("INITDIC"); defPath: the default data directory.
  kvDic& Init(std::string_view dic, const platform::Value& ini = {}, std::optional<std::string> section = std::nullopt,
              std::optional<std::string> defPath = std::nullopt);
  kvDic& Create() { return *this; }
  int Status() const override { return nStatus; }
  bool OK() const { return lOK; }
  // Reads the file and appends its definitions (a second call appends them again).
  kvDic& ReadDic();
  // What the dictionary knows of a table symbol ("#NAME") by kind: 1 file name, 2 index
  // files, 3 directory, 4 full name, 5 extension, 8 engine, 11 session; with no symbol:
  // 3 default directory, 5 table and 6 index extension, 7 animation, 8 default engine,
  // 9 every file name; kind 12 the define of that key (def when none). An unknown symbol
  // gives NIL, with an error box when showError.
  platform::Value GetDicDef(std::string_view symbol, int kind, bool showError = false,
                            const platform::Value& def = {});

  const std::vector<DicTable>& Tables() const { return aDBF; }
  const std::vector<DicIndex>& Indexes() const { return aIndex; }
  const std::vector<DicSession>& Sessions() const { return aSession; }
  const std::vector<DicAds>& AdsSettings() const { return aAds; }
  const std::vector<std::pair<std::string, std::string>>& Defines() const { return aDefine; }
  const std::string& Animate() const { return cAnimate; }
  // The value of the DEFAULT_DBE define (a leading part of the name counts), "" when none.
  std::string DefaultDbe() const;

  // Opens the table of the symbol in a new work area with its engine, open mode (or
  // shared when given) and index files; the work area number, 0 on failure.
  int OpenDbf(std::string_view symbol, std::optional<bool> shared = std::nullopt, kvProgress* progress = nullptr);
  // A data server (kvDbServer) on that table; NIL when the table did not open.
  platform::Value OpenServer(std::string_view symbol, std::optional<bool> shared = std::nullopt);
  platform::Value OpenGlobalServer(std::string_view symbol, std::optional<bool> shared = std::nullopt);
  int OpenGlobalDBF(std::string_view symbol, std::optional<bool> shared = std::nullopt,
                    kvProgress* progress = nullptr);
  kvDic& AddGlobalserver(std::string_view name, const platform::Value& server);
  kvDic& AddGlobalDBF(std::string_view name, int area);
  // The stored item (0 when none); with no name an array of every item.
  platform::Value GlobalServer(std::string_view name) const { return GetDbContainer(name); }
  platform::Value GlobalServer() const { return GetDbContainer(); }
  platform::Value GlobalDBF(std::string_view name) const { return GetDbContainer(name); }
  platform::Value GlobalDBF() const { return GetDbContainer(); }
  kvDic& CloseGlobalserver(std::string_view name = {}) { return closeGlobal(name); }
  kvDic& CloseGlobalDBF(std::string_view name = {}) { return closeGlobal(name); }
  // The session object of that name (a name beginning with DEFAULT: the first connected
  // one); NIL when none.
  platform::Value GetSession(std::string_view name) const;
  platform::Value GetSession() const;
  kvDic& SetSession(std::string_view name, std::string_view directory, const platform::Value& session);

  // ---- Upkeep: one table by its symbol, or every table (empty or unknown symbol) ----
  // Told the table file and the index file (NTX engines) or order name being worked on.
  using Message = std::function<void(const std::string& table, const std::string& index)>;
  // *cancel: on entry whether Cancel is offered (default true); on return whether the run
  // was cancelled.
  // Rebuilds the index files that are missing or empty (every later file of the table
  // with an empty one).
  bool CheckIndex(std::string_view symbol = {}, Message message = nullptr, bool progress = false,
                  bool* cancel = nullptr);
  // Removes the deleted records (of tables that have index files and may be reorganised).
  bool Pack(std::string_view symbol = {}, Message message = nullptr, bool progress = true, bool* cancel = nullptr);
  // Rebuilds the index files (one when indexSymbol begins with its name).
  bool CreateIndex(std::string_view symbol = {}, std::string_view indexSymbol = {}, Message message = nullptr,
                   bool progress = true, bool* cancel = nullptr);
  bool Reindex(std::string_view symbol = {}, std::string_view indexSymbol = {}, Message message = nullptr,
               bool progress = true, bool* cancel = nullptr) {
    return CreateIndex(symbol, indexSymbol, std::move(message), progress, cancel);
  }
  // One table's action (1 check, 2 create, 3 pack), as the progress dialog's task or
  // directly.
  bool DoAction(std::string_view symbol, std::string_view indexSymbol, Message message, bool progress, int action);
  bool DoInternalAction(std::string_view symbol, std::string_view indexSymbol, const Message& message, int action);

  std::shared_ptr<kvProgress> oProgress;

 protected:
  std::string cDic, cSection = "INITDIC", cAnimate, cDbfExt, cIdxExt, cDefPath;
  std::shared_ptr<kvInifile> oIni;
  std::vector<std::pair<std::string, std::string>> aDefine;
  std::vector<DicTable> aDBF;
  std::vector<DicIndex> aIndex;
  std::vector<DicSession> aSession;
  std::vector<DicAds> aAds;
  int nStatus = 0;
  int nAdsType = 2, nAdsRights = 1, nAdsLock = 0, nAdsChar = 2;
  bool lOK = true;

 protected:
  int OpenDB(std::string_view symbol, std::optional<bool> shared, kvProgress* progress);

 private:
  bool tableLoop(int action, std::string_view symbol, std::string_view indexSymbol, const Message& message,
                 bool progress, bool* cancel);
  kvDic& closeGlobal(std::string_view name);
  // The directory a key of text names (through the settings file) and the rest of text.
  std::pair<std::string, std::string> pathKey(const std::string& text) const;
  void defineLine(const std::string& line);
  void tableLine(const std::string& line, long ref, std::string& lastDir, std::optional<long>& lastRef);
  void indexLine(const std::string& line, const std::string& lastDir, const std::optional<long>& lastRef);
  void tagLine(const std::string& line);
  void adsLine(const std::string& line);
};

const platform::ClassInfo& KVDIC();
// The progress dialog's task of an upkeep action: the dictionary and the action come from
// its Cargo.
void KVRUNACTION(kvProgress& dialog);
// A dictionary read from the file; the caller tests OK().
std::shared_ptr<kvDic> INITDIC(std::string_view dic, const platform::Value& ini = {},
                               std::optional<std::string> section = std::nullopt,
                               std::optional<std::string> defPath = std::nullopt);
// INITDIC, kept as the application's dictionary when it is OK.
bool APPINITDIC(std::string_view dic, const platform::Value& ini = {},
                std::optional<std::string> section = std::nullopt,
                std::optional<std::string> defPath = std::nullopt);

}  // namespace vexa2
