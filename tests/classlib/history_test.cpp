#include <gtest/gtest.h>

#include "classlib/appsvc/history.h"
#include "classlib/appsvc/settings.h"
#include "classlib/appwin/historymenu.h"
#include "classlib/sysutil/inifile.h"
#include "platform/time/dates.h"

using namespace vexa2;
using platform::Args;
using platform::Value;

namespace {
// A history menu that records what the list asks of it.
class Menu : public platform::Object {
  PLATFORM_CLASS();

 public:
  std::vector<std::string> calls;
};
const platform::ClassInfo& Menu::staticClassInfo() {
  auto record = [](const char* what) {
    return platform::MessageFn([what](platform::Object& o, const Args& a) {
      dynamic_cast<Menu&>(o).calls.push_back(std::string(what) + " " + a[0].object()->send("MenuCaption").textOr());
      return Value();
    });
  };
  static const platform::ClassInfo& info =
      platform::ClassDef("TestHistoryMenu").method("AddItem", record("add")).method("DelItem", record("del")).done();
  return info;
}

std::vector<std::string> captions(const kvHistory& h) {
  std::vector<std::string> out;
  for (const auto& e : h.Entries()) out.push_back(e->MenuCaption() + "#" + std::to_string(e->MenuID()));
  return out;
}
using Strings = std::vector<std::string>;
}  // namespace

TEST(History, FullListReplacesTheOldestAndKeepsIds) {
  auto menu = std::make_shared<Menu>();
  setHistoryMenu(menu);
  MAXHISTORY(3);
  kvHistory h;
  h.Init();
  MAXHISTORY(10);
  auto a = h.AddEntry("Partners", Value(1));
  EXPECT_EQ(h.AddEntry("partners", Value(2)), a);  // the same caption: kept as it was
  EXPECT_EQ(a->cargo.numOr(0), 1);
  h.AddEntry("B");
  h.AddEntry("C");
  h.AddEntry("D");
  EXPECT_EQ(captions(h), (Strings{"B#2", "C#3", "D#1"}));
  EXPECT_EQ(a->Status(), 0);
  EXPECT_EQ(a->MenuCaption(), "");
  EXPECT_EQ(h.GetEntry(1)->MenuCaption(), "D");
  h.DelEntry(1);
  EXPECT_EQ(captions(h), (Strings{"C#3", "D#1"}));
  h.AddEntry("E");
  EXPECT_EQ(captions(h), (Strings{"C#3", "D#1", "E#3"}));
  EXPECT_EQ(h.GetEntry(3)->MenuCaption(), "C");
  EXPECT_EQ(menu->calls, (Strings{"add Partners", "add B", "add C", "del Partners", "add D", "del B", "add E"}));
  h.DelEntry();
  EXPECT_TRUE(h.Entries().empty());
  EXPECT_EQ(menu->calls.back(), "del C");
  setHistoryMenu(nullptr);

  // Entries take the callback the list held when they were made.
  int ran = 0;
  h.Activate(Value::block([&](const Args&) { return Value(++ran); }));
  auto x = h.AddEntry("X");
  x->Activate().eval(Args{Value(platform::ObjectPtr(x))});
  EXPECT_EQ(ran, 1);
  h.Activate(Value());
  EXPECT_EQ(h.AddEntry("Y")->Activate().eval(Args{}).isNil(), true);
}

TEST(History, SavedAsTypedLinesAndRestored) {
  auto ini = std::make_shared<kvInifile>();
  ini->Init("");
  kvHistory h;
  h.Init();
  h.AddEntry("Partners", Value::array({Value(true), Value(12), Value(platform::Date::fromYmd(2004, 3, 1)),
                                       Value("abc ")}));
  h.AddEntry("Plain", Value(5));
  h.AddEntry("Odd", Value::array({Value(" lead"), Value("a;b"), Value("$N7"), Value(false), Value(2.5)}));
  h.AddEntry("Note", Value::array({Value("x//y")}));
  EXPECT_FALSE(h.SaveHistory(nullptr, "HISTORY"));
  ASSERT_TRUE(h.SaveHistory(ini, "History"));
  const Value lines = ini->GetEntry("History");
  ASSERT_TRUE(lines.isArray());
  EXPECT_EQ(lines.items()[0].textOr(), "Partners;$L1;$N12;$D2004.03.01;abc ;");
  EXPECT_EQ(lines.items()[1].textOr(), "Plain;");

  kvHistory back;
  back.Init();
  ASSERT_TRUE(back.RestoreHistory(ini, "History"));
  ASSERT_EQ(back.Entries().size(), 4u);
  const Value& c = back.Entries()[0]->cargo;
  ASSERT_EQ(c.items().size(), 4u);
  EXPECT_TRUE(c.items()[0].logical());
  EXPECT_EQ(c.items()[1].num(), 12);
  EXPECT_EQ(c.items()[2].date(), platform::Date::fromYmd(2004, 3, 1));
  EXPECT_EQ(c.items()[3].text(), "abc");
  EXPECT_TRUE(back.Entries()[1]->cargo.isArray());
  EXPECT_TRUE(back.Entries()[1]->cargo.items().empty());
  const Value& odd = back.Entries()[2]->cargo;
  ASSERT_EQ(odd.items().size(), 6u);  // "a;b" comes back as two parts
  EXPECT_EQ(odd.items()[0].text(), " lead");
  EXPECT_EQ(odd.items()[3].num(), 7);
  EXPECT_FALSE(odd.items()[4].logical());
  EXPECT_EQ(odd.items()[5].num(), 2.5);
  EXPECT_EQ(back.Entries()[3]->cargo.items()[0].text(), "x");
  EXPECT_EQ(back.Entries()[3]->MenuID(), 4);

  // Restoring again appends with the same ids; a missing section restores nothing.
  back.RestoreHistory(ini, "History");
  EXPECT_EQ(back.Entries().size(), 8u);
  EXPECT_EQ(back.Entries()[4]->MenuID(), 1);
  EXPECT_TRUE(back.RestoreHistory(ini, "Nothing"));
  EXPECT_EQ(back.Entries().size(), 8u);
}
