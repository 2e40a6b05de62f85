/*
 * Shows a picture or plays a video clip in a canvas laid inside a static control, and links it to
 * a data field. The source is a file name, a resource number or, with field type 0, the picture's
 * own bytes. load and SetData choose the mode in nMode, and draw paints by that mode. Before
 * create there is no canvas: SetData keeps its value in uPreSet for create to apply, and load
 * keeps the source for Show. destroy stops a running clip and releases the bitmap before the
 * window goes.
 */
#include "classlib/listbox/kvimage.h"

#include <filesystem>

#include "classlib/controls/ctrlhelpers.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/controls.h"
#include "platform/gui/drawing.h"
#include "platform/gui/events.h"
#include "platform/gui/media.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

namespace {

constexpr long Background = -34;

bool empty(const Value& v) { return platform::isEmptyValue(v); }

// Paths split at either separator, as names read from older data may use a backslash.
std::size_t lastSeparator(const std::string& s) { return s.find_last_of("/\\"); }

bool contains(const std::string& upper, std::initializer_list<const char*> parts) {
  for (const char* p : parts)
    if (upper.find(p) != std::string::npos) return true;
  return false;
}

}  // namespace

kvImage::kvImage(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam,
                 bool visible)
    : kvStatic(parent, owner, pos, size, std::move(presParam), visible) {
  kvEdit::Init();
}

kvImage::~kvImage() = default;

gui::Window& kvImage::create() {
  if (exists()) return *this;
  if (lFrame) {
    nFrame = 2;
    type = 14;
  }
  kvStatic::Create();
  if (!exists()) return *this;  // its parent has no window yet
  const gui::Size s = currentSize();
  // The canvas leaves nFrame free on each side: with nFrame 2, a 100 by 80 control gets a 96 by 76
  // canvas at 2,2.
  oCanvas = std::make_shared<kvStatic>(shared_from_this(), nullptr, gui::Point{nFrame, nFrame},
                                       gui::Size{s.w - 2 * nFrame, s.h - 2 * nFrame});
  oCanvas->type = 1;
  oCanvas->Create();
  oPS = oCanvas->lockPS();
  if (oPS) oPS->setAttrArea(Value::array({Value(double(Background))}));
  oCanvas->on.paint = [this](const Args& a) -> Value {
    // While this flag is set, draw leaves out its own unlockPS call.
    inPaint_ = true;
    draw(a[0]);
    inPaint_ = false;
    return {};
  };
  oBitmap = std::make_shared<gui::VygBitmap>();
  if (!uPreSet.isNil()) {
    const Value kept = uPreSet;
    // The window exists by now, so SetData applies the value instead of storing it again; the slot
    // is emptied first so that it is applied once.
    uPreSet = Value();
    SetData(kept);
  }
  return *this;
}

void kvImage::destroy() {
  if (!exists()) return;
  if (oBitmap) oBitmap->destroy();
  stopClip();
  oBitmap.reset();
  oPS.reset();
  kvStatic::destroy();
}

void kvImage::stopClip() {
  // NIL in hAnimate means no clip is running, which lets callers stop without asking first.
  if (hAnimate.isNil()) return;
  gui::stopAnimation(oCanvas);
  hAnimate = Value();
}

// --- loading ---

void kvImage::sizeDialogToBitmap() {
  auto dlg = oSizeDlg.lock();
  if (!dlg || !oBitmap) return;
  dlg->setSize({double(oBitmap->xSize()), double(oBitmap->ySize())});
  if (lCenter && dlg->hasMethod("Center")) dlg->send("Center");
  gui::WindowPtr area = dlg;
  if (auto* d = dynamic_cast<gui::VygDialog*>(dlg.get()); d && d->drawingArea()) area = d->drawingArea();
  // The image is fitted to the drawing area after the dialog has its new size, since that area may
  // be smaller than the dialog itself.
  setSize(area->currentSize());
}

bool kvImage::load(const Value& source, const Value& dll) {
  // An empty source keeps the stored one, which is how Show loads again.
  if (!empty(source)) {
    // A bare name is looked for in the default path: with pics/ set, a.bmp becomes pics/a.bmp. A
    // name with a folder is taken as it is.
    if (source.isText() && lastSeparator(source.text()) == std::string::npos) uImage = Value(cDefPath + source.text());
    else uImage = source;
  }
  if (dll.isText() && !dll.text().empty()) cDll = dll.text();
  // The error code keeps a failing file lookup from throwing; the file then counts as not found.
  std::error_code ec;
  if (empty(uImage) || (uImage.isText() && !std::filesystem::exists(uImage.text(), ec))) {
    uImage = Value("");
    cDll.clear();
    nMode = Nothing;
    if (exists()) draw();
    return false;
  }
  // True here means the source was accepted, not that it has been read.
  if (!exists()) return true;  // Show loads it
  // The mode is reset first because draw does nothing while it is Clip.
  nMode = Nothing;
  if (!hAnimate.isNil()) {
    stopClip();
    draw();
  }
  bool ok = false;
  if (uImage.isNumber()) {
    nMode = Bitmap;
    if (!oBitmap) oBitmap = std::make_shared<gui::VygBitmap>();
    ok = oBitmap->load(cDll, int(uImage.num()));
  } else if (uImage.isText()) {
    // The kind of file comes from its name, not its content; a name with none of these parts
    // leaves ok false and is treated as a failed load.
    const std::string name = platform::UPPER(uImage.text());
    if (contains(name, {".BMP", ".GIF", ".JPEG", ".JPE", ".JPG", ".PNG"})) {
      nMode = Bitmap;
      if (!oBitmap) oBitmap = std::make_shared<gui::VygBitmap>();
      ok = oBitmap->loadFile(uImage.text());
    } else if (contains(name, {".EMF", ".MET"})) {
      // The runtime layer reads no metafiles: the load fails as a failed loader does.
      nMode = Metafile;
      ok = false;
    } else if (contains(name, {".AVI"})) {
      // Clears the canvas while the mode is still Nothing; once it is Clip, draw keeps off the
      // canvas.
      draw();
      // The clip plays in the canvas; the runtime layer shows the animation that goes with
      // the video file.
      hAnimate = Value(double(oCanvas->getHWnd()));
      ok = true;
      nMode = Clip;
      gui::playAnimation(oCanvas, uImage.text());
    }
  }
  if (!ok) {
    // Dropping the source keeps a later Show from trying the same load again.
    uImage = Value("");
    nMode = Nothing;
    return false;
  }
  if (nMode == Bitmap) {
    setSize(currentSize());
    sizeDialogToBitmap();
  }
  if (exists()) draw();
  return ok;
}

// --- drawing ---

void kvImage::draw(const Value& rect) {
  if (nMode == Clip || !oCanvas || !oPS) return;
  const gui::Size s = oCanvas->currentSize();
  const double W = s.w, H = s.h;
  std::array<double, 4> clip{0, 0, W, H};
  if (rect.isArray() && rect.items().size() >= 4)
    for (std::size_t i = 0; i < 4; ++i) clip[i] = rect.items()[i].numOr(clip[i]);
  gui::GraPathBegin(oPS);
  gui::GraBox(oPS, {clip[0] - 1, clip[1] - 1}, {clip[2] + 1, clip[3] + 1}, gui::gra::Outline);
  gui::GraPathEnd(oPS);
  gui::GraPathClip(oPS, true);
  oPS->setAttrArea(Value::array({Value(double(Background))}));
  gui::GraBox(oPS, {0, 0}, {W, H}, gui::gra::Fill);
  // A buffer that held no picture leaves a bitmap without size: nothing to show.
  if (nMode == Bitmap && oBitmap && oBitmap->xSize() > 0 && oBitmap->ySize() > 0) {
    const double w = oBitmap->xSize(), h = oBitmap->ySize();
    std::array<double, 4> t{0, 0, W, H};
    // With lAutoSize the picture is stretched over the whole canvas, whatever its proportions.
    if (!lAutoSize) {
      if (lAutoScale) {
        // The smaller factor wins so that the whole picture fits: a 100 by 100 bitmap in a 200 by
        // 100 canvas has factors 2 and 1, so t[2] becomes 100, and centring then gives 50,0 to
        // 150,100.
        const double sx = W / w, sy = H / h;
        if (sx > sy) t[2] = w * sy;
        else t[3] = h * sx;
      } else {
        t[2] = w;
        t[3] = h;
      }
      // A picture narrower than the canvas is centred; a wider one starts at 0 and runs past the
      // edge.
      if (t[2] < W) {
        const double d = (W - t[2]) / 2;
        t[0] = d;
        t[2] = W - d;
      }
      if (t[3] < H) {
        const double d = (H - t[3]) / 2;
        t[1] = d;
        t[3] = H - d;
      }
    }
    oBitmap->draw(oPS, t, std::array<double, 4>{0, 0, w, h});
  }
  gui::GraPathClip(oPS, false);
  if (!inPaint_) oCanvas->unlockPS(oPS);
}

kvImage& kvImage::resize() {
  if (!oCanvas) return *this;
  const gui::Size s = currentSize();
  oCanvas->setSize({s.w - 2 * nFrame, s.h - 2 * nFrame});
  return *this;
}

void kvImage::widgetResized(int oldW, int oldH, int newW, int newH) {
  kvStatic::widgetResized(oldW, oldH, newW, newH);
  resize();
}

// --- keys and events ---

kvImage& kvImage::Keyboard(int k) {
  // The reference keeps the control alive should one of the blocks drop it.
  auto keep = shared_from_this();
  // The internal block has the first say; a key it consumes reaches neither the base class nor
  // bXKeyboard.
  if (offerInternalKeyboard(k, keep)) return *this;
  kvStatic::keyboard(k);
  if (bXKeyboard.isBlock()) bXKeyboard.eval(Args{k, Value(), Value(keep)});
  return *this;
}

void kvImage::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (!exists()) return;
  if (code == gui::ev::Keyboard) takeKeyboardBlock(*this, bXKeyboard);
  kvStatic::handleEvent(code, mp1, mp2);
}

// --- settings ---

bool kvImage::SetAutoscale(const Value& on) {
  const bool before = lAutoScale;
  if (on.isLogical()) {
    lAutoScale = on.logical();
    // A false value also switches lAutoSize off, which leaves the picture at its natural size.
    lAutoSize = false;
    if (exists()) draw();
  }
  return before;
}

bool kvImage::SetAutoSize(const Value& on) {
  const bool before = lAutoSize;
  if (on.isLogical()) {
    lAutoSize = on.logical();
    // The two switches exclude each other here; turning this one off turns scaling on.
    lAutoScale = !on.logical();
    if (exists()) draw();
  }
  return before;
}

bool kvImage::SetFrame(const Value& on) {
  const bool before = lFrame;
  // Read by create, so a change after that does not alter the frame of the existing window.
  if (on.isLogical()) lFrame = on.logical();
  return before;
}

kvImage& kvImage::Show() {
  kvStatic::Show();
  if (!empty(uImage)) load(Value(), Value(cDll));
  else draw();
  return *this;
}

kvImage& kvImage::AutoSizeParent(const Value& window, const Value& center) {
  if (auto w = asWindow(objectOf(window))) oSizeDlg = w;
  else oSizeDlg = asWindow(GetParent());
  if (center.isLogical()) lCenter = center.logical();
  return *this;
}

// --- the field ---

Value kvImage::SetData(const Value& valueArg) {
  if (!exists()) {
    if (!empty(valueArg)) uPreSet = valueArg;
    return Value(shared_from_this());
  }
  Value value = valueArg;
  // NIL means read the field, which leaves changed false. A value passed in marks a change, and an
  // empty one other than NIL leaves the flag alone and just clears the picture.
  if (value.isNil() && dataLink.isBlock()) {
    value = dataLink.eval();
    changed = false;
  } else if (!empty(value)) {
    changed = true;
  }
  nMode = Nothing;
  stopClip();
  draw();
  if (empty(value)) return value;
  if (nDbMode == 0) {
    if (oBitmap && oBitmap->setBuffer(value.textOr(), 512)) {
      nMode = Bitmap;
      sizeDialogToBitmap();
    }
    draw();
  } else {
    load(value);
  }
  return value;
}

Value kvImage::getData(const Value& write) {
  Value value = nDbMode == 0 ? Value(editBuffer()) : uImage;
  // With no picture shown nothing is written, so the field is not overwritten by an empty image.
  if (write.logicalOr(true) && dataLink.isBlock() && nMode != Nothing) {
    // The folder is left out of the field, as load puts the default path back: pics/a.bmp is
    // stored as a.bmp.
    if (nDbMode == 1 && !cDefPath.empty() && value.isText()) {
      const std::size_t at = lastSeparator(value.text());
      if (at != std::string::npos) value = Value(value.text().substr(at + 1));
    }
    dataLink.eval(Args{value});
    changed = false;
  }
  return value;
}

Value kvImage::getValue() const { return nDbMode == 0 ? Value(editBuffer()) : uImage; }

std::string kvImage::editBuffer() const { return oBitmap ? oBitmap->getBuffer(512) : std::string(); }

int kvImage::FieldType(const Value& type) {
  const int before = nDbMode;
  // Other numbers are ignored: the rest of the class tells just 0 and 1 apart.
  if (type.isNumber() && (type.num() == 0 || type.num() == 1)) nDbMode = int(type.num());
  return before;
}

std::string kvImage::DefaultPath(const Value& path) {
  const std::string before = cDefPath;
  if (path.isText()) {
    cDefPath = path.text();
    // load joins path and name without adding a separator, so one must end the path: pics becomes
    // pics/. An empty path stays empty and adds nothing.
    if (!cDefPath.empty() && lastSeparator(cDefPath) != cDefPath.size() - 1) cDefPath += "/";
  }
  return before;
}

Value kvImage::XKeyboard(const Value& block, bool clear) { return assignBlockSlot(bXKeyboard, block, clear); }

Value kvImage::Image() const {
  // The folder is cut off only when a default path is set; otherwise the name comes back in full.
  if (!cDefPath.empty() && uImage.isText() && !uImage.text().empty()) {
    const std::size_t at = lastSeparator(uImage.text());
    return at == std::string::npos ? uImage : Value(uImage.text().substr(at + 1));
  }
  return uImage;
}

const platform::ClassInfo& kvImage::staticClassInfo() {
  using platform::MessageFn;
  auto self = [](Object& o) -> kvImage& { return dynamic_cast<kvImage&>(o); };
  const auto chain = chainMethod<kvImage>;
  static const platform::ClassInfo& info =
      platform::ClassDef("kvImage", {&kvStatic::staticClassInfo(), &kvEdit::staticClassInfo(),
                                     &gui::DataRef::staticClassInfo()})
          .method("create", chain([](kvImage& i, const Args&) { i.create(); }))
          .method("load", MessageFn([=](Object& o, const Args& a) { return Value(self(o).load(a[0], a[1])); }))
          .method("draw", chain([](kvImage& i, const Args& a) { i.draw(a[0]); }))
          .method("destroy", chain([](kvImage& i, const Args&) { i.destroy(); }))
          .method("resize", chain([](kvImage& i, const Args&) { i.resize(); }))
          .method("Keyboard", chain([](kvImage& i, const Args& a) { i.Keyboard(int(a[0].numOr(0))); }))
          .method("HandleEvent", chain([](kvImage& i, const Args& a) { i.handleEvent(int(a[0].numOr(0)), a[1], a[2]); }))
          .method("SetAutoscale", MessageFn([=](Object& o, const Args& a) { return Value(self(o).SetAutoscale(a[0])); }))
          .method("SetAutoSize", MessageFn([=](Object& o, const Args& a) { return Value(self(o).SetAutoSize(a[0])); }))
          .method("SetFrame", MessageFn([=](Object& o, const Args& a) { return Value(self(o).SetFrame(a[0])); }))
          .method("Show", chain([](kvImage& i, const Args&) { i.Show(); }))
          .method("AutoSizeParent", chain([](kvImage& i, const Args& a) { i.AutoSizeParent(a[0], a[1]); }))
          .method("setData", MessageFn([=](Object& o, const Args& a) { return self(o).SetData(a[0]); }))
          .method("getData", MessageFn([=](Object& o, const Args& a) { return self(o).getData(a[0]); }))
          .method("getValue", MessageFn([=](Object& o, const Args&) { return self(o).getValue(); }))
          .method("editBuffer", MessageFn([=](Object& o, const Args&) { return Value(self(o).editBuffer()); }))
          .member("FieldType", MessageFn([=](Object& o, const Args& a) { return Value(self(o).FieldType(a[0])); }))
          .member("DefaultPath", MessageFn([=](Object& o, const Args& a) { return Value(self(o).DefaultPath(a[0])); }))
          .member("XKeyboard",
                  MessageFn([=](Object& o, const Args& a) { return self(o).XKeyboard(a[0], a.count() == 1); }))
          .member("Image", MessageFn([=](Object& o, const Args&) { return self(o).Image(); }))
          .done();
  return info;
}

const platform::ClassInfo& KVIMAGE() { return kvImage::staticClassInfo(); }

}  // namespace vexa2
