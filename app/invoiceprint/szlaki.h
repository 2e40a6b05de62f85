#pragma once
// The invoice print: SZLAKI draws one stored invoice (szlafej, its items in szlatet) on the
// drawing object of a graphic list - the header on every page (title, marks, logos, seller
// and buyer, dates, column heads), the items grouped by VAT rate with a summary line per
// rate, the totals, the amount payable in figures and in words, the closing block with the
// forint VAT analysis and, in layouts W and X, a filled-in postal cheque at the foot.
//
// Amounts are kept in whole hundredths while the invoice is summed, so that quantity times
// unit price, the run sums, the deduction and the forint conversion come out exact; they
// are rounded half away from zero only where the invoice rounds them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/common/printparams.h"

namespace kerno {
class MyPreview;
}

namespace dorvanw::invoiceprint {

// The font numbers an invoice task makes on its list.
struct InvoiceFonts {
  int Fszfej = 0;   // title
  int Ffej = 0;     // header values
  int Fbianko = 0;  // header labels
  int Ftet = 0;     // item text ("10.Times New Roman")
  int Ftetb = 0;    // the same in bold
  int Ftetc = 0;    // small text
  int Fsor = 0;     // cheque, large (pub_fontcsekk)
  int Fsork = 0;    // cheque, small (pub_fontkcsekk)
};

// Makes the invoice fonts on a list; the cheque fonts are made for every layout, so that
// whatever task prints in layout W or X finds them.
InvoiceFonts makeInvoiceFonts(kerno::MyPreview& ops);

// What the calling task holds for the print: its settings (FIXMEM), its fonts and, in block
// mode, the names of the page fragments and the y of the copy note line.
struct InvoicePrintTask {
  InvoicePrintSettings settings;
  InvoiceFonts fonts;
  std::vector<std::string> finev;
  double pld_ypos = 0;
};

// SZLAKI(task, serial, kind, negate, copy note, block mode, copy flag, drawing object):
// prints the invoice with ESORSZ serial (szlafej positioned on it, szlatet open in its
// order SZLATET2). kind: 1 invoice, 2 advance, 3 correcting, 4 copy of a cancelled one,
// 6 sample, 8 storno. Returns {total net, total gross, amount payable}.
std::array<double, 3> SZLAKI(InvoicePrintTask& task, double serial, int kind, bool negate,
                             const std::optional<std::string>& note, std::optional<bool> block,
                             std::optional<bool> copy, kerno::MyPreview& ops);

// TAGOLAS(amount, length, [decimals 0], [group "."], [decimal ","]): the amount right-aligned
// with its integer digits grouped by three.
std::string TAGOLAS(double amount, int length, int decimals = 0,
                    const std::optional<std::string>& group = std::nullopt,
                    const std::optional<std::string>& decimal = std::nullopt);

// SZBETU(number, letter): the invoice number with its series letter, 12 characters.
std::string SZBETU(double number, const std::string& letter);

// FADOSZOV(applies, layout): the tax statement lines (none when it does not apply).
std::vector<std::string> FADOSZOV(bool applies, const std::string& layout);

// The seller's name over two lines of at most 24 characters (the first keeps a blank after
// each word it took).
std::array<std::string, 2> splitSellerName(const std::string& name);

// The check digit of a cheque payer identifier (Luhn; a non-digit counts as 0).
char payerCheckDigit(const std::string& identifier);

// NYELV(language, key): the translated invoice text; the system holds no translations.
std::string NYELV(const std::string& language, const std::string& key);

// The advertising lines of the invoice. No storage for them exists, so no line is in use.
std::vector<std::string> SZLAREKLAM();
std::vector<std::string> SZLAREKLAMQ();

// The postal cheque's data, in the order the closing block builds it.
struct ChequeData {
  double amount = 0;
  std::string reference1;
  std::string reference2;
  std::string payer;
  std::array<std::string, 4> address{};
};
// CSEKGR1: fills in the postal cheque at the foot of the page (pub_cseb, pub_csea shift it).
void CSEKGR1(kerno::MyPreview& ops, const ChequeData& data, int large, int small);

// One row of an invoice's VAT table: the rate's texts, its net and VAT on the invoice in
// hundredths, and whether it occurs.
struct VatRow {
  std::string shortText;  // SZOV
  std::int64_t net = 0;
  std::int64_t vat = 0;
  std::string name;       // SZOV2
  double percent = 0;     // BSZ
  bool used = false;
  std::string code;       // KOD
};
// FTBLOKK: the forint VAT analysis of the invoice (szlafej current) when it is due.
void FTBLOKK(kerno::MyPreview& ops, std::vector<VatRow>& rows, const InvoicePrintTask& task);

// The directory the invoice bitmaps ("minta.bmp", "sztorno.bmp", "logo.bmp") are read from:
// the directory of the run's settings file, else the current directory.
std::string invoiceBitmapDirectory();

// Puts the invoice print rows (F_SZKEP ... F_MEGSOR) missing from fixmem and the sample and
// storno marks missing from the bitmap directory in place, from the installation data.
// Returns the names added.
std::vector<std::string> seedInvoicePrintData(const std::string& installDir);

}  // namespace dorvanw::invoiceprint
