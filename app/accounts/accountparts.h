#pragma once
// What the account lists share: their work table in the process's scratch directory, the
// character document's header and the output of a list in either engine.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/orderlists/listparts.h"
#include "classlib/buttons/kvradiobutton.h"
#include "classlib/buttons/kvsettinggroup.h"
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

// The person field and the two meal-group fields of a filter form: blank, with their
// pictures and F1 lookups that show the code's name in its label.
void startCodeFields(vexa2::kvDialog& form, const std::shared_ptr<vexa2::kvSLE>& partner,
                     const std::shared_ptr<vexa2::kvStatic>& nev, const std::shared_ptr<vexa2::kvSLE>& csoptol,
                     const std::shared_ptr<vexa2::kvStatic>& s_ct, const std::shared_ptr<vexa2::kvSLE>& csopig,
                     const std::shared_ptr<vexa2::kvStatic>& s_ci);

// The persons an account list walks in atorzs (open): the one person chosen (a code not
// blank; its third order), or else every person of the meal-group range in group order (its
// second order), from the first person whose group is not below the first code, so that a
// range whose first group has nobody still finds the groups after it; a blank last code
// means "999". In a range, group(previous, code) comes before the first person of each group
// that has persons ("xxx" the previous code before the first). person(group code) is called
// with atorzs selected on the person; the walk selects atorzs again before moving on.
void walkListPersons(const std::string& code, const std::string& itol, const std::string& iig,
                     const std::function<void(const std::string& previous, const std::string& group)>& group,
                     const std::function<void(const std::string& group)>& person);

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
  // A row of character columns whose last column, from remarkColumn (counted from 1), is a
  // free text. In the graphic list the row stands in the column font; when the text would
  // run past the page's right edge, the columns before it stand alone and the text follows on
  // the next lines from hangColumn, broken at blanks within the page.
  void remarkRow(const std::string& line, std::size_t remarkColumn, std::size_t hangColumn);
  // A list that found nothing is dropped unseen: no preview, no page store left.
  void drop();
  // Shows the finished list.
  void finish();
  // One complete list under the status bar's progress item: started, written by walk (which
  // answers whether it listed anything) and shown; a list that found nothing is dropped and
  // the message shown over the form.
  void run(const std::string& qfej, const std::vector<std::string>& header, vexa2::kvDialog& form,
           const std::function<bool()>& walk);
};

// Shows a list's filter form modally, centred over the application window.
void showFilterForm(const std::shared_ptr<vexa2::kvDialog>& form);

// The radio groups of the filter forms: a group box of type 2, the empty bold spacers that
// keep its buttons off the frame, and a radio button with a tab stop whose selection does
// nothing by itself (the form reads the buttons when it runs).
std::shared_ptr<vexa2::kvSettingGroup> radioGroup(platform::gui::Point pos, platform::gui::Size size,
                                                  const std::string& caption);
std::shared_ptr<vexa2::kvStatic> groupSpacer(const std::shared_ptr<vexa2::kvSettingGroup>& in,
                                             platform::gui::Point pos, platform::gui::Size size);
std::shared_ptr<vexa2::kvRadiobutton> groupRadio(const std::shared_ptr<vexa2::kvSettingGroup>& in,
                                                 platform::gui::Point pos, platform::gui::Size size,
                                                 const std::string& caption, bool on);

}  // namespace dorvanw::accounts
