#pragma once
// What the account lists share: their work table in the process's scratch directory, the
// character document's header and the output of a list in either engine.

#include <memory>
#include <string>
#include <vector>

#include "app/orderlists/listparts.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "platform/db/dbf.h"
#include "platform/time/date.h"
#include "proclib/preview/mypreview.h"

namespace dorvanw::accounts {

// Creates a fresh work table of the fields in the scratch directory and opens it
// exclusively under the alias, which stays selected. False when it could not be made (the
// table layer said why).
bool openWorkTable(const std::vector<platform::db::FieldSpec>& fields, const std::string& alias);
// Closes the work table open under the alias and erases its file.
void closeWorkTable(const std::string& alias);

// The header lines of a character list: each centred in 77 characters but the last (the
// column heading), which stays as it is.
std::vector<std::string> centredHeader(std::vector<std::string> lines);

// The date in a date field; the empty date for anything else.
platform::Date fieldDate(const std::shared_ptr<vexa2::kvSLE>& field);

// Puts the person table (alias ATORZS) on the first person of a list's filter: with a person
// code, on that person (third order); else on the first person whose meal group is not below
// the first group code (second order), whether or not somebody belongs to exactly that
// group. Whether a person code was given.
bool seekFirstPerson(const std::string& person, const std::string& firstGroup);

// The person field and the two meal-group fields of a filter form: blank, with their
// pictures and F1 lookups that show the code's name in its label.
void startCodeFields(vexa2::kvDialog& form, const std::shared_ptr<vexa2::kvSLE>& partner,
                     const std::shared_ptr<vexa2::kvStatic>& nev, const std::shared_ptr<vexa2::kvSLE>& csoptol,
                     const std::shared_ptr<vexa2::kvStatic>& s_ct, const std::shared_ptr<vexa2::kvSLE>& csopig,
                     const std::shared_ptr<vexa2::kvStatic>& s_ci);

// The output of an account list: the graphic list with its three fonts and header rows, or
// the character document.
struct ListOutput {
  std::shared_ptr<kerno::MyPreview> obi;
  std::unique_ptr<orderlists::TextListRun> text;
  std::vector<kerno::MyPreview::HeaderRow> fejt;
  int listFont = 0, titleFont = 0, courier = 0;

  bool graphic() const { return obi != nullptr; }
  // Starts the graphic list when lists are graphic, else the document; the last columnRows
  // header texts stand in the column font. False when the graphic list could not start.
  bool start(const std::string& qfej, const std::vector<std::string>& header, std::size_t columnRows);
  // The page check before a line of the graphic list.
  void page();
  // A group heading and a person's name line.
  void group(const std::string& line);
  void person(const std::string& name);
  // A line of character columns (a group's total), begun in the column font.
  void columns(const std::string& line);
  // A list that found nothing is dropped unseen: no preview, no page store left.
  void drop();
  // Shows the finished list.
  void finish();
};

}  // namespace dorvanw::accounts
