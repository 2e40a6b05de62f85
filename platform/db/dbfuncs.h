#pragma once
// The table engine under the runtime's names, acting on the calling thread's workspace
// and its selected area (workspace.h, workarea.h). EOF is a C macro: the end flag is
// DBEOF() (Eof() as well).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"
#include "platform/db/workarea.h"
#include "platform/db/workspace.h"

namespace platform::db {

// ---- areas
bool DBUSEAREA(bool newArea, const std::optional<std::string>& driver, const std::string& file,
               const std::string& alias = {}, std::optional<bool> shared = std::nullopt, bool readOnly = false);
void DBCLOSEAREA();
void DBCLOSEALL();
int SELECT();                        // the selected area
int SELECT(std::string_view alias);  // the area of an alias, 0 when none
int DBSELECTAREA(int n);             // 0 = the lowest free area; returns the previous
int DBSELECTAREA(std::string_view alias);
std::string ALIAS(int n = 0);
bool USED();
bool NETERR();
bool NETERR(bool value);  // sets it; returns the previous
Value DBCARGO();
Value DBCARGO(const Value& v);  // sets it; returns the previous
// Reads/writes "NAME", "FIELD->NAME" or "ALIAS->NAME".
Value fieldGetByName(std::string_view name);
bool fieldPutByName(std::string_view name, const Value& v);
// The same for a plain field name of the selected area (never "ALIAS->NAME"), meant for a
// string literal: its position is remembered by the name's address, its text and the
// table's opening, so that a task reading and writing the same fields of a million records
// finds each by two short compares instead of hashing its name every time.
Value fieldGetFixed(const char* name);
bool fieldPutFixed(const char* name, const Value& v);

// ---- fields and structure
int FCOUNT();
std::string FIELDNAME(int pos);
int FIELDPOS(std::string_view name);
Value FIELDGET(int pos);
Value FIELDPUT(int pos, const Value& v);  // returns v (NIL when nothing was written)
// {|x| x == NIL ? field : field := x} in the selected area at call time ...
Value FIELDBLOCK(std::string_view name);
// ... and in area n whichever is selected.
Value FIELDWBLOCK(std::string_view name, int area);
int HEADER();
int RECSIZE();
Value DBSTRUCT();  // {{name, type, len, dec}, ...}
// Creates the table (replacing one); struct rows {name, type, len, dec}.
bool DBCREATE(const std::string& file, const Value& structure, const std::optional<std::string>& driver = std::nullopt);
bool DBCREATE(const std::string& file, const std::vector<FieldSpec>& structure);
bool DBCOPYSTRUCT(const std::string& file, const std::vector<std::string>& fields = {});

// ---- navigation
void DBGOTOP();
void DBGOBOTTOM();
void DBGOTO(long recno);
void DBSKIP(long n = 1);
long DBSKIPPER(long n = 1);
long RECNO();
long LASTREC();
long RECCOUNT();
bool DBEOF();
inline bool Eof() { return DBEOF(); }
bool BOF();
bool FOUND();
bool DBSETFOUND(bool f);  // returns the previous
bool DELETED();
void DBDELETE();
void DBRECALL();
double DBPOSITION();
void DBGOPOSITION(double percent);
long ORDKEYNO();
long ORDKEYCOUNT();

// ---- filter, scopes, locate
void DBSETFILTER(const Value& block, const std::string& text = {});
std::string DBFILTER();
Value DBFILTERBLOCK();  // the predicate in force (NIL without a filter), to set back later
void DBCLEARFILTER();
Value DBSCOPE(int kind = scope::Top);
void DBSETSCOPE(int kind, const Value& v);
void DBCLEARSCOPE(int kind = scope::Both);
bool DBLOCATE(const Value& forBlock, const Value& whileBlock = {}, bool rest = false);
bool DBCONTINUE();

// ---- relations
void DBSETRELATION(int childArea, const Value& keyBlock, const std::string& keyText, bool additive = false);
void DBSETRELATION(std::string_view childAlias, const Value& keyBlock, const std::string& keyText,
                   bool additive = false);
int DBRSELECT(int n = 1);
std::string DBRELATION(int n = 1);
void DBCLEARRELATION();

// ---- orders
// keyBlock, when given, computes the key instead of the stored key text.
bool ORDLISTADD(const std::string& file, const std::string& tag = {}, const Value& keyBlock = {});
void ORDLISTCLEAR();
int ORDSETFOCUS(int n);               // returns the previous (0 = record order)
int ORDSETFOCUS(const std::string& nameOrBag);
int ORDSETFOCUS();                    // the controlling order
int DBSETORDER(int n);
int INDEXORD();
int ORDNUMBER(const std::string& nameOrBag = {});
std::string ORDNAME(int n = 0);
std::string ORDBAGNAME(int n = 0);
std::string INDEXKEY(int n = 0);
std::string ORDKEY(int n = 0);
std::string ORDFOR(int n = 0);
bool ORDDESCEND(int n = 0);
bool ORDISUNIQUE(int n = 0);
int ORDCOUNT();
std::string INDEXEXT();
int SELECTINDEX(int n);
bool DBCREATEINDEX(const std::string& file, const std::string& keyText, const Value& keyBlock = {},
                   bool unique = false);
bool ORDCREATE(const std::string& bag, const std::string& tag, const std::string& keyText,
               const Value& keyBlock = {}, bool unique = false);
void ORDCONDSET(const OrderCondition& c);
bool ORDDESTROY(const std::string& tag, const std::string& bag = {});
void DBREINDEX();
Value ORDKEYVAL();  // the controlling key of the current record
bool DBSEEK(const Value& key, std::optional<bool> soft = std::nullopt, bool last = false);

// ---- locks and changes
bool RLOCK();
bool DBRLOCK(long recno = 0);
std::vector<long> DBRLOCKLIST();
void DBRUNLOCK(long recno = 0);  // 0: every lock of the area
void DBUNLOCK();
void DBUNLOCKALL();
bool FLOCK();
bool DBAPPEND(std::optional<bool> releaseLocks = std::nullopt);
void DBCOMMIT();
void DBCOMMITALL();
void DBPACK();
void DBZAP();

// ---- bulk
long DBEVAL(const Value& block, const Value& forBlock = {}, const Value& whileBlock = {}, long next = 0,
            long record = 0, bool rest = false);
long DBCOPYTO(const std::string& file, const std::vector<std::string>& fields = {}, const Scope& s = {});
long DBAPPENDFROM(const std::string& file, const std::vector<std::string>& fields = {}, const Scope& s = {});
// SORT TO file ON fields (see WorkArea::sortTo), TOTAL ON key FIELDS list TO file, JOIN WITH
// alias TO file FIELDS list FOR cond, UPDATE FROM alias ON key [RANDOM] REPLACE ...
long DBSORT(const std::string& file, const std::vector<std::string>& fields, const Scope& s = {});
long DBTOTAL(const std::string& file, const Value& keyBlock, const std::vector<std::string>& fields = {},
             const Scope& s = {});
long DBJOIN(const std::string& alias, const std::string& file, const std::vector<std::string>& fields = {},
            const Value& forBlock = {});
long UPDATE(const std::string& alias, const Value& keyBlock, bool random, const Value& replaceBlock);
// driver "SDFDBE" (fixed-length) or "DELDBE" (delimited); "" / NIL = DBF.
long _DBEXPORT(const std::string& file, const std::vector<std::string>& fields, const Scope& s,
               const std::string& driver, const std::string& delimiter = {});
long _DBIMPORT(const std::string& file, const std::vector<std::string>& fields, const Scope& s,
               const std::string& driver, const std::string& delimiter = {});

// ---- notifications
void DBREGISTERCLIENT(NotifyClient* client, int area = 0);
void DBDEREGISTERCLIENT(NotifyClient* client);
void DBSUSPENDNOTIFICATIONS();
void DBRESETNOTIFICATIONS();

// ---- engines
bool DBELOAD(const std::string& name, bool hidden = false);
bool DBEBUILD(const std::string& name, const std::string& dataEngine, const std::string& orderEngine);
std::string DBESETDEFAULT();
std::string DBESETDEFAULT(const std::string& name);  // returns the previous
Value DBEINFO(int item);
Value DBEINFO(int item, const Value& v);  // stores; returns the previous
Value DBINFO(int item);                    // 4 open orders, 7 engine name, others NIL

}  // namespace platform::db
