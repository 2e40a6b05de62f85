#pragma once
// kvSLE, the single-line entry field of the library. The platform entry field only shows
// text: every edit goes through the field's hidden edit engine (an InvisibleGet holding the
// value, the picture, the buffer and the cursor), and the field copies the engine's buffer
// into the window after each key. On this base the field adds a data link with a default
// buffer, display and edit pictures, password display, a required flag shown by its focus
// frame, a select button and a long-text label beside it, one context menu shared by all
// fields, the numeric entry mode (amounts keyed right-aligned with a decimal comma),
// function-key text snippets and validation.
//
// Marked blocks are pairs {start, end} of 1-based positions, end excluded; start = end is
// the caret alone.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "classlib/controls/ctrlhelpers.h"
#include "classlib/controls/kvparent.h"
#include "classlib/dialog/kvedit.h"
#include "classlib/sle/invisibleget.h"
#include "classlib/statics/kvtooltip.h"
#include "platform/gui/controls.h"

namespace vexa2 {

class kvSLE : public platform::gui::VygSLE, public kvParent, public kvTooltip, public kvEdit,
              public ValidationHooks<kvSLE> {
  PLATFORM_CLASS();

 public:
  using Marked = std::pair<int, int>;

  // Init: the platform's six construction arguments. The presentation parameters get the
  // default edit font (15) and the disabled text colour 1 (10) when they lack them.
  kvSLE(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {}, platform::gui::Point pos = {},
        platform::gui::Size size = {}, platform::Value presParam = {}, bool visible = true);

  // --- creation and pictures
  platform::gui::Window& create() override;
  kvSLE& Create() {
    create();
    return *this;
  }
  void configure() override;
  void destroy() override;
  kvSLE& Destroy() {
    destroy();
    return *this;
  }
  // The previous platform parent; an object argument moves the window there.
  platform::gui::WindowPtr setParent(const platform::Value& newParent = {});
  bool Enable();
  bool Disable();
  bool SetRequired(const platform::Value& on = {});
  kvSLE& SetRequiredFrame();
  kvSLE& Property(const platform::Args& a);
  // The display picture; a text replaces it (and rebuilds the engine of a created field).
  std::string Picture(const platform::Value& picture = {});
  bool Secret(const platform::Value& on = {});
  kvSLE& ReConfigure(const platform::Value& picture = {}, const platform::Value& link = {});

  // --- data link and edit buffer
  platform::Value SetData(const platform::Value& value = {}) override { return SetData(value, {}, {}); }
  platform::Value SetData(const platform::Value& value, const platform::Value& notify,
                          const platform::Value& changed = {});
  platform::Value GetData() override { return GetData(platform::Value()); }
  platform::Value GetData(const platform::Value& write);
  platform::Value SetValue(const platform::Value& value, const platform::Value& notify = {},
                           const platform::Value& changed = {});
  platform::Value GetValue() { return GetData(platform::Value(false)); }
  kvSLE& Undo();
  kvSLE& UpdateBuffer();
  kvSLE& SetEditBuffer(const std::string& text);
  bool SetInsertMode(const platform::Value& mode = {});
  Marked QueryMarked() const;
  kvSLE& Notify(const platform::Value& a = {}, const platform::Value& b = {}, const platform::Value& c = {});
  platform::Value NotifyBlock(const platform::Args& a);
  platform::Value DefaultValue(const platform::Args& a);
  platform::Value OnCutPaste(const platform::Args& a);
  bool DefaultContextMenu(const platform::Value& on = {});

  // --- keyboard, numeric entry mode, function-key snippets
  void Keyboard(int key);
  void keyboard(int key) override { Keyboard(key); }
  // The number a text holds, read with the decimal comma and without blanks.
  static double jixval(const std::string& text);
  // Caret to the end of the integer part.
  void num_vegere();
  // Refills the buffer from a text; false (buffer unchanged) when the value does not fit.
  bool num_tolt(const std::string& text);

  // --- validation and change state
  bool Validate(const platform::Value& quiet = {});
  bool Changed() const;
  kvSLE& CheckChangeState(const platform::Value& force = {});
  bool SetFocus();
  bool IsSelectMode() const { return lSelectMode; }

  // --- events, focus frame, visibility
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  kvSLE& PaintXFocusFrame(const platform::Value& frame);
  kvSLE& EvalSelectBlock();
  bool IsHidden() const { return lHidden; }
  kvSLE& Hide(bool temporary = false);
  kvSLE& Show();
  kvSLE& Clear();

  // --- clipboard
  kvSLE& CopyMarked();
  kvSLE& CutMarked();
  kvSLE& PasteMarked();
  kvSLE& DeleteMarked();

  // --- context menu (one menu for every field, built on first use)
  static platform::ObjectPtr InitClass();
  static void enableMenuItems(kvSLE& field);
  kvSLE& itemSelected(int item);

  // --- select button and long-text label
  platform::Value WriteBlock(const platform::Args& a);
  bool EnableSelect(const platform::Value& on = {});
  platform::Value SelectBlock(const platform::Args& a);
  long SelectBitmap(const platform::Value& bitmap = {});
  bool KeyUp_Validate(const platform::Value& on = {});
  platform::Value EditPicture(const platform::Value& picture = {});
  platform::ObjectPtr SelectButton() const { return oSelectPB; }
  platform::ObjectPtr Longtext() const { return oLongTxt; }
  platform::Value SetLongText(const platform::Args& a);
  kvSLE& Repaint();

  // The shared context menu (nullptr until the first field is made).
  static platform::ObjectPtr contextMenu();

  // Instance variables.
  std::string cPicture;
  std::string cFont;
  std::string cEditPicture;
  std::string cSavePicture;
  platform::Value bCutPaste;
  platform::Value bNotifyBlock;
  platform::Value bWrite;
  bool lHidden = false;
  bool lSecret = false;
  bool lRequired = false;
  bool lSetData = false;
  bool lChanged = false;
  bool lInsert = true;
  bool lKey = false;
  bool lCMenu = true;
  std::optional<bool> lEnable;
  bool lSelect = false;
  bool lSuspendValidate = false;
  bool lKeyUpVal = false;
  bool lAdd2Sle = false;
  platform::Value bLong;
  platform::Value bSelect;
  double nLongWidth = 0;
  long nLongColorFG = 9;
  platform::Value cLongFont;
  platform::Value bDefLink;
  platform::ObjectPtr oSelectPB;
  platform::ObjectPtr oLongTxt;
  long nSelectBMP = 2072;
  std::optional<long> nColorFG;
  std::optional<long> nColorBG;
  platform::Value uDefault;
  bool numerikus = false;
  bool tizedes = false;
  int tizpont = 0;
  bool egesz = true;
  bool jixketty = false;
  std::shared_ptr<InvisibleGet> oGet;
  platform::Value uBuffer;
  bool lSelectMode = false;

 protected:
  virtual void CreatePicture();

 private:
  bool exists() const { return Status() == 1; }
  platform::Value self() { return platform::Value(shared_from_this()); }
  platform::Value link() const;
  void makeGet();
  void ensureGet();
  void makeDefaultLink();
  void placeCompanions();
  platform::ObjectPtr makeSelectButton(platform::gui::Point pos, platform::gui::Size size,
                                       const platform::Value& anchor);
  void refreshLongText();
  void showMarked(Marked m);
  bool isCellEditor() const;
  // The closing part of a paste or snippet: the text goes into the buffer at the marked
  // block, inserted or over the block as the mode says.
  void insertText(const std::string& text, Marked m);
  void reportEdit();
  // Keys.
  bool ordinaryKey(int key, Marked& m, bool insertFlag, bool& follow);
  void typeChar(int key, Marked m, bool insertFlag);
  // A text without a template: every position editable, one run.
  bool plainText() const;
  // The field takes no further character: the caret is past its last place, or (inserting
  // into a plain text) the last place is taken.
  bool full(bool insert) const;
  // The characters the field holds: its template's places, or its width without one.
  int places() const;
  void numericType(char32_t d, Marked m, bool replaced);
  void numericBackspace(Marked m, bool insertFlag);
  void numericDelete(Marked m, bool insertFlag);
  void numericRight();
  void numericLeft();
  void tabPageSwitch(int key);
  void contextMenuKey();
  void functionKeySnippet(int key);
  // Focus.
  void focusGained();
  void focusLost();
  void clicked();
  // The field took the focus from a click, whose release has not come yet.
  bool focusClick_ = false;
  // Whether a press on this field waits in the queue (the click that gives it the focus).
  bool pressPending() const;
  void doubleClicked(const platform::Value& pos);
  bool rightButtonDown(const platform::Value& pos);
  // Numeric layout helpers.
  int bufferLen() const;
  int firstSignificant(const std::string& buffer) const;
  // The position after the last character that is not a blank.
  int textEnd() const;
  bool grouping() const;
};

// The class of kvSLE.
const platform::ClassInfo& KVSLE();

}  // namespace vexa2
