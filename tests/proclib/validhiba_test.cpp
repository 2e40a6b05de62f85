// The reaction of data forms to a field that failed or passed its check, the check of a
// list of controls, and the small services beside them.

#include <gtest/gtest.h>

#include "classlib/appsvc/msgbox.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/sle/kvsle.h"
#include "guiscript.h"
#include "platform/core/memvar.h"
#include "platform/gui/controls.h"
#include "proclib/msgbox/validhiba.h"

using platform::Args;
using platform::Value;
namespace gui = platform::gui;
namespace harness = gui::harness;

namespace {

// An object with a validate method that answers as told and counts its calls.
class Checked : public platform::Object {
  PLATFORM_CLASS();

 public:
  explicit Checked(bool ok) : ok(ok) {}
  bool ok;
  int calls = 0;
};
const platform::ClassInfo& Checked::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("TestChecked")
          .method("validate", platform::MessageFn([](platform::Object& o, const Args& a) {
                    auto& c = dynamic_cast<Checked&>(o);
                    ++c.calls;
                    EXPECT_TRUE(a[0].logicalOr(false));
                    return Value(c.ok);
                  }))
          .done();
  return info;
}

class ValidHiba : public kernotest::KernoGuiTest {
 protected:
  void SetUp() override {
    KernoGuiTest::SetUp();
    kerno::setMessageBoxPresenter(boxes);
    platform::setPub("xfocus_col", Value(1));
    platform::setPub("xrequired_col", Value(2));
    platform::setPub("xdefault_col", Value(3));
    platform::setPub("xerror_col", Value(4));
    form = std::make_shared<gui::VygDialog>(gui::AppDesktop(), nullptr, gui::Point{50, 50}, gui::Size{400, 200});
    form->create();
    harness::showAndActivate(*form);
    field = std::make_shared<vexa2::kvSLE>(form->drawingArea(), nullptr, gui::Point{10, 120}, gui::Size{100, 20});
    field->create();
  }
  std::shared_ptr<vexa2::kvPushButton> button(const std::string& caption) {
    auto b = std::make_shared<vexa2::kvPushButton>(form->drawingArea(), nullptr, gui::Point{10, 10},
                                                   gui::Size{120, 24});
    b->SetCaption(Value(caption));
    b->Create();
    return b;
  }
  std::vector<long> frame() const { return field->aFocusFrame; }
  std::shared_ptr<gui::VygDialog> form;
  std::shared_ptr<vexa2::kvSLE> field;
};

TEST_F(ValidHiba, FailedAndPassedFields) {
  gui::SetAppFocus(field);
  // A failed field: the error box over the focused control, the error frame colour.
  kerno::VALIDHIBA(Value("Kötelező mező!"), {}, {}, {}, {}, Value(field));
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].routine, "HIBAUZ");
  EXPECT_EQ(boxes->shown[0].text, "Kötelező mező!");
  EXPECT_EQ(boxes->shown[0].title, "Adatbeviteli hiba!");
  EXPECT_EQ(boxes->shown[0].owner.object(), field);
  EXPECT_EQ(frame(), (std::vector<long>{1, 2, 4}));
  EXPECT_TRUE(platform::pub<bool>("pub_validuzen"));

  // The field passed: the status line is cleared and the frame is the ordinary one.
  kerno::VALIDHIBA(Value(field));
  EXPECT_EQ(frame(), (std::vector<long>{1, 2, 3}));
  ASSERT_FALSE(status->shown.empty());
  EXPECT_EQ(status->shown.back().text, "");
  EXPECT_EQ(boxes->shown.size(), 1u);

  // On the status line: for 3 seconds, or standing with no time.
  kerno::VALIDHIBA(Value("Rossz dátum"), Value(false), {}, {}, Value(3), Value(field));
  EXPECT_EQ(status->shown.back().text, "Rossz dátum");
  EXPECT_EQ(status->shown.back().displayTime, 300);
  EXPECT_EQ(frame(), (std::vector<long>{1, 2, 4}));
  kerno::VALIDHIBA(Value("Rossz"), Value(2));
  EXPECT_EQ(status->shown.back().displayTime, 0);
  EXPECT_EQ(boxes->shown.size(), 1u);

  // Nothing at all: the status line is cleared.
  kerno::VALIDHIBA();
  EXPECT_EQ(status->shown.back().text, "");
  // Title, owner and font given go to the box.
  kerno::VALIDHIBA(Value("x"), Value(true), Value("Dátum"), Value(form), {}, {}, Value("10.Arial"));
  EXPECT_EQ(boxes->shown.back().title, "Dátum");
  EXPECT_EQ(boxes->shown.back().owner.object(), form);
  EXPECT_EQ(boxes->shown.back().font, "10.Arial");
}

TEST_F(ValidHiba, LeavingTheFormOrReportingTwiceShowsNothing) {
  const std::vector<long> frameBefore = frame();
  for (const std::string caption : {"~Mégsem", "&Bezár", "Vissza", "~Kilépés", "~Törlés visszavon"}) {
    auto b = button(caption);
    gui::SetAppFocus(b);
    kerno::VALIDHIBA(Value("Kötelező mező!"), {}, {}, {}, {}, Value(field));
    EXPECT_TRUE(boxes->shown.empty()) << caption;
    EXPECT_EQ(frame(), frameBefore) << caption;
    b->destroy();
  }
  auto ok = button("~Rendben");
  gui::SetAppFocus(ok);
  kerno::VALIDHIBA(Value("Kötelező mező!"));
  EXPECT_EQ(boxes->shown.size(), 1u);

  // A report made while the first one's box is up reports nothing.
  struct Nested : kerno::MessageBoxPresenter {
    int shown = 0;
    int show(const kerno::MessageBoxRequest&) override {
      if (++shown == 1) kerno::VALIDHIBA(Value("második"), Value(false));
      return 1;
    }
  };
  auto nested = std::make_shared<Nested>();
  kerno::setMessageBoxPresenter(nested);
  const std::size_t before = status->shown.size();
  kerno::VALIDHIBA(Value("első"));
  EXPECT_EQ(nested->shown, 1);
  EXPECT_EQ(status->shown.size(), before);
  EXPECT_TRUE(platform::pub<bool>("pub_validuzen"));
}

TEST_F(ValidHiba, GenValidAndTheSmallServices) {
  auto good = std::make_shared<Checked>(true), bad = std::make_shared<Checked>(false),
       worse = std::make_shared<Checked>(false);
  Value failed;
  EXPECT_TRUE(kerno::GENVALID(Value::array(), failed));
  EXPECT_TRUE(failed.isNil());
  EXPECT_FALSE(kerno::GENVALID(Value::array({Value(good), Value("no control"), Value(bad), Value(worse)}), failed));
  EXPECT_EQ(failed.object(), bad);
  EXPECT_EQ(good->calls, 1);
  EXPECT_EQ(worse->calls, 0);  // stops at the first failure

  EXPECT_EQ(kerno::BETUMERET(), "8.Arial");  // a 96 dpi screen
  std::vector<double> tones;
  auto old = vexa2::setToneDevice([&](double f, double) { tones.push_back(f); });
  EXPECT_TRUE(kerno::VEGEHANG().isNil());
  vexa2::setToneDevice(old);
  EXPECT_EQ(tones, std::vector<double>{800});
  EXPECT_TRUE(kerno::DUMMY().isNil());
}

}  // namespace
