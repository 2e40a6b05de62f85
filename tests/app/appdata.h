#pragma once
// The one builder of data directories with records for the program's tests: a data
// directory as the program's own start makes it (every table of the dictionary with its
// indexes from the delivered catalogue), copied from a template made once per test run,
// into which a test puts the persons, groups, rates, orders and invoices it needs. Records
// go in through the tables' indexes, so seeks find them. Every area is closed afterwards.

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apptestdir.h"
#include "platform/core/value.h"
#include "platform/time/date.h"
#include "proclib/msgbox/msgbox.h"

namespace apptest {

using Row = std::map<std::string, platform::Value>;

platform::Date ymd(int y, int m, int d);

// Every file of a folder by name, with its bytes (folders left out).
// Whether a file of a data folder tells who works in it rather than holding data: the
// register of the workstations (another workstation's open writes it, and this process keeps
// its slot's lock on it) and a workstation's presence record (it beats).
bool isWorkstationsFile(const std::string& name);
std::map<std::string, std::string> filesIn(const std::string& dir);

class DataDir {
 public:
  // A fresh copy of the template (a directory an earlier test of the process left, put back
  // to the template's contents, where there is one); the directory settings (pub_ut,
  // pub_ntxut, pub_menuut, pub_listaut, pub_alaput, inifi) point into it.
  DataDir();
  ~DataDir();
  DataDir(const DataDir&) = delete;
  DataDir& operator=(const DataDir&) = delete;

  // Back to the template's contents in the same directory, the files it does not have
  // removed: for a test that starts over thousands of times, since new files cost far more
  // than files read (a file as the last renewal left it stays; one changed since is made anew).
  void renew();

  const std::string& base() const { return dir_->path(); }
  std::string data() const { return dir_->path() + "adat/"; }
  // The backups' folder beside the data directory.
  std::string ment() const { return dir_->path() + "ment/"; }
  // The settings a backup or a restore reads: the backups go to ment(), the data directory
  // is this program's alone (no GULARD link, no direct data folder).
  void backupSettings() const;

  // Appends rows to a table of the data directory (fields by name).
  void add(const std::string& table, const std::vector<Row>& rows);

  // While it lives, the rows that add and the shorthands built on it append are gathered,
  // and each table is then written with one open, in the order the tables were first
  // named: for data of thousands of records. rows() does not see gathered rows.
  class Bulk {
   public:
    explicit Bulk(DataDir& d);
    ~Bulk();
    Bulk(const Bulk&) = delete;
    Bulk& operator=(const Bulk&) = delete;

   private:
    DataDir& d_;
    std::unique_ptr<std::vector<std::pair<std::string, std::vector<Row>>>> gathered_;  // held by the outermost
  };
  // Sets fields of the one parameter record.
  void param(const Row& fields);
  // Every row of a table in record order, fields by name (upper case).
  std::vector<Row> rows(const std::string& table) const;
  // Every record of a table in record order, the deleted ones too, each with the field "*"
  // holding whether it is deleted.
  std::vector<Row> records(const std::string& table) const;

  // Shorthands; codes are given as stored.
  void site(const std::string& code, const std::string& name, const std::string& postcode = {},
            const std::string& city = {}, const std::string& street = {});
  void group(const std::string& code, const std::string& name, const std::string& site = {});
  void person(const std::string& code, const std::string& name, const std::string& group = {}, Row extra = {});
  // A person who pays by bank direct debit (payment mode "2") from the account, known to the
  // bank by the payer id, invoiced to the addressee.
  void debitPayer(const std::string& code, const std::string& name, const std::string& group,
                  const std::string& addressee, const std::string& account, const std::string& payerId);
  void menu(const std::string& code, const std::string& name, const std::string& rev = "  E  ");
  void groupMenu(const std::string& group, const std::string& menu);
  void feeType(const std::string& code, const std::string& name);
  void rate(const std::string& menu, const std::string& feeType, double fee, platform::Date from);
  void discount(const std::string& person, const std::string& code, platform::Date from);
  // A billing line of inka.
  void billingLine(const std::string& person, platform::Date day, const std::string& zarva = " ", double tadag = 0,
                   double stadag = 0, const std::string& utalt = " ");
  // A calendar month: letters of STNAP, one per day ("." working day); blanks beyond the
  // month's days.
  void month(int year, int month, const std::string& letters);
  // A month whose weekdays are working days and weekends "S" and "V".
  void workMonth(int year, int month);
  // A payment mode; an installed mode of the same code is deleted first.
  void paymentMode(const std::string& code, const std::string& name, int bankDays);
  // Deletes every row of a table (the installed ones too).
  void clear(const std::string& table);
  // Deletes the rows whose field holds the value (trailing blanks ignored; a number field
  // by the value's number).
  void remove(const std::string& table, const std::string& field, const std::string& value);
  void invoice(const std::string& person, double total, int status, double number = 0);
  void payment(const std::string& person, double amount, double invoiceNumber = 0);
  // A payment of befizet against the invoice of the year, on the day, of the type ("1"
  // transfer, "2" meal voucher, "3" cash), with the person's addressee code.
  void payment(const std::string& person, double amount, double invoiceNumber, const std::string& year,
               platform::Date day, const std::string& type, const std::string& addressee = {});
  // A day order of igtorzs: the person's group and site, the menu of the first meal.
  void dayOrder(const std::string& person, const std::string& group, const std::string& site, platform::Date day,
                const std::string& menu1 = "0001");

  // Every file of the data directory by name, with its bytes (folders left out).
  std::map<std::string, std::string> files() const;
  // Puts the data directory's files back as files() had them (files made since removed);
  // the caller closes the tables first.
  void putBack(const std::map<std::string, std::string>& files) const;
  // What is wrong with the indexes the catalogue gives a table ("" when nothing): a mark of
  // changes in flight left on it, an entry naming no record or a record under another key,
  // a record without its entry. Every entry of every index is compared with its record.
  // mark false: a mark left is no fault (the next start's index check answers it), the
  // entries are compared all the same.
  std::string indexFaults(const std::string& table, bool mark = true) const;
  // A row of the fee-setting history archivt (kind "ETKEZES", "ETKEBIZ", "EBEDSZA", "EBEDBIZ").
  void history(const std::string& person, const std::string& kind, const std::string& value, platform::Date from);
  // A day record of igtorzs: the menus of the meal slots in order and their fees.
  void dayRecord(const std::string& person, platform::Date day, const std::vector<std::string>& menus,
                 const std::vector<double>& fees, const std::string& feeType = "1");
  // A day record of igtorzs as a group's order: with the group code IKOD.
  void groupDayRecord(const std::string& person, const std::string& group, platform::Date day,
                      const std::vector<std::string>& menus, const std::vector<double>& fees);
  // A day record of igtorzs with its site and group: the menus of the meal slots in order,
  // their fees and the fee type.
  void siteDayRecord(const std::string& person, const std::string& group, const std::string& site,
                     platform::Date day, const std::vector<std::string>& menus, const std::vector<double>& fees,
                     const std::string& feeType = "1");
  // A billing line of inka for one menu with its fee type, closing mark, state letter and
  // refund flag.
  void feeLine(const std::string& person, platform::Date day, const std::string& menu, const std::string& feeType,
               double tadag, const std::string& zarva = " ", const std::string& utalt = " ", bool refunded = false);
  // A billing line of inka for one menu.
  void menuLine(const std::string& person, platform::Date day, const std::string& menu, double tadag,
                const std::string& zarva = " ", double stadag = 0, const std::string& utalt = " ",
                const std::string& invoice = {});
  // A lunch-delivery price of kiszall.
  void delivery(const std::string& code, const std::string& name, double price);
  // The one organisation record of cnev (added when the table has none).
  void company(const Row& fields);
  // A VAT rate of afa; the inverse percent as the form computes it.
  void vatRate(const std::string& code, int order, const std::string& text, const std::string& fullText,
               double percent);
  // An invoice addressee of szamla.
  void addressee(const std::string& code, const std::string& name, const std::string& postcode = {},
                 const std::string& city = {}, const std::string& street = {});
  // The value text of a system constant of fixmem (the row exists in every data directory).
  void constant(int number, const std::string& value);
  // The owner firm's one record (cnev) and its bank record (otp_cnev), written over or added.
  void company(const std::string& name, const std::string& postcode, const std::string& city,
               const std::string& street, const std::string& taxNumber, const std::string& bank = {},
               const std::string& account = {});
  // One item line of an invoice (szlatet).
  void invoiceItem(double serial, const std::string& year, int line, const std::string& vat, int vatOrder,
                   const std::string& name, double quantity, double price, double gross,
                   const std::string& unit = "db");
  // An invoice header of szlafej with its number as serial and invoice number, its year,
  // person, addressee, payment mode, total (gross too) and status; further fields by name.
  void invoiceHead(double number, const std::string& year, const std::string& person, const std::string& addressee,
                   const std::string& mode, double total, int status, Row extra = {});
  // An item of szlatet of the invoice (serial and year): the line number, article, text,
  // VAT code and order, quantity, net price, gross and item status.
  void invoiceLine(double number, const std::string& year, int line, double quantity, double price, double gross,
                   int status = 1, Row extra = {});
  // A care rate of szocgond.
  void careRate(const std::string& code, const std::string& name, double rate);
  // A month of care hours of roro.
  void careRow(const std::string& person, platform::Date month, const std::string& code, double hours,
               double payable, const std::string& zarva = " ");
  // A meal-voucher row of utalvany.
  void voucher(const std::string& person, const std::string& month, double amount, const std::string& zarva = " ");
  // An issued invoice header of szlafej: person (EKAZON and EPART), year, number, date,
  // total, status (2 issued, 5 paid, 3 cancelled, 8 storno, ...) and payment-mode code.
  void issuedInvoice(const std::string& person, const std::string& year, double number, platform::Date date,
                     double total, int status = 2, const std::string& mode = "1");
  // A cancelled invoice (status 3) with its storno document (status 8, the total negated)
  // of the same date.
  void cancelledInvoice(const std::string& person, const std::string& year, double number, double stornoNumber,
                        platform::Date date, double total, const std::string& mode = "1");
  // An invoice header of szlafej still to be judged as owed: person (EKAZON and EPART), year,
  // number, invoice date, due date, total, amount paid so far and status.
  void owedInvoice(const std::string& person, const std::string& year, double number, platform::Date date,
                   platform::Date due, double total, double paid, int status = 2);
  // The letter texts of szov: the opening and closing memos, the signer and the position.
  void reminderTexts(const std::string& opening, const std::string& closing, const std::string& signer,
                     const std::string& position);
  // A payment of befizet on a person's invoice: its year and number, the date, the amount and
  // the type ("1" transfer or debit, "2" meal voucher, "3" cash).
  void paymentOn(const std::string& person, const std::string& year, double invoice, platform::Date date,
                 double amount, const std::string& type = "3");
  // Sets keys of a section of the program's INI file (inifi), creating what is missing.
  void iniEntries(const std::string& section, const std::vector<std::pair<std::string, std::string>>& entries);
  // Replaces the texts of the letters (szov) by these records (ADAT, MEMSZOV), in order.
  void letterTexts(const std::vector<Row>& records);
  // A system constant of fixmem with its type, length, decimals and check expression (an
  // installed row of that number is replaced).
  void constantRow(int number, const std::string& caption, const std::string& value, const std::string& type,
                   int length, int decimals = 0, const std::string& check = {}, const std::string& help = {});
  // A monthly correction item of korrek.
  void correction(const std::string& person, int year, int month, double amount, const std::string& article,
                  const std::string& text, const std::string& vat = "F");
  // A legal predecessor of cnevelod.
  void predecessor(platform::Date from, platform::Date to, const std::string& name, const std::string& taxNumber = {},
                   const std::string& account = {}, const std::string& town = {});
  // An item of an invoice (szlatet) with its article and VAT codes and its gross amount.
  void articleItem(double number, const std::string& year, int line, const std::string& article,
                   const std::string& vat, double gross);
  // An article of cikk.
  void article(const std::string& code, const std::string& name);
  // Table user of the multi-user environment (USERID C 4, USERNEV C 20, USERPSW C 30) with
  // its catalogue rows and index files: USER1 on the name, USER2 (the second order) on the id.
  void multiUserTable(const std::vector<Row>& rows);
  // Sets fields of the organisation's bank record (otp_cnev), adding it when there is none.
  void bankData(const Row& fields);
  // Marks the row of that record number deleted (as a storno or a posting leaves it).
  void deleteRow(const std::string& table, long recno);
  // Puts bytes into a field of record recno as another program would, past the engine (a
  // value its field may not hold: "  4?0" in a number); bytes as wide as the field.
  void fieldBytes(const std::string& table, long recno, const std::string& field, const std::string& bytes) const;
  // Makes a table without index files anew and empty, with its structure in that edition
  // (the organisation's code in cnev is shorter in one edition).
  void editionTable(const std::string& table, const std::string& edition);

 private:
  // Sets fields of a one-record table, adding its record when it has none.
  void one(const std::string& table, const Row& fields);
  // A row of igtorzs: the menus of the meal slots in order, their fees, the fee type (when given).
  static Row dayRow(const std::string& person, platform::Date day, const std::vector<std::string>& menus,
                    const std::vector<double>& fees, const std::string& feeType);

  // The directory settings (pub_ut, ...) pointing into the directory.
  void settings() const;

  // A directory an earlier test left, put back, or a fresh copy (see templateInto in appdata.cpp).
  std::unique_ptr<TempDir> dir_;
  FastOpens fast_;
  // Each file's time of change as the template's copy left it, by its path in the directory.
  std::map<std::string, std::int64_t> renewed_;
  std::vector<std::pair<std::string, std::vector<Row>>>* gathered_ = nullptr;
};

// Records every message box while it lives; answers from a queue of button numbers, the
// box's default button when the queue is empty.
class Boxes {
 public:
  Boxes();
  ~Boxes();
  Boxes(const Boxes&) = delete;
  Boxes& operator=(const Boxes&) = delete;
  std::vector<kerno::MessageBoxRequest>& shown();
  std::vector<std::string> texts() const;
  void answer(int button);
  // Drops the answers no box took (a task that ended before its question): they would
  // answer the next task's boxes.
  void dropAnswers();
  // Runs before each box is answered (another workstation acting while the user reads it).
  void whenShown(std::function<void(const kerno::MessageBoxRequest&)> hook);
  // From now on a box, like one on screen, dispatches the events waiting in the queue
  // before it is answered (its own modal loop runs them).
  void dispatchWhileShown();

 private:
  struct Recorder;
  std::shared_ptr<Recorder> recorder_;
  std::shared_ptr<kerno::MessageBoxPresenter> previous_;
};

// Runs work as a menu row runs its task: a task stopped (by damage, say) ends there with its
// box, never past the caller. The answers no box took are dropped, and a dialog the work ran
// from and left open is closed, as the clerk closes it.
void runAsMenuTask(Boxes& boxes, const std::function<void()>& work);

// The next start after a break, as far as what a dead process left goes: the file
// replacements it left finished or undone, then the journal's dead units undone; every
// line told on the way, one a line (the boxes recorded before are dropped).
std::string saidAtTheNextStart(Boxes& boxes);

// The program's clock stands on the day (at ten in the morning, and runs on) while this
// lives: a test of what the program offers for today knows today. Afterwards the clock is
// back on the test run's own day.
class FixedClock {
 public:
  explicit FixedClock(platform::Date day);
  ~FixedClock();
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;
};

// Gives the file (its name found without regard to case, as the program finds it) the
// modification time of that local day and second: what the program reads off a file's
// date is then known, whatever the machine's clock says.
void setFileTime(const std::string& file, platform::Date day, int secondOfDay);

}  // namespace apptest
