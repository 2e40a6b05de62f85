#pragma once
// kvBrowse, the class library's classic browse: the platform browse with the parent and edit
// mixins. It shows a work area, a data server or an array in columns, keeps an incremental
// search window under the grid, edits cells in place (an editor over the cell, or the memo
// dialog for memo fields), appends rows at the end of its data, and refreshes child browses
// and child objects each time it has become stable.
//
// The browse moves through its data by the navigation blocks it installs on the platform
// browse; every row move goes through one of three skippers (work area, server, array),
// which also decide at the end of the data whether the browse enters append mode. Work it
// defers (opening an editor, an append, a context menu, a search again) goes through user
// events it posts to itself and carries out when they come back.
//
// Positions and sizes of the browse as callers see them (currentPos, currentSize, setPos,
// setSize) are its outer rectangle: the grid plus the search window under it.

#include <functional>
#include <memory>
#include <string>

#include "classlib/controls/kvparent.h"
#include "classlib/dialog/kvedit.h"
#include "platform/gui/browse.h"

namespace vexa2 {

class kvBaseServer;
class kvColProperty;
class kvColumn;
class kvSearchWin;

// The browse's own user events.
namespace bev {
inline constexpr int Context = 134217836;     // mp1 position in the parent, mp2 {row, column}
inline constexpr int OpenEditor = 134217842;  // mp1 the cell-edit request, mp2 a key or NIL
inline constexpr int Append = 134217843;      // an append asked for at the end of the data
inline constexpr int SearchAgain = 134217846;  // key 0: the search runs again
inline constexpr int FocusFrame = 134217848;  // a search window or editor has the focus
inline constexpr int EditRequest = 134217849;  // mp1 the column offset
inline constexpr int StartAppend = 134217850;  // append mode now, with the post-append block
}  // namespace bev

class kvBrowse : public platform::gui::VygBrowse, public kvParent, public kvEdit {
  PLATFORM_CLASS();

 public:
  // The search block: (browse, the seek text, which it may change); .T. when a row was
  // found, .F. when not, NIL when it did not search.
  using SearchFn = std::function<platform::Value(kvBrowse&, std::string&)>;

  // new(oParent, oOwner, aPos, aSize, aPP, lVisible). The presentation parameters get
  // {115, 515} and the font {105, "8.Arial"} when they lack them (in the caller's array); a
  // font given under 105 becomes the browse's font.
  kvBrowse(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           platform::gui::Point pos = {}, platform::gui::Size size = {}, platform::Value presParam = {},
           bool visible = true);
  ~kvBrowse() override;

  // ---- construction and display
  platform::gui::Window& create() override;
  kvBrowse& Create() {
    create();
    return *this;
  }
  void destroy() override;
  kvBrowse& Destroy() {
    destroy();
    return *this;
  }
  // The first time fits the columns to the width; every time shows grid and search window.
  kvBrowse& Show();
  // Hides; unless temporary the hidden mark is set.
  kvBrowse& Hide(bool temporary = false);
  bool IsHidden() const { return lHidden; }
  platform::gui::Size currentSize() const override;
  platform::gui::Point currentPos() const override;
  bool setSize(const platform::Value& size, const platform::Value& paint = {});
  bool setPos(const platform::Value& pos, const platform::Value& paint = {});
  bool setSize(platform::gui::Size size, bool paint = true);
  bool setPos(platform::gui::Point pos, bool paint = true);
  kvParent& kvDoResize() override;
  // The font held before; a non-empty one replaces it (at once once created).
  std::string SetFontCompoundName(const std::string& font = {});
  // The background colour held before; a number replaces it.
  platform::Value SetColorBG(const platform::Value& color = {});
  bool EnableAutoFit(const platform::Value& on = {});
  kvBrowse& AddChildObject(const platform::Value& object);
  kvBrowse& RemoveChildObject(const platform::Value& object);
  platform::Value GetStable() const;
  kvBrowse& AddStableBlock(const std::string& id, const platform::Value& block);
  kvBrowse& InsStableBlock(const std::string& id, const platform::Value& block, const std::string& beforeId);
  bool DelStableBlock(const std::string& id);
  // Runs each time the browse has become stable.
  kvBrowse& StableIntern();
  kvBrowse& Repaint();

  // ---- data sources, skipping and navigation
  // A work area number above 0 or a data server; the work area before. With no argument:
  // the server, else the work area number.
  platform::Value ConnectDB(const platform::Value& source);
  platform::Value ConnectDB() const;
  platform::Value ConnectServer(const platform::Value& server) { return ConnectDB(server); }
  // Connects the array (the caller's own, shared); the array held.
  platform::Value ConnectArray(const platform::Value& array);
  platform::Value Data(const platform::Value& array = {});
  long Recno(const platform::Value& assign = {});
  long LastRec(const platform::Value& assign = {});
  int dbSelect() const;
  std::shared_ptr<kvBaseServer> dbServer() const;
  platform::Value Server() const;
  platform::Value SkipblockEx(const platform::Value& block = {});
  int kvSkipBlock(int n);
  int DbSkipper(int n);
  int DboSkipper(int n);
  int ASkipper(int n);
  bool Down() override;
  kvBrowse& Skip(const platform::Value& rows = {});
  kvBrowse& Goto(long record);
  kvBrowse& GoTop();
  kvBrowse& GoBottom();
  kvBrowse& RefreshAll();
  kvBrowse& RefreshCurrent();
  kvBrowse& RefreshAllEx();
  kvBrowse& SetBrowseRelation(const std::shared_ptr<kvBrowse>& child);
  kvBrowse& ClearBrowseRelation();
  int Mode() const { return nMode; }

  // ---- columns
  // (data block, width in characters, heading), as the platform browse adds a column.
  platform::gui::ColumnPtr AddColumn(const platform::Value& block, int width, const std::string& heading = {},
                                     const std::string& footing = {});
  platform::gui::ColumnPtr AddColumn(const platform::gui::ColumnPtr& column);
  platform::Value AddColumnDB(const platform::Value& columns = {});
  platform::Value AddColumnA(const platform::Value& columns, const platform::Value& presParam = {});
  platform::Value AddColumnA1(const platform::Value& column, const platform::Value& presParam = {});
  platform::Value GetArray1Block();
  platform::Value GetArray2Block(int element);
  kvBrowse& SetHeadColorFG(int column, long color);
  kvBrowse& SetHeadColorBG(int column, long color);
  kvBrowse& SetHeadCaption(int column, const std::string& caption);
  kvBrowse& SetColumnProperty();
  kvBrowse& SetColumnProperty(int column, const platform::Value& presParam);

  // ---- events, keys and context menus
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  void keyboard(int key) override { Keyboard(key); }
  kvBrowse& Keyboard(int key);
  kvBrowse& ItemSelected(const platform::Value& rowCol);
  kvBrowse& ItemRbDown(const platform::Value& pos, const platform::Value& rowCol);
  kvBrowse& HeaderRbDown(const platform::Value& pos, const platform::Value& column);
  kvBrowse& FooterRbDown(const platform::Value& pos, const platform::Value& column);
  bool CallContextMenu();
  platform::Value XKeyboard(const platform::Args& a = {});

  // ---- incremental search
  bool EnableSearch(const platform::Value& on = {});
  SearchFn SearchBlock() const { return bSearchBlock; }
  SearchFn SearchBlock(SearchFn block);
  std::string PreSearch(const platform::Value& text = {});
  std::string SeekExp() const;
  kvBrowse& ResetSearch();
  platform::Value DefaultSearch(std::string& text);
  const std::shared_ptr<kvSearchWin>& searchWin() const { return oSearchWin; }

  // ---- editing and append
  bool EnableCellEdit(const platform::Value& on = {});
  bool EnableEdit(const platform::Value& on = {}) { return EnableCellEdit(on); }
  bool QuickEdit(const platform::Value& on = {});
  bool QuickCellEdit(const platform::Value& on = {}) { return QuickEdit(on); }
  bool StopCellEdit(const platform::Value& on = {});
  bool EnableAppend(const platform::Value& on = {});
  bool IsAppendMode(const platform::Value& on = {});
  platform::Value PreAppendBlock(const platform::Value& block = {});
  platform::Value PostAppendBlock(const platform::Value& block = {});
  platform::ObjectPtr EditCtrl() const { return oEdit; }
  kvBrowse& Edit(const platform::Value& offset = {});
  kvBrowse& DestroyEdit();
  kvBrowse& Append(const platform::Value& refresh = {});
  kvBrowse& AppendEx();
  kvBrowse& SetChangeState(const platform::Value& changed = {});
  bool Changed(const platform::Value& changed = {});

  // Public members.
  std::shared_ptr<kvBaseServer> oServer;
  platform::ObjectPtr oEdit;
  platform::ObjectPtr oColProp;
  int nDBF = 0;
  bool lEditMode = false;
  bool lValidMode = false;

  // The cell-edit request of a cell (empty when it may not be edited).
  platform::Value cellEditRequest(int row, int column) { return PrepCellEdit(row, column); }
  // What the state tests read.
  bool wantAppend() const { return lWantAppend; }
  bool startAppend() const { return lStartAppend; }
  int appendMode() const { return nAppendMode; }
  int lastKey() const { return nLastKey; }
  int editCol() const { return nEditCol; }
  int seekHeight() const { return nSeekHeight; }
  platform::gui::Point gridPos() const { return VygBrowse::currentPos(); }
  platform::gui::Size gridSize() const { return VygBrowse::currentSize(); }
  const platform::Value& childObjects() const { return aChildObj; }

 protected:
  kvBrowse& PrepareDbBrowse();
  kvBrowse& PrepareABrowse();
  // {data area, {x, y}, {w, h}, {row, column}, column}; empty when the cell may not be edited.
  platform::Value PrepCellEdit(int row, int column);
  bool Pos4Edit(int mode, int offset = 0);
  kvBrowse& PaintBrowseFrame();
  // The open-editor request; false when the opening stopped early.
  bool OpenEditor(const platform::Value& request, const platform::Value& key);

 private:
  // The platform browse's refreshes, with the source's notifications held.
  void suspendSource();
  void resumeSource();
  bool sourceEof() const;
  bool isLastRow();
  // Runs fn with the browse's work area selected (mode 1 with an area).
  template <class F>
  auto inBrowseArea(F&& fn);
  platform::Value newArrayElement();
  void applyColumnSettings(int column, const platform::Value& presParam);
  void runSearch(int key);
  bool searchUsable() const;
  void paintFocus(std::size_t colourIndex);
  std::shared_ptr<kvBrowse> self();
  platform::Value columnValue(const platform::gui::ColumnPtr& c) const;

  bool lBuild = false;
  bool lPrepare = true;
  bool lHidden = false;
  bool lChanged = false;
  bool lCelledit = false;
  bool lStopEdit = false;
  bool lForceAppend = false;
  bool lEvalPreAppend = true;
  bool lWantAppend = false;
  int nAppendMode = 1;
  int nLastKey = 0;
  int nEditCol = 0;
  platform::Value bSkipperEx;
  platform::Value bXKeyboard;
  SearchFn bSearchBlock;
  platform::Value bPreAppend;
  platform::Value bPostAppend;
  bool lEnableSearch = false;
  bool lEnableAppend = false;
  bool lAppendMode = false;
  bool lQuickEdit = false;
  bool lStartAppend = false;
  bool lAutoFit = true;
  // The array columns show elements of rows that are arrays (AddColumnA), not whole rows.
  bool lRowArrays = false;
  std::shared_ptr<kvSearchWin> oSearchWin;
  int nSeekHeight = 0;
  int nChildBrowse = 0;
  platform::Value aData = platform::Value::array();
  platform::Value aColProperty = platform::Value::array();
  platform::Value aStruct;
  platform::Value aStable = platform::Value::array();
  platform::Value aChildObj = platform::Value::array();
  long nRecno = 1;
  long nLastRec = 1;
  int nMode = 0;
  std::string cPreSearch;
  std::string cFont = "8.Arial";
  bool changed_ = false;
};

const platform::ClassInfo& KVBROWSE();

// Sends RefreshAll to the browse.
void REFRESHCHILDBROWSE(const std::shared_ptr<kvBrowse>& browse);

}  // namespace vexa2
