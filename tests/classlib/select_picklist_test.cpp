// The pick list: moves between and within its two lists, Save in both item forms, Cancel,
// the open-dialog refusal and the re-layout on resizing.

#include "classlib/select/picklist.h"
#include "platform/gui/gui_fixture.h"
#include "select_fixture.h"

namespace {

using platform::Value;
using vexa2::dlgPickList;
namespace gui = platform::gui;
namespace harness = gui::harness;

Value texts(std::initializer_list<const char*> items) {
  Value out = Value::array();
  for (const char* t : items) out.items().push_back(Value(t));
  return out;
}

std::vector<std::string> strings(const Value& v) {
  std::vector<std::string> out;
  for (const auto& t : v.items()) out.push_back(t.isArray() ? t.items()[0].textOr() : t.textOr());
  return out;
}

class PickList : public Gui {
 protected:
  std::shared_ptr<dlgPickList> made(Value left, Value right, bool resizable = false) {
    auto d = std::make_shared<dlgPickList>("Oszlopok", left, right, "Lehetséges", "Kiválasztott", resizable);
    d->create();
    harness::showAndActivate(*d);
    harness::runUntilIdle();
    return d;
  }
  static std::vector<std::string> shown(vexa2::kvListBox& l) { return strings(l.GetAllData(Value(1))); }
  static void ok(dlgPickList& d) { gui::PostAppEvent(gui::ev::Activate, Value(), Value(), d.pbOkay); }
  static void cancel(dlgPickList& d) { gui::PostAppEvent(gui::ev::Activate, Value(), Value(), d.pbCancel); }
};

TEST_F(PickList, ConfirmedMovesReachTheCallersArraysAndCancelledOnesDoNot) {
  // No arguments: the defaults, and OK changes nothing.
  Value confirmed = selecttest::choose<dlgPickList>([] { return vexa2::KVPICKLIST(); }, [](dlgPickList& d) {
    EXPECT_EQ(d.getTitle(), "Choice...");
    EXPECT_EQ(d.txtLeft->caption(), "&Possible");  // a hotkey for the list below
    EXPECT_EQ(d.txtRight->caption(), "&Selected");
    EXPECT_EQ(d.pbOkay->caption(), "&Rendben");
    EXPECT_EQ(d.pbCancel->caption(), "&Mégsem");
    EXPECT_EQ(d.pbRight->Tooltip(), "Jobbra");
    ok(d);
  });
  EXPECT_TRUE(confirmed.isLogical() && confirmed.logical());

  for (bool accept : {true, false}) {
    Value left = texts({"a", "b", "c"}), right = Value::array();
    Value nested;
    const Value result = selecttest::choose<dlgPickList>(
        [&] { return vexa2::KVPICKLIST("Oszlopok", left, right); },
        [&](dlgPickList& d) {
          nested = vexa2::KVPICKLIST();
          d.lbLeft->SelectItem(Value(2));
          d.Right();
          accept ? ok(d) : cancel(d);
        });
    EXPECT_EQ(nested.numOr(0), -1);
    EXPECT_EQ(result.logicalOr(true), accept);
    const std::vector<std::string> leftAfter = accept ? std::vector<std::string>{"a", "c"}
                                                      : std::vector<std::string>{"a", "b", "c"};
    const std::vector<std::string> rightAfter = accept ? std::vector<std::string>{"b"} : std::vector<std::string>{};
    EXPECT_EQ(strings(left), leftAfter);
    EXPECT_EQ(strings(right), rightAfter);
  }
}

TEST_F(PickList, PairsAreSavedAsNewArraysAndTheCallersStayAsTheyWere) {
  const Value left = Value::array({Value::array({"Név", 1}), Value::array({"Cím", 2})});
  const Value right = Value::array();
  auto d = made(left, right);
  EXPECT_EQ(shown(*d->lbLeft), (std::vector<std::string>{"Név", "Cím"}));
  d->lbLeft->SelectItem(Value(2));
  d->Right();
  d->Save();
  EXPECT_EQ(strings(left), (std::vector<std::string>{"Név", "Cím"}));
  EXPECT_TRUE(right.items().empty());
  ASSERT_EQ(d->aRight.items().size(), 1u);
  EXPECT_EQ(d->aRight.items()[0].items()[1].numOr(0), 2);
  EXPECT_EQ(strings(d->aLeft), std::vector<std::string>{"Név"});
}

TEST_F(PickList, MovesKeepTheirBlockAndOrderAndUpDownMoveOneItem) {
  auto d = made(texts({"a", "b", "c", "d"}), texts({"x", "y", "z"}));
  // Moved back without a mark on the left, an item goes to the end. (Moving b away marked
  // the item before it.)
  d->lbLeft->SelectItem(Value(2));
  d->Right();
  EXPECT_EQ(shown(*d->lbRight), (std::vector<std::string>{"x", "y", "z", "b"}));
  EXPECT_EQ(d->lbLeft->GetSelected(), std::vector<int>{1});
  d->lbLeft->SelectItem(Value(), Value(false));
  d->lbRight->SelectItem(Value(4));
  d->Left();
  EXPECT_EQ(shown(*d->lbLeft), (std::vector<std::string>{"a", "c", "d", "b"}));

  // Two marked on the left go as a block before the marked item on the right.
  d->lbLeft->SelectItem(Value(), Value(false));
  d->lbRight->SelectItem(Value(), Value(false));
  d->lbLeft->SelectItem(Value::array({1, 3}));
  d->lbRight->SelectItem(Value(2));
  d->Right();
  EXPECT_EQ(shown(*d->lbLeft), (std::vector<std::string>{"c", "b"}));
  EXPECT_EQ(shown(*d->lbRight), (std::vector<std::string>{"x", "a", "d", "y", "z"}));

  struct Case {
    std::vector<int> marked;
    bool up;
    std::vector<std::string> after;
    std::vector<int> markedAfter;
  } cases[] = {
      {{1}, true, {"x", "a", "d", "y", "z"}, {1}},       // the first cannot go up
      {{5}, false, {"x", "a", "d", "y", "z"}, {5}},      // the last cannot go down
      {{4}, false, {"x", "a", "d", "z", "y"}, {5}},      // the second to last goes to the end
      {{3, 4, 5}, true, {"x", "d", "a", "z", "y"}, {2}}, // only the topmost moves
  };
  for (const auto& c : cases) {
    d->lbRight->SelectItem(Value(), Value(false));
    for (int m : c.marked) d->lbRight->SelectItem(Value(m));
    c.up ? d->Up() : d->Down();
    EXPECT_EQ(shown(*d->lbRight), c.after);
    EXPECT_EQ(d->lbRight->GetSelected(), c.markedAfter);
  }
}

TEST_F(PickList, AResizableListReLaysOutAfterTheFirstNotification) {
  for (bool resizable : {false, true}) {
    auto d = made(texts({"a"}), Value::array(), resizable);
    const auto lbRight = d->lbRight->currentPos(), cancelPos = d->pbCancel->currentPos();
    const auto lbSize = d->lbLeft->currentSize();
    d->Resize({536, 337}, {600, 400});  // the first is only taken note of
    d->Resize({536, 337}, {637, 337});
    const double half = resizable ? 50 : 0, whole = resizable ? 101 : 0;
    EXPECT_EQ(d->lbLeft->currentSize().w, lbSize.w + half);
    EXPECT_EQ(d->lbRight->currentSize().w, lbSize.w + half);
    EXPECT_EQ(d->lbRight->currentPos().x, lbRight.x + half);
    EXPECT_EQ(d->pbCancel->currentPos().x, cancelPos.x + whole);
    d->destroy();
  }
}

}  // namespace
