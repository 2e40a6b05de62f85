#pragma once
// kvPushButton, the push button of every form. It is no native button: a static on which
// the library draws face, three-dimensional frame, default-button frame and dotted focus
// rectangle itself, with up to two inner areas (kvPbInnerStatic) for the picture and the
// caption. A press and release inside it, Enter on it, or its shortcut through the dialog's
// accelerator post the activation event to it; when the event comes back from the queue the
// activation block runs once, and an activation arriving while the block still runs is
// dropped. While the left button is held on it, its dialog's validation is suspended.
//
// Status-bar items (item mode with a style) and the tabs of the tab control derive from
// it; they share its painting and layout, not its mouse, Enter and focus handling.

#include <memory>
#include <optional>
#include <string>

#include "classlib/dialog/kvedit.h"
#include "classlib/statics/kvstatic.h"
#include "classlib/statics/kvtooltip.h"

namespace platform::gui {
class PresSpace;
}

namespace vexa2 {

class kvPbInnerStatic;

class kvPushButton : public kvStatic, public kvEdit, public kvTooltip {
  PLATFORM_CLASS();

 public:
  // The button's own event: it shows its icon in the picture area.
  static constexpr int EvShowIcon = 134217728 + 134;
  // Frame colours: dark edge, shadow, light edge, face; the dots of the focus rectangle.
  static constexpr long DarkEdge = -51, Shadow = -52, LightEdge = -55, Face = -53, DotColour = 1;

  // Init. A height of 24 becomes 28 (not in item mode); presentation parameters without a
  // font get "8.Helvetica", in item mode they are {{4, -53}, {15, "7.Helvetica"}}.
  kvPushButton(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
               platform::gui::Point pos = {}, platform::gui::Size size = {}, platform::Value presParam = {},
               bool visible = true, bool item = false);
  ~kvPushButton() override;

  // Builds the window (hidden until laid out), the inner areas, the activation keys, the
  // enable state; shown unless marked hidden. On a created button only the caption step.
  kvPushButton& Create();
  platform::gui::Window& create() override { return Create(); }
  void destroy() override;
  kvPushButton& Destroy() {
    destroy();
    return *this;
  }
  kvPushButton& Hide(bool keepState = false);
  kvPushButton& Show();
  // Lays bitmap and caption out again (both are the same).
  kvPushButton& Configure();
  kvPushButton& Refresh() { return Configure(); }
  void configure() override { Configure(); }
  bool Enable();
  bool Disable();
  kvPushButton& SetPointer(const std::string& module, int id, int kind);

  // Events and keys.
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  void keyboard(int key) override { Keyboard(key); }
  virtual kvPushButton& Keyboard(int key);
  // nullptr on a button that is not created.
  kvPushButton* SetFocus();
  kvPushButton& Repaint();
  kvPushButton& SetActivateKey(int key, const platform::Value& block = {});

  // Caption, font and colour.
  kvPushButton& SetCaption(const platform::Value& caption, const platform::Value& repaint = {});
  std::string GetCaption() const { return cCaption; }
  std::string SetFontCompoundName(const platform::Value& font = {});
  platform::Value SetTextColor(const platform::Value& colour = {});

  // Picture.
  kvPushButton& SetBitmap(const platform::Value& bmp, const platform::Value& configure = {});
  platform::Value GetBitmap() const { return uBmp; }
  platform::Value SetIcon(const platform::Value& icon, const platform::Value& configure = {});
  kvPushButton& SwitchOn() { return switchTo(2); }
  kvPushButton& SwitchOff() { return switchTo(1); }

  // Access/assign properties: each answers the value before the call.
  platform::Value Bitmap(const platform::Value& v = {});
  platform::Value Icon(const platform::Value& v = {});
  bool SetDefault(const platform::Value& v = {});
  bool PreSelect(const platform::Value& v = {});
  bool BitmapAutosize(const platform::Value& v = {});
  platform::Value BitmapSize(const platform::Value& v = {});
  platform::Value TransparentClr(const platform::Value& v = {});
  std::string Tooltip(const platform::Value& text = {});
  platform::Value ConnectParent(const platform::Value& v = {});
  platform::Value Activate(const platform::Value& v = {});
  platform::Value XKeyboard(const platform::Value& block = {}, bool clear = false);
  int SwitchMode() const { return nSwitchMode; }
  std::shared_ptr<kvPbInnerStatic> BitmapArea() const { return oBmpArea; }
  std::shared_ptr<kvPbInnerStatic> TextArea() const { return oTxtArea; }
  bool HasDottedFrame() const { return lDottedFrame.value_or(false); }

  // Painting (for the button itself and derived classes). A look that is no logical takes
  // the pressed state.
  kvPushButton& PaintBtnFrame(const platform::Value& pressed = {}, const platform::Value& fill = {});
  kvPushButton& PaintBitmap();
  kvPushButton& PaintText();
  kvPushButton& PaintDottedFrame(bool draw, std::shared_ptr<platform::gui::PresSpace> ps = nullptr);
  // Layout of picture and caption; they build, move or remove the inner areas.
  kvPushButton& CalcBmpPos();
  kvPushButton& CalcTxtPos();

  // State (named as the library's derived classes read them).
  bool lPreSelect = false;
  bool lDefault = false;
  bool lFixWidth = false;
  bool lItem = false;
  bool lPressed = false;
  bool lOutOfSize = false;
  bool lBuild = false;
  bool lTabRider = false;
  bool lBmpAutoSize = true;
  std::optional<bool> lEnable;
  std::optional<bool> lDottedFrame;
  platform::Value bXKeyboard;
  platform::Value uBmp = 0;
  platform::Value hStdBitmap;
  long hIcon = 0;
  platform::gui::Size aBmpSizeSet{0, 0};
  std::string cCaption;
  std::string cXCaption;
  std::string cFont;
  long nTextColor = -58;
  double nFontHeight = 0;
  long nTransColor = -6;
  int dwStyle = 0;
  int nSwitchMode = 0;
  std::shared_ptr<kvPbInnerStatic> oBmpArea;
  std::shared_ptr<kvPbInnerStatic> oTxtArea;
  std::weak_ptr<platform::Object> oConnectParent;
  platform::Value aPP;
  std::vector<int> aEvKey;
  double nXRand = 0, nYRand = 0;
  platform::gui::Point aBmpPos{0, 0}, aTxtPos{0, 0};
  platform::gui::Size aBmpSize{0, 0}, aTxtSize{0, 0};
  platform::Value bActivate;
  bool laktiv = false;

 protected:
  // For the tab of the tab control: tab-rider and item mode from the start.
  struct TabRiderTag {};
  kvPushButton(TabRiderTag, platform::gui::WindowPtr parent, platform::gui::WindowPtr owner, platform::gui::Point pos,
               platform::gui::Size size, platform::Value presParam, bool visible);

  double dwRand = 6;

 private:
  // pp: the presentation parameters as the button was given them (its record aPP).
  void init(bool item, bool tabRider, platform::Value pp);
  bool exists() const { return Status() == 1; }
  bool hasPicture() const;
  bool ordinary() const { return dwStyle == 0 && !lTabRider; }
  kvPushButton& switchTo(int mode);
  void setSelectMode(bool on);
  void runActivation();
  // Validation of the dialog is held off from a press on the button until its release,
  // focus loss, hiding, disabling or destruction, whichever comes first.
  void suspendValidation();
  void resumeValidation();
  // A presentation space of the button for one operation; inside a paint the surface is
  // shown by the paint itself.
  std::shared_ptr<platform::gui::PresSpace> beginDrawing();
  void endDrawing(const std::shared_ptr<platform::gui::PresSpace>& ps);
  void measureFont();
  std::shared_ptr<kvPbInnerStatic> makeArea(platform::gui::Point pos, platform::gui::Size size,
                                            const platform::Value& presParam);

  struct ValidationPause;
  std::unique_ptr<ValidationPause> pause_;
  bool inPaint_ = false;
  bool inAreaPaint_ = false;
};

// The class of kvPushButton.
const platform::ClassInfo& KVPUSHBUTTON();

}  // namespace vexa2
