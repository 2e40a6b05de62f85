#include "app/charging/chargelist.h"

#include "app/common/printparams.h"
#include "app/common/textlistshow.h"
#include "platform/core/memvar.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/textlist/document.h"

namespace dorvanw::charging {

using platform::Value;

namespace {

const char* kRejected = "Korábban a bank által elutasított terhelések";

std::string pubVer() {
  const auto v = platform::memvarGet("pub_ver");
  return v && v->isText() ? v->text() : std::string();
}

}  // namespace

ChargeList::ChargeList(bool trial)
    : trial_(trial),
      fejt_{platform::PADC(trial ? kTrialTitle : kTitle, 77), " ", " ",
            "  Megnevezés                              Mennyiség  Egységár    Bruttó", "  " + std::string(69, '~'),
            " "} {}

ChargeList::~ChargeList() = default;

void ChargeList::open() {
  if (doc_) return;
  // The version stays out of the list's page heading while the list exists.
  xv_ = pubVer();
  platform::setPub("pub_ver", Value(""));
  LAPALL();
  doc_ = std::make_unique<kerno::DOCUMENT>();
  doc_->setheader(fejt_);
  doc_->Title = trial_ ? kTrialTitle : kTitle;
  doc_->HeaderWidth = 77;
}

void ChargeList::S_LISTAIR(const ListRow& row, const std::string& suffix) {
  if (row.quantity == 0) return;
  const bool care = row.mark == "*";
  const std::string quantity = care ? platform::STR(row.quantity, 6, 2) : platform::STR(row.quantity, 5);
  ++wtetsor;
  std::string name, datePart;
  const std::string padded = platform::TRIM(row.text) + std::string(50, ' ');
  if (!platform::TRIM(suffix).empty()) {
    datePart = "  (" + platform::DTOC(row.day) + ")";
    name = platform::SUBSTR(padded, 1, 20) + suffix + std::string(15, ' ');
  } else {
    name = platform::SUBSTR(padded, 1, care ? 43 : 44);
  }
  const double unit = money(row.amount) / row.quantity;
  const double amount = platform::ROUND(row.quantity * unit, 0);
  wvege += cents(amount);
  embersor_.push_back("  " + name + quantity + platform::STR(unit, 10, 2) + platform::STR(amount, 10) + datePart);
}

void ChargeList::personBlock(const std::array<std::string, 4>& fmodnev, const std::string& fkod,
                             const std::string& wfkod, const std::string& ikod, const std::string& group,
                             const std::string& nameLine) {
  // Each payment mode's own name: a code outside "1" to "4" shows none.
  const std::string zz = fkod.size() == 1 && fkod[0] >= '1' && fkod[0] <= '4'
                             ? fmodnev[static_cast<std::size_t>(fkod[0] - '1')]
                             : std::string();
  const std::string csopfej = "*** " + ikod + "  " + group;
  fejt_[1] = platform::PADC(zz, 77);
  fejt_[5] = "<B+>" + csopfej + "<B->";
  const bool first = !doc_;
  open();
  if (!elso_ && !first) {
    if (xfkod_ != wfkod) {
      doc_->setheader(fejt_);
      doc_->NewPage();
    } else if (xikod_ != ikod) {
      doc_->setheader(fejt_);
      doc_->addline(" ");
      doc_->addline("<B+>" + csopfej + "<B->");
    }
  }
  xfkod_ = wfkod;
  xikod_ = ikod;
  elso_ = false;
  embersor_.push_back(nameLine);
}

void ChargeList::itemLines(const ChargeRun& run, const std::vector<ListRow>& other) {
  for (std::size_t i = 0; i < run.tmb.size(); ++i) {
    const MenuRow* rows[] = {&run.tmb[i], &run.ptmb[i], &run.ltmb[i]};
    const char* suffixes[] = {"         ", " (pót)   ", " (lemond)"};
    for (int k = 0; k < 3; ++k)
      S_LISTAIR({"", rows[k]->name, rows[k]->count, rows[k]->amount, rows[k]->last}, suffixes[k]);
  }
  for (const auto& row : other) S_LISTAIR(row, " ");
}

void ChargeList::closeBlock(bool charged) {
  const std::string total = std::string(35, ' ') + " Összesen: " + "  - - - - - - -" + platform::STR(money(wvege), 10);
  if (!charged) embersor_.push_back(total + " -nincs terhelés-");
  else if (wtetsor > 1) embersor_.push_back(total);
  if (!embersor_.empty()) {
    embersor_.back() += "<BE>";
    for (const auto& line : embersor_) doc_->addline(line);
    embersor_.clear();
  }
  wtetsor = 0;
  wvege = 0;
}

void ChargeList::summary(const std::vector<std::string>& lines) {
  fejt_[5].assign(1, ' ');
  fejt_[3].assign(1, ' ');
  if (!doc_) return;
  doc_->addline(" ");
  for (const auto& line : lines) doc_->addline(line);
}

void ChargeList::rejectedStart(bool volt) {
  fate_ = "XX";
  fejt_[1] = platform::PADC(kRejected, 77);
  if (volt && doc_) {
    doc_->setheader(fejt_);
    doc_->NewPage();
  }
}

void ChargeList::rejected(bool otp, const std::string& name, const std::string& id, double amount, bool again,
                          const std::string& fate) {
  open();
  const std::string b = "<B+>", e = "<B->";
  if (fate != fate_) {
    fate_ = fate;
    doc_->addline(" ");
    doc_->addline(b +
                  (again ? "Elutasitott terhelés újra küldése a banknak" : "Elutasitott terhelés befizetése készpénzzel") +
                  e);
    if (otp) doc_->addline(std::string(43, '-'));
    doc_->addline(" ");
  }
  const std::string shownId = otp ? platform::ALLTRIM(id) : platform::SUBSTR(id, 1, 10);
  if (again) {
    doc_->addline(b + name + e + (otp ? "  " : " ") + shownId + platform::STR(amount, 10) + " Ft");
    return;
  }
  doc_->addline("<BS>" + b + platform::TRIM(name) + e + "  " + shownId);
  doc_->addline(b + std::string(34, ' ') + " Fizetendő: " + platform::STR(amount, 10) + e +
                (trial_ ? " .............." : " ................"));
  doc_->addline((trial_ ? platform::REPLICATE("- ", 35) : std::string(77, '-')) + "<BE>");
}

void ChargeList::end() {
  if (!doc_) return;
  showTextList(*doc_);
  doc_->Destroy();
  doc_.reset();
  platform::setPub("pub_ver", Value(xv_));
}

}  // namespace dorvanw::charging
