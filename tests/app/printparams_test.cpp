// Invoice print settings, the number of copies and the paper orientation warning.
#include <gtest/gtest.h>

#include "app/common/printparams.h"
#include "appdata.h"
#include "valueinput.h"
#include "platform/core/memvar.h"
#include "platform/sys/ini.h"
#include "classlib/sle/kvsle.h"
#include "proclib/msgbox/adatbe.h"
#include "proclib/syssvc/dates.h"
#include "platform/gui/harness.h"
#include "steps.h"

using platform::Value;
using namespace dorvanw;

namespace {

TEST(PrintParams, FixmemConvertsEachSettingByItsType) {
  apptest::DataDir d;
  // Taken before any row is added, since afterwards the table is no longer empty in either case.
  const bool installedRows = !d.rows("fixmem").empty();
  // Numbered after the installed rows, so that these are read last and decide.
  int number = 900;
  // The number is raised before use, so the fourteen rows below get 901 to 914 in the order they
  // are listed.
  auto row = [&number](const char* name, const char* value) {
    return apptest::Row{{"ANEV", Value(name)}, {"AERT", Value(value)}, {"ASORSZ", Value(++number)}};
  };
  // The values carry stray blanks and different spellings on purpose: " I " and "Igen" both mean
  // yes, and "  R  " must come out as "R".
  d.add("fixmem", {row("F_SZKEP", "  R  "), row("F_SZFM", " 12.5"), row("F_SZAM", "300"), row("F_SZPN", " I "),
                   row("F_SZPA", "Igen"), row("F_SZVAZ", "i"), row("F_PLDSZ", "2"), row("F_MASSZ", "1"),
                   row("F_MTIZ", "3"), row("F_ETIZ", "2"), row("F_FTBL", "Nem"), row("F_DEVBL", "N"),
                   row("F_VTEP", " E"), row("F_OTHER", "I")});
  const InvoicePrintSettings s = FIXMEM();
  EXPECT_EQ(s.pub_szkep, "R");
  EXPECT_EQ(s.pub_szfm, 12.5);
  EXPECT_EQ(s.pub_szam, 300);
  EXPECT_EQ(s.pub_szpn, true);
  EXPECT_EQ(s.pub_szpa, true);
  EXPECT_EQ(s.pub_szvaz, false) << "a lower-case i is not yes";
  EXPECT_EQ(s.pub_pldsz, 2);
  EXPECT_EQ(s.pub_massz, 1);
  EXPECT_EQ(s.pub_mtiz, 3);
  EXPECT_EQ(s.pub_etiz, 2);
  EXPECT_EQ(s.pub_ftbl, false);
  EXPECT_EQ(s.pub_devbl, true) << "the row's presence alone";
  EXPECT_EQ(s.pub_vtep, "E");
  if (!installedRows) {
    apptest::DataDir empty;
    const InvoicePrintSettings none = FIXMEM();
    EXPECT_FALSE(none.pub_szkep.has_value());
    EXPECT_FALSE(none.pub_devbl.has_value());
  }
}

// Answers the input dialog from a list (NIL: cancelled) and keeps the requests.
using apptest::Inputs;

TEST(PrintParams, CopiesAndDuplicatesAreAskedAndCancellingCallsThePrintOff) {
  {
    Inputs in({Value(3)});
    // The 7 is a marker: if the duplicates question were asked or the number reset, it would not
    // survive the call.
    int copies = 2, duplicates = 7;
    PLD_BE(1, {}, copies, duplicates, 2, 1);
    EXPECT_EQ(copies, 3);
    EXPECT_EQ(duplicates, 7) << "more than one copy: no duplicates asked";
    ASSERT_EQ(in.requests.size(), 1u);
    EXPECT_EQ(in.requests[0].text, "Kérem a példányszámot megadni");
    EXPECT_EQ(in.requests[0].label, "Példányszám:");
    // Two digits are the most this picture lets in, which agrees with the length of 2 and the
    // upper limit of 99.
    EXPECT_EQ(in.requests[0].picture, "@K 99");
    EXPECT_EQ(in.requests[0].length, 2);
    EXPECT_EQ(in.requests[0].value.num(), 2);
    EXPECT_FALSE(in.requests[0].valid.eval(platform::Args{Value(0)}).logical()) << "below the least";
    EXPECT_TRUE(in.requests[0].valid.eval(platform::Args{Value(1)}).logical());
  }
  {
    // One copy is the answer that brings up the second question, so two answers are needed. The
    // duplicates offered are the 1 passed as the last argument, not the 0 held in the variable.
    Inputs in({Value(1), Value(2)});
    int copies = 2, duplicates = 0;
    PLD_BE(1, {}, copies, duplicates, 2, 1);
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(duplicates, 2);
    ASSERT_EQ(in.requests.size(), 2u);
    EXPECT_EQ(in.requests[1].text, "Kérem a másolatszámot megadni");
    EXPECT_EQ(in.requests[1].label, "Másolatszám:");
    EXPECT_EQ(in.requests[1].value.num(), 1);
    EXPECT_FALSE(in.requests[1].valid.eval(platform::Args{Value(0)}).logical());
  }
  {
    // A new installation's defaults of 0 offer the least number, and a refused number is
    // told by the input dialog.
    Inputs in({Value(1), Value(1)});
    int copies = 0, duplicates = 0;
    PLD_BE(1, {}, copies, duplicates, 0, 0);
    ASSERT_EQ(in.requests.size(), 2u);
    EXPECT_EQ(in.requests[0].value.num(), 1);
    EXPECT_EQ(in.requests[1].value.num(), 1);
    EXPECT_TRUE(in.requests[0].ownErrorMessage);
    EXPECT_TRUE(in.requests[1].ownErrorMessage);
    EXPECT_EQ(duplicates, 1);
  }
  // An empty list cancels at the first question; a single 1 answers the copies and cancels at the
  // duplicates. Both must end with 0 copies, even though the second had already been given a valid
  // number.
  for (const std::vector<Value>& answers : {std::vector<Value>{}, std::vector<Value>{Value(1)}}) {
    Inputs in(answers);
    int copies = 2, duplicates = 0;
    PLD_BE(1, {}, copies, duplicates);
    EXPECT_EQ(copies, 0) << "cancelled after " << answers.size() << " answers";
  }
}

// The copies question's own dialog refuses a number the print cannot take and says which
// it takes, then takes the one typed next.
TEST(PrintParams, ARefusedNumberOfCopiesIsToldWithTheNumbersTheQuestionTakes) {
  namespace harness = platform::gui::harness;
  harness::ensureApplication();
  apptest::Boxes boxes;
  // The input in use is kept before installAdatbeInput puts the real dialog in its place, so that
  // it can be set back after the call.
  kerno::ValueInput before = kerno::setValueInput({});
  kerno::installAdatbeInput();
  auto steps = apptest::Steps::make(true);
  // The first function is the condition to wait for, a visible ABE window with status 1; the
  // second then acts on that window.
  steps->addWhen(
      [] {
        return !harness::findWindows([](const platform::gui::Window& w) {
                  return w.Status() == 1 && w.isVisible() && dynamic_cast<const kerno::ABE*>(&w) != nullptr;
                }).empty();
      },
      [] {
        auto found = harness::findWindows([](const platform::gui::Window& w) {
          return w.Status() == 1 && w.isVisible() && dynamic_cast<const kerno::ABE*>(&w) != nullptr;
        });
        auto a = std::dynamic_pointer_cast<kerno::ABE>(found.back());
        // The number is set in the field and abevalid called directly: 0 is refused and brings up
        // the message, 4 is accepted.
        a->get->SetData(Value(0));
        EXPECT_FALSE(a->abevalid());
        a->get->SetData(Value(4));
        EXPECT_TRUE(a->abevalid());
      });
  // The steps must be running before PLD_BE is called, because nothing else answers the dialog it
  // opens. One step is enough: with 4 copies the duplicates are not asked.
  steps->start();
  int copies = 2, duplicates = 0;
  PLD_BE(1, {}, copies, duplicates, 2, 0);
  steps->release();
  kerno::setValueInput(before);
  EXPECT_TRUE(steps->finished());
  EXPECT_EQ(copies, 4);
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Helytelen adatbevitel! Megadható: 1 - 99"});
}

TEST(PrintParams, OrientationWarningOnlyForTextListsOnTheWrongPaper) {
  apptest::DataDir d;
  apptest::Boxes boxes;
  platform::sys::IniFile ini;
  ini.set("Printer", "DefaultPrinter", "Lézer");
  // LAPALL learns the default printer's name from this file, found through the public inifi, so it
  // has to be saved before the first call.
  ASSERT_TRUE(ini.saveAs(platform::pub<std::string>("inifi")));
  std::pair<double, double> paper{2100, 2970};
  std::vector<std::string> asked;
  // The query holds paper and asked by reference. Assigning paper between calls changes what the
  // next LAPALL sees, and the previous query must be back before these locals go out of scope.
  const PaperQuery previous = setPaperQuery([&](const std::string& name) {
    asked.push_back(name);
    return paper;
  });

  platform::setPub("pub_graflist", Value(true));
  LAPALL("F");
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_TRUE(asked.empty()) << "graphic lists set up their own page";

  platform::setPub("pub_graflist", Value(false));
  LAPALL();
  EXPECT_TRUE(boxes.shown().empty()) << "portrait wanted, portrait paper";
  LAPALL("F");
  // Wider than high now means landscape, so "A" brings the second warning and "F" none.
  paper = {2970, 2100};
  LAPALL("A");
  LAPALL("F");
  paper = {2000, 2000};
  LAPALL("F");
  // The three boxes come from "F" on portrait paper, "A" on landscape and "F" on square paper, in
  // that order.
  ASSERT_EQ(boxes.shown().size(), 3u);
  EXPECT_EQ(boxes.shown()[0].text,
            "Az alapnyomtató (Lézer) jelenleg \"Álló\" lapra van állítva!\r"
            "A kiválasztott listát pedig csak \"Fekvő\" lapra fér el.");
  EXPECT_EQ(boxes.shown()[1].text,
            "Az alapnyomtató (Lézer) jelenleg \"Fekvő\" lapra van állítva!\r"
            "A kiválasztott listát pedig \"Álló\" lapra célszerű nyomtatni.");
  EXPECT_EQ(boxes.shown()[2].text, boxes.shown()[0].text) << "square paper counts as portrait";
  EXPECT_EQ(boxes.shown()[0].title, "Figyelem!");
  EXPECT_EQ(boxes.shown()[0].buttons.size(), 1u);
  EXPECT_EQ(asked.front(), "Lézer");
  setPaperQuery(previous);
  platform::setPub("pub_graflist", Value(true));
}

}  // namespace
