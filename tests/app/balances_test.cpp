// The recalculation of the persons' balances.
#include <gtest/gtest.h>

#include "app/common/balances.h"
#include "appdata.h"
#include "platform/core/error.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/strings.h"
#include "proclib/syssvc/error_sys.h"

using platform::Value;

namespace {

class Balances : public ::testing::Test {
 protected:
  void SetUp() override {
    d.person("00001", "Kiss Anna", "001", {{"PASZKI", Value(999)}, {"PADBKI", Value(9)}});
    d.person("00002", "Nagy Béla", "001", {{"TOROLT", Value("*")}});
    d.person("00003", "Tóth Cili", "001", {{"PASZBE", Value(5)}});
    d.person("00004", "Vas Dani", "001");
    d.invoice("00001", 1000, 2, 1);
    d.invoice("00001", 500, 1, 2);   // prepared, not printed: counted
    d.invoice("00001", 300, 9, 3);   // correcting: counted
    d.invoice("00002", 800, 3, 4);   // cancelled original ...
    d.invoice("00002", -800, 8, 5);  // ... and its storno: neither counted
    d.invoice("00002", 200, 6, 6);
    d.payment("00001", 1000, 1);
    d.payment("00003", 250, 0);
    d.payment("00003", 50, 0);
  }
  std::map<std::string, std::string> figures() const {
    std::map<std::string, std::string> out;
    for (const auto& r : d.rows("atorzs")) {
      std::string f;
      for (const char* name : {"PASZKI", "PADBKI", "PASZBE", "PADBBE"})
        f += std::to_string(static_cast<long>(r.at(name).num())) + " ";
      out[platform::TRIM(r.at("KOD").text())] = f;
    }
    return out;
  }
  apptest::DataDir d;
  apptest::Boxes boxes;
};

TEST_F(Balances, NoWritesNothingAndLogsNothing) {
  boxes.answer(2);
  const auto before = figures();
  dorvanw::PEGYJAV();
  EXPECT_EQ(figures(), before);
  EXPECT_TRUE(d.rows("esemeny").empty());
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Indulhat a partner egyenleg újraszámolása? ");
  EXPECT_EQ(boxes.shown()[0].defaultButton, 2) << "No is the default";
}

TEST_F(Balances, YesOverwritesEveryPersonsFiguresFromInvoicesAndPayments) {
  boxes.answer(1);
  dorvanw::PEGYJAV();
  EXPECT_EQ(figures(), (std::map<std::string, std::string>{{"00001", "1800 3 1000 1 "},
                                                           {"00002", "200 1 0 0 "},
                                                           {"00003", "0 0 300 2 "},
                                                           {"00004", "0 0 0 0 "}}));
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[1].text, "Az átszámolás elkészült!");
  EXPECT_EQ(boxes.shown()[1].title, "Vége");
  const auto log = d.rows("esemeny");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(platform::TRIM(log[0].at("ESZOV").text()), "Partner egyenleg újraszámolása");
  EXPECT_EQ(log[0].at("EKIT").text(), "A    ");
}

// An invoice total that is no number (a byte another program put there) would be read as
// its leading digits and written as the person's balance: told as the damage of the invoice
// table, and no balance is written from it.
TEST_F(Balances, ATotalThatIsNoNumberIsToldAsDamageAndNoBalanceIsWritten) {
  d.fieldBytes("szlafej", 1, "ESZOSSZ", "      1?00");
  boxes.answer(1);
  const auto before = figures();
  std::string told;
  try {
    dorvanw::PEGYJAV();
  } catch (const platform::RuntimeError& e) {
    told = kerno::failureForUser(e.error());
  }
  // The field by what the lists call it, not by its name in the file.
  EXPECT_NE(told.find("szlafej.dbf: sérült tábla: egyik rekordjában a számla végösszege helyén \"      1?00\" áll"),
            std::string::npos) << told;
  EXPECT_EQ(told.find("ESZOSSZ"), std::string::npos) << told;
  EXPECT_EQ(figures(), before);
}

}  // namespace
