#pragma once
// kvXBrowse: the self-drawn data grid. One framed static window holding two column areas
// (the frozen columns on the left, the panned ones on the right), each with a canvas whose
// head, data and foot areas the columns (kvXColumn) paint on; scroll bars; an optional
// incremental-search strip below it in the parent; and a value tip.
//
// The grid reads its rows from a work area, a data server or an array. Every move, count,
// test, lock and append on the source goes through one dispatcher of numbered operations
// (DataML); the rows shown are kept in a row cache (one entry per visible row: the record
// key and each column's display text, raw value and colour pair), read through the skipper
// and painted from the cache only, so painting never touches the source.
//
// Life: construct (members, presentation parameters, value tip), Create (windows, hidden;
// built at once when a source is bound), Connect (bind a source any time), AddColumn... (add
// columns), BuildBrowse (layout and data image), the first paint (draws, then builds the
// columns left out past the right edge), Destroy.
//
// Arguments of the wrong kind are ignored as the properties describe; grid operations
// report no errors.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classlib/controls/kvparent.h"
#include "classlib/dialog/kvedit.h"
#include "classlib/xbrowse/kvxgrid.h"
#include "platform/gui/controls.h"

namespace vexa2::xgrid {

class kvXCanvas;
class kvXColumn;
class kvXSearchWin;
class XBrowseMotion;

// Data operations of the dispatcher.
namespace dml {
inline constexpr int Skip = 1, GoTop = 2, GoBottom = 3, GoTo = 4, Recno = 5, OrdNumber = 6, Seek = 7, Eof = 8,
                     Bof = 9, Append = 10, Suspend = 11, Resume = 12, LastRec = 13, Struct = 14, Commit = 15,
                     Lock = 16, Unlock = 17, IndexKey = 19;
}

// Events the grid posts to itself.
namespace xev {
inline constexpr int OpenEditor = 134217842;    // a new-record row starts
inline constexpr int Redraw = 134217840;        // {columns, highlight, part}
inline constexpr int RunCalls = 134217859;      // the deferred calls
inline constexpr int PaintRequest = 134217860;  // a later paint: the damaged columns
inline constexpr int Refresh = 134217858;       // RefreshAll
inline constexpr int Navigate = 134217854;      // a navigation key, carried out once it comes back
inline constexpr int FocusFrame = 134217861;    // the focus frame in the colour of the focus state
inline constexpr int FrameRepaint = 134217848;  // the focused frame while the strip or an editor holds the focus
inline constexpr int SearchAgain = 134217846;   // key 0: search the strip's text again
inline constexpr int ContextMenu = 134217836;   // the context menu at a position
inline constexpr int StartEdit = 134217849;     // PrepCellEdit, then the editor
}  // namespace xev

// Key codes the grid tells apart.
namespace xkey {
inline constexpr int Enter = 13, Backspace = 8, Down = 65576, Up = 65574, Right = 65575, Left = 65573, End = 65571,
                     Home = 65572, PgUp = 65569, PgDn = 65570, CtrlPgUp = 589857, CtrlPgDn = 589858,
                     CtrlRight = 589863, CtrlLeft = 589861, CtrlDown = 589864;
}  // namespace xkey

class kvXBrowse : public platform::gui::VygStatic, public kvParent, public kvXGrid, public kvEdit {
  PLATFORM_CLASS();

 public:
  // new(oParent, oOwner, aPos, aSize, aPresParam, lVisible). The presentation parameters,
  // when an array, are read and completed in place: font 15, background 4, text 2, cursor
  // background 8 and text 6 are added when missing; 150 and 151 (cursor colours without
  // focus) are taken out.
  kvXBrowse(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
            platform::gui::Point pos = {}, platform::gui::Size size = {}, platform::Value presParam = {},
            platform::Value visible = {});
  ~kvXBrowse() override;

  // ---- life
  platform::gui::Window& create() override;
  kvXBrowse& Create(const platform::Value& visible = {});
  kvXBrowse& ReBuild();
  void destroy() override;
  kvXBrowse& Destroy() {
    destroy();
    return *this;
  }
  kvXBrowse& Show();
  kvXBrowse& Hide(const platform::Value& temporary = {});
  bool IsHidden() const { return lHidden; }

  // ---- binding
  // Read: the server, the work area number, the array, or 0. A value binds: an array the
  // array, a number above 0 a work area, an object a server; the result is the array, or the
  // table source held before.
  platform::Value Connect(const platform::Value& source);
  platform::Value Connect() const override;
  platform::Value ConnectDB(const platform::Value& s = {}) { return s.isNil() ? Connect() : Connect(s); }
  platform::Value ConnectServer(const platform::Value& s = {}) { return ConnectDB(s); }
  platform::Value ConnectArray(const platform::Value& s = {}) { return ConnectDB(s); }
  platform::Value Data() const override { return aData; }
  platform::Value Data(const platform::Value& rows);
  long Recno() const override;
  platform::Value Recno(const platform::Value& n);
  platform::Value LastRec(const platform::Value& n = {});
  int dbSelect();
  platform::Value dbServer();
  platform::Value Server();
  platform::Value Server(const platform::Value& server, bool assign);
  platform::Value LogicalAsCheckbox(const platform::Value& on);
  bool LogicalAsCheckbox() const override { return lCheckbox; }

  // ---- data
  platform::Value DataML(int op, const platform::Value& x1 = {}, const platform::Value& x2 = {},
                         const platform::Value& x3 = {});
  bool EOF_() { return DataML(dml::Eof).logicalOr(); }
  bool BOF_() { return DataML(dml::Bof).logicalOr(); }
  long DefSkipper(long rows, const platform::Value& noAppend = {});
  kvXBrowse& ReadDataBuffer(const platform::Value& rows, const platform::Value& rows2, const platform::Value& colours,
                            const platform::Value& which = {});
  kvXBrowse& SetRowData(const platform::Value& rows, const platform::Value& rows2, const platform::Value& colours,
                        int row, bool data);
  platform::Value GetRowData(int row) const;
  kvXBrowse& PrepareBrowse();
  kvXBrowse& SetDefaultValues(const platform::Value& skip = {}, const platform::Value& arg = {});

  // ---- columns
  platform::Value AddColumn(const platform::Value& field = {}, const platform::Value& width = {},
                            const platform::Value& head = {}, const platform::Value& foot = {},
                            const platform::Value& kind = {});
  platform::Value AddColumnDB(const platform::Args& a = {});
  platform::Value AddColumnDB(const platform::Value& defs) { return AddColumnDB(platform::Args{defs}); }
  platform::Value AddColumnA(const platform::Value& defs = {}, const platform::Value& structRows = {});
  platform::Value AddColumnA1(const platform::Value& def = {});
  platform::Value GetArray2Block(int pos);
  platform::Value GetArray1Block();
  platform::Value InsColumn(const platform::Value& pos, const platform::Value& field = {},
                            const platform::Value& width = {}, const platform::Value& head = {},
                            const platform::Value& foot = {}, const platform::Value& kind = {});
  kvXBrowse& DelColumn(const platform::Value& pos = {});
  kvXBrowse& MoveColumn(int from, int to);
  // A number 1..colCount: that column; a text: the column of that ColumnID; else a copy of
  // the column list (an array).
  platform::Value GetColumn(const platform::Value& which = {}) const;
  std::shared_ptr<kvXColumn> column(int n) const;

  kvXBrowse& SetHeadColorFG(const platform::Value& col, const platform::Value& v);
  kvXBrowse& SetHeadColorBG(const platform::Value& col, const platform::Value& v);
  kvXBrowse& SetHeadCaption(const platform::Value& col, const platform::Value& v);
  kvXBrowse& SetFootColorFG(const platform::Value& col, const platform::Value& v);
  kvXBrowse& SetFootColorBG(const platform::Value& col, const platform::Value& v);
  kvXBrowse& SetFootCaption(const platform::Value& col, const platform::Value& v);

  // ---- layout
  kvXBrowse& BuildBrowse();
  kvXBrowse& BuildDataImage(const platform::Value& keep = {});
  kvXBrowse& FitColumns(double width, int first, int last);

  // ---- painting and refresh
  kvXBrowse& Draw(const platform::Value& rows = {}, const platform::Value& cols = {}, const platform::Value& hilite = {},
                  const platform::Value& part = {}, const platform::Value& wait = {},
                  const platform::Value& fillFrame = {}, const platform::Value& outer = {});
  void DrawRow(int row, int column) override;
  kvXBrowse& DrawRowAll(int row);
  kvXBrowse& HiLite();
  kvXBrowse& DeHilite();
  kvXBrowse& ClearCell(const platform::Value& row = {}, const platform::Value& col = {});
  kvXBrowse& Repaint();
  kvXBrowse& DoPaint(const platform::Value& rect);
  kvXBrowse& RefreshColCtrl(const platform::Value& rows = {});
  kvXBrowse& RefreshAll();
  kvXBrowse& RefreshCurrent(const platform::Value& row = {});
  kvXBrowse& RefreshCell(const platform::Value& cell = {}, const platform::Value& draw = {});
  kvXBrowse& CheckAppendPos(const platform::Value& cell, const platform::Value& record);
  kvXBrowse& forceStable() { return HiLite(); }
  // The last column at least partly visible in the right area; fit tells whether it is
  // whole (left as it was when every column fits).
  int RightCol(bool* fit = nullptr) const;
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  kvXBrowse& HandleEvent(int code, const platform::Value& mp1 = {}, const platform::Value& mp2 = {}) {
    handleEvent(code, mp1, mp2);
    return *this;
  }

  // ---- keyboard
  // The platform's key handling of the grid window: the grid's own Keyboard.
  void keyboard(int key) override { Keyboard(platform::Value(key)); }
  kvXBrowse& Keyboard(const platform::Value& key);
  // The key hook, seen after the base key handling: a block is stored, one NIL argument
  // removes it; the hook before the call.
  platform::Value XKeyboard(const platform::Args& a = {});
  kvXBrowse& SetChangeState(const platform::Value& changed);
  bool Changed(const platform::Value& changed = {});

  // ---- cursor movement: rows, jumps and pages
  kvXBrowse& Up();
  kvXBrowse& Down(const platform::Value& key = {});
  kvXBrowse& SetRowPos(const platform::Value& cell);
  kvXBrowse& Skip(const platform::Value& rows = {});
  kvXBrowse& GoTo(const platform::Value& record);
  kvXBrowse& goTop();
  kvXBrowse& goBottom(const platform::Value& post = {});
  kvXBrowse& PageDown();
  kvXBrowse& Pageup();
  // ---- cursor movement: columns. A move onto a visible column finishes at once; one that
  // shifts the view posts a redraw of the columns concerned, which settles the grid.
  kvXBrowse& Right() { return _Right(); }
  kvXBrowse& Left() { return _Left(); }
  kvXBrowse& FirstCol();
  kvXBrowse& LastCol();
  // The first column the cursor may stand on.
  int FirstColPos() const { return lFreezeCursor ? 1 : nFreeze + 1; }
  // Panning by a page of columns (Ctrl+Right, Ctrl+Left).
  kvXBrowse& PanRight();
  kvXBrowse& PanLeft();
  bool IsAppendMode() const { return lAppendMode; }
  platform::Value TopBlock(const platform::Args& a = {}) { return blockProp(bTopBlock, a); }
  platform::Value BottomBlock(const platform::Args& a = {}) { return blockProp(bBottomBlock, a); }

  // ---- settling, deferred calls, child objects, relations
  kvXBrowse& AddStableBlock(const platform::Value& name, const platform::Value& block);
  kvXBrowse& InsStableBlock(const platform::Value& name, const platform::Value& block, const platform::Value& before);
  bool DelStableBlock(const platform::Value& name);
  platform::Value GetStable() const;
  kvXBrowse& StableIntern();
  kvXBrowse& AddChildObject(const platform::Value& o);
  kvXBrowse& RemoveChildObject(const platform::Value& o);
  kvXBrowse& AddCallStack(const platform::Value& block);
  kvXBrowse& RunCallStack();
  kvXBrowse& __RunCallStack();
  kvXBrowse& SetBrowseRelation(const platform::Value& child);
  kvXBrowse& ClearBrowseRelation();
  platform::Value StableBlock(const platform::Args& a = {});

  // ---- colours, font and display switches
  platform::Value SetColorBG(const platform::Args& a = {}) override;
  platform::Value SetColorFG(const platform::Args& a = {});
  std::string SetFontCompoundName(const std::string& name = {}) override;
  std::string SetFontCompoundName(const std::string& name, const platform::Value& allColumns);
  platform::Value ShowMemo(const platform::Args& a = {});
  platform::Value CursorMode(const platform::Args& a = {});
  platform::Value EnableAutoFit(const platform::Args& a = {});
  platform::Value Freeze(const platform::Args& a = {});
  platform::Value VScroll(const platform::Args& a = {});
  platform::Value HScroll(const platform::Args& a = {});
  platform::Value EnableSearch(const platform::Args& a = {});
  platform::Value EnableAppend(const platform::Args& a = {});
  platform::Value rowPos(const platform::Args& a = {});
  platform::Value colPos(const platform::Args& a = {});
  int rowCount() const { return nRowCount; }
  int colCount() const { return nColCount; }
  int Mode() const { return nMode; }
  int CellHeight() const { return nCellHeight; }
  int MaxRow() const { return nMaxRow; }
  platform::Value phyPosBlock(const platform::Args& a = {}) { return blockProp(bPhyPosition, a); }
  platform::Value posBlock(const platform::Args& a = {}) { return blockProp(bPosition, a); }
  platform::Value goPosBlock(const platform::Args& a = {}) { return blockProp(bGoPosition, a); }
  platform::Value lastPosBlock(const platform::Args& a = {}) { return blockProp(bLastPosition, a); }
  platform::Value firstPosBlock(const platform::Args& a = {}) { return blockProp(bFirstPosition, a); }
  platform::Value SkipBlock(const platform::Args& a = {}) { return blockProp(bSkipBlock, a); }
  // An empty value is kept as given (the grid then evaluates nothing there).
  platform::Value hitTopBlock(const platform::Args& a = {});
  platform::Value hitBottomBlock(const platform::Args& a = {});
  platform::Value PreAppendBlock(const platform::Args& a = {}) { return blockProp(bPreAppend, a); }
  const std::shared_ptr<kvXSearchWin>& Searchwin() const { return oSearchWin; }
  // ---- incremental search
  // Each property answers the value before the call: a block replaces the search; any value
  // but NIL replaces the prefix (a text, or a block giving one from the grid).
  platform::Value SearchBlock(const platform::Args& a = {});
  platform::Value PreSearch(const platform::Args& a = {});
  // A picture is stored as an @R picture ("999" becomes "@R 999", "@!" becomes "@R!") and
  // handed to the strip; an empty one switches formatting off.
  platform::Value SearchPicture(const platform::Args& a = {});
  // The prefix and the strip's text; "" without a strip.
  std::string SeekExp();
  kvXBrowse& ResetSearch();
  // Seeks the text in the controlling order and shows the record found: true when found,
  // and true without searching when there is no controlling order.
  bool DefaultSearch(const platform::Value& text);
  kvXBrowse& SetData() { return *this; }
  kvXBrowse& GetData() { return *this; }

  // ---- cell editing and appending
  // The switches answer the value before the call; a logical assigns (QuickEdit and
  // QuickCellEdit also switch cell editing on, SetQuickEdit does not).
  platform::Value EnableColMove(const platform::Args& a = {});
  platform::Value EnableColResize(const platform::Args& a = {});
  platform::Value EnableRowBreak(const platform::Args& a = {});
  platform::Value EnableCellEdit(const platform::Args& a = {});
  platform::Value EnableEdit(const platform::Args& a) { return EnableCellEdit(a); }
  platform::Value StopEdit(const platform::Args& a = {});
  platform::Value QuickEdit(const platform::Args& a = {});
  platform::Value QuickCellEdit(const platform::Args& a = {}) { return QuickEdit(a); }
  platform::Value SetQuickEdit(const platform::Value& on);
  platform::Value IsAppendMode(const platform::Args& a);
  platform::Value PostAppendBlock(const platform::Args& a = {}) { return blockProp(bPostAppend, a); }
  // Without an argument the open editor; an object (or NIL) becomes it and is reported to
  // the form as its edit control (a memo window's edit control for a memo window).
  platform::Value EditCtrl(const platform::Args& a = {});
  const platform::ObjectPtr& editor() const { return oEdit; }
  // Appends a row now through the data source and moves the cursor onto it (move, default
  // true); appending as the user does, by stepping past the last row; the array primitive.
  kvXBrowse& Append(const platform::Value& move = {});
  kvXBrowse& AppendEx();
  // Starts an edit nColSkip editable columns right of the cursor (after pending events).
  kvXBrowse& Edit(const platform::Value& colSkip = {});
  // Moves the cursor onto the next editable column (mode 1 from the row's first column, 3
  // from the cursor column plus colSkip): true when it stands on one.
  bool Pos4Edit(int posMode, const platform::Value& colSkip = {});
  // Positions for an edit and fills the edit parameters: true when the edit may start.
  bool PrepCellEdit(const platform::Value& colSkip = {}, const platform::Value& keepColumn = {},
                    bool cursorRow = false);
  // Opens (or reuses) the editor of the prepared cell; key is its first input.
  kvXBrowse& DoCellEdit(const platform::Value& key = {});
  // Closes the editor and leaves edit mode (endRow: row-wise editing too); nothing without
  // an open editor.
  kvXBrowse& DestroyEdit(const platform::Value& endRow = {});
  // {row, column} of the edited cell while editing, else of the cursor.
  platform::Value EditRowCol() const;
  const platform::Value& EditPara() const { return aEditPara; }
  bool EditMode() const { return lEditMode; }
  bool RowEdit() const { return lRowEdit; }
  bool WantAppend() const { return lWantAppend; }
  // An editor closed on the empty append row takes the row the grid added for it back.
  void setMaxRow(int rows) { nMaxRow = rows; }
  // The by-name methods of editing, added to the grid's class table.
  static void editMethods(platform::ClassDef& def);

  // ---- kvXGrid: what the columns ask
  bool EnableEdit() const override { return lCellEdit; }
  void SetPointer(const std::string& module, int id, int type) override;
  platform::ArrayPtr GetPointer() override { return aPointer; }

  // ---- what subclasses, the neighbouring parts and tests read
  const platform::Value& rowData() const { return aRowData; }
  const platform::Value& rowData2() const { return aRowData2; }
  const platform::Value& cellColors() const { return aCellColor; }
  const std::vector<int>& yPos() const { return aYPos; }
  int buildState() const { return nBuild; }
  int deferredFrom() const { return n2BuildCol; }
  int showState() const { return nShowState; }
  int freezeCount() const { return nFreeze; }
  int leftCol() const { return nLeftCol; }
  int rightCol() const { return nRightCol; }
  int headHeight() const { return nHeadY; }
  int footHeight() const { return nFootY; }
  int innerCellHeight() const { return nICellHeight; }
  int lowerCellHeight() const { return nLCellHeight; }
  bool stable() const { return lStable; }
  bool focused() const { return lHasFocus; }
  const platform::Value& presParams() const { return aPP; }
  std::array<long, 6> colours() const { return {nColorBG, nColorFG, nColorHiBG, nColorHiFG, nColorLoBG, nColorLoFG}; }
  const std::string& fontName() const { return cFont; }
  const std::shared_ptr<platform::gui::VygStatic>& leftArea() const { return oLArea; }
  const std::shared_ptr<platform::gui::VygStatic>& rightArea() const { return oRArea; }
  const std::shared_ptr<kvXCanvas>& leftCanvas() const { return oLXCanvas; }
  const std::shared_ptr<kvXCanvas>& rightCanvas() const { return oRXCanvas; }
  const std::shared_ptr<platform::gui::VygScrollBar>& vScroll() const { return oVScroll; }
  const std::shared_ptr<platform::gui::VygScrollBar>& hScroll() const { return oHScroll; }
  const std::shared_ptr<XBrowseMotion>& motion() const { return oMotion; }
  int seekHeight() const { return nSeekHeight; }
  bool isTabPage() const { return lTabPage; }

  // ---- right clicks and the context menu (the clicks themselves: HeaderRbDown and its
  // neighbours below, a subclass may take the heading click over)
  // A new, empty context menu of the grid (a title that is no text becomes ""), replacing
  // one made before; the grid owns it and shows it over its current cell.
  platform::ObjectPtr CreateContextMenu(const platform::Value& title = {});
  platform::ObjectPtr Menu() const { return oMenu; }

  // Callback slots and the settle hooks of the navigation still to come.
  platform::Value itemSelected, itemMarked, headerRbDown, itemRbDown, footerRbDown;
  bool lValidMode = false;
  bool lNewMaxRow = false;
  bool lQuickEdit = false;
  // The cell {row, column} clicked while an editor was open, for the end of the edit.
  platform::Value aGoRowPos;

 protected:
  platform::Value blockProp(platform::Value& slot, const platform::Args& a);
  platform::Value gridColour(long& member, const platform::Args& a, bool background);
  // The parts the cursor moves of the navigation call; here only what painting and the
  // column positions need.
  kvXBrowse& _Right(const platform::Value& col = {});
  // direct: the view laid out from that column (the released slider of the scroll bar).
  kvXBrowse& _Left(const platform::Value& col = {}, const platform::Value& direct = {});
 public:
  // ---- panning, frozen columns, scroll bars, geometry, notifications and column drags
  // The right side pans a page: 1 to the right, anything else to the left.
  kvXBrowse& PanMove(int dir);
  // The cursor to the first, the last column shown.
  kvXBrowse& PanHome();
  kvXBrowse& PanEnd();
  // Before creation the last number of the array freezes that many columns; {nFreeze}.
  platform::Value SetLeftFrozen(const platform::Value& cols);
  platform::Value CursorInFreezedCol(const platform::Args& a = {});
  // The scroll bars' actions: arrows and pages become navigation keys, a released slider
  // (command 6) a direct jump.
  kvXBrowse& ScrollVertical(const platform::Value& pos, const platform::Value& command);
  kvXBrowse& ScrollHorizontal(const platform::Value& pos, const platform::Value& command);
  platform::Value SkipBlockEx(const platform::Args& a = {}) { return blockProp(bSkipBlock, a); }
  platform::Value GoTopBlock(const platform::Args& a = {}) { return blockProp(bTopBlock, a); }
  platform::Value GoBottomBlock(const platform::Args& a = {}) { return blockProp(bBottomBlock, a); }
  // The outer rectangle: the grid's own window and, below it, the search strip.
  platform::gui::Point currentPos() const override;
  platform::gui::Size currentSize() const override;
  // Before the window exists they change nothing and answer false.
  bool setSize(platform::gui::Size size, bool paint = true);
  bool setPos(platform::gui::Point pos, bool paint = true);
  // Follows the parent's size: stretched, or moved with the anchored edges.
  kvParent& kvDoResize() override;
  // Lays the inside out again for the window's size and reads one view from the cursor's
  // record; paints nothing.
  kvXBrowse& DoResize();
  // The notifications: each runs the form's slot with (mp1, mp2, grid).
  kvXBrowse& ItemSelected(const platform::Value& mp1, const platform::Value& mp2);
  kvXBrowse& ItemMarked(const platform::Value& mp1, const platform::Value& mp2);
  virtual kvXBrowse& HeaderRbDown(const platform::Value& mp1, const platform::Value& mp2);
  kvXBrowse& ItemRbDown(const platform::Value& mp1, const platform::Value& mp2);
  kvXBrowse& FooterRbDown(const platform::Value& mp1, const platform::Value& mp2);
  platform::Value EnableFullView(const platform::Args& a);
  bool EnableFullView() const { return lFullView; }
  platform::Value MaxRow(const platform::Args& a);
  // {view row, column} under a mouse point of area 1 (heading), 2 (data) or 3 (footing), 0
  // for none; colPos gets the x inside the column hit, canvasPos the point on its canvas
  // (a point over the right side is turned into the right canvas's x, in mp1 too).
  platform::Value TransMPos(int event, const platform::Value& mp1, const platform::Value& mp2,
                            platform::Value& colPos, platform::Value& canvasPos);
  kvXBrowse& AppendArrayRec();
  // Pops the grid's own menu, else its dialog's, up at the current cell: false when there
  // is none to show.
  bool CallContextMenu();
  // The grid's own context menu, or none.
  platform::ObjectPtr oMenu;
  // After a search moved the source: the view is read again around the current record and
  // the cursor stays on that record, also where it lies too near the top for the cursor's
  // screen row (the view then starts at the top).
  kvXBrowse& showFound();
  // Column drags by the heading: pointer feedback and tracking, start and end, cancel.
  kvXBrowse& M_HeadMotion(const platform::Value& colPos, const platform::Value& canvasPos, int col, int area);
  kvXBrowse& HandleColumn(const platform::Value& colPos, const platform::Value& canvasPos, int col);
  kvXBrowse& ResetSizeMove();
  kvXBrowse& ShowMoveLine(double offset, double canvasX, int col);
  const std::shared_ptr<kvXCanvas>& GetXCanvas(int col) const { return col <= nFreeze ? oLXCanvas : oRXCanvas; }
  const std::shared_ptr<platform::gui::VygStatic>& GetArea(int col) const { return col <= nFreeze ? oLArea : oRArea; }
  // The lines above and below a view row being edited row-wise.
  kvXBrowse& DrawRowLine(int row);
  bool sizeMode() const { return lSizeMode; }
  bool moveMode() const { return lMoveMode; }
  bool normalPointer() const { return lNormPointer; }
  const std::shared_ptr<platform::gui::VygStatic>& moveLine() const { return oMoveLine; }
  // The grid's own window, without the strip.
  platform::gui::Point bodyPos() const { return VygStatic::currentPos(); }
  platform::gui::Size bodySize() const { return VygStatic::currentSize(); }

  // The names by which the operations above answer messages.
  static void registerNavigationMethods(platform::ClassDef& def);

 protected:
  void wireScrollBars();
  // The hover zone of a heading offset p in a column w wide: 1 resize, 2 quiet, 3 move, 0 none.
  static int headZone(double p, double w);
  bool mayResize(int col) const;
  bool mayMove(int col) const;
  // The band of a heading area the pointer is held in during a drag.
  void clipToHeading(const std::shared_ptr<kvXCanvas>& canvas, const std::shared_ptr<platform::gui::VygStatic>& area,
                     double below, double extra);
  // Ends a drag's pointer, clip and capture; the canvas whose heading held the mouse.
  void endDrag(const std::shared_ptr<kvXCanvas>& canvas);
  // Fills the right canvas's areas past the last column with the grid's background (what a
  // narrower column leaves behind).
  void clearPastLastColumn();
  // Ends a resize drag's move line: the canvas it stood on.
  std::shared_ptr<kvXCanvas> dropMoveLine();
  // Whether a scroll action is taken (the focus taken first), and a move it asks for.
  bool scrollTakes(int command);
  void requestMove(int key);
  int nSizeCol = 0, nMoveCol = 0, nXSizeCol = 0, nXCol = 0;
  double nMinColSize = 0;
  std::shared_ptr<platform::gui::VygStatic> oMoveLine;

  // Data source
  int nMode = 0;
  int nDbf = 0;
  platform::Value oServer;
  platform::Value aData = platform::Value::array();
  platform::Value aStruct;
  long nRecno = 0;
  long nLastRec = 0;
  bool lBOF = false, lEOF = false, lVREC = false;
  bool lBackwards = true;
  int nChildBrowse = 0;
  bool lCheckbox = true;
  bool lShowMemo = true;
  // Cursor and window
  int nRowPos = 1, nColPos = 1, nRowCount = 0, nMaxRow = 0, nColCount = 0, nLeftCol = 1, nRightCol = 1, nFreeze = 0;
  int nCursMode = 2;
  bool lFreezeCursor = true;
  // Row cache and geometry
  platform::Value aRowData = platform::Value::array();
  platform::Value aRowData2;
  platform::Value aCellColor;
  std::vector<int> aYPos;
  int nCellHeight = 0, nICellHeight = 0, nUCellHeight = 1, nLCellHeight = 6;
  int nHeadY = 0, nFootY = 0;
  int nSWidth = 16;
  int nSeekHeight = 0;
  int nVSep = 2;
  bool lResize = false;
  // Colours and font
  long nColorBG = -53, nColorFG = -58, nColorHiBG = -32, nColorHiFG = -33, nColorLoBG = -22, nColorLoFG = -29;
  std::string cFont;
  platform::Value aPP;
  // Children
  std::shared_ptr<platform::gui::VygStatic> oLArea, oRArea;
  std::shared_ptr<kvXCanvas> oLXCanvas, oRXCanvas;
  std::shared_ptr<platform::gui::VygScrollBar> oVScroll, oHScroll;
  std::shared_ptr<kvXSearchWin> oSearchWin;
  std::shared_ptr<XBrowseMotion> oMotion;
  platform::ObjectPtr oEdit;
  // Lists
  std::vector<std::shared_ptr<kvXColumn>> aColumn;
  std::vector<platform::ObjectPtr> aChildObj;
  std::vector<std::pair<std::string, platform::Value>> aStable{{"", platform::Value()}};
  std::vector<platform::Value> aCallstack;
  platform::ArrayPtr aPointer = std::make_shared<platform::ArrayData>();
  // Build and paint state
  int nBuild = 0, n2BuildCol = 0, nShowState = 0;
  bool lStable = true, lSuspendRefresh = false, lSuspendHilite = false, lStartVisible = false, lHidden = false;
  bool lVScroll = true, lHScroll = true;
  bool lInRebuild = false, lPaintMissed = false;
  // Editing, appending, search
  bool lCellEdit = false, lEditMode = false, lRowEdit = false, lEnableAppend = false, lWantAppend = false,
       lAppendMode = false, lEnableSearch = false, lAutoFit = true, lTabPage = false, lHasFocus = false,
       lFullView = true, lEnableColSize = true, lEnableColMove = true;
  int nActRowEdit = 0;
  // Cell editing: the six parameters of the current edit {area, position, size, {row,
  // column}, column, display control}, the stop switch, row break and the post-append block.
  platform::Value aEditPara = platform::Value::array(6);
  bool lStopEdit = false, lEditRowBreak = true;
  platform::Value bPostAppend;
  std::string cSearchPicture;
  platform::Value uPreSearch = platform::Value("");
  // The search: evaluated with (grid, text, {text}); it answers true when found, and may
  // rewrite the text in the one-element array.
  platform::Value bSearchblock;
  // Position callbacks
  platform::Value bPosition, bGoPosition, bLastPosition, bFirstPosition, bPhyPosition;
  platform::Value bColPosition, bGoColPosition, bColLastPos, bColFirstPos;
  platform::Value bSkipBlock, bHitTop, bHitBottom, bPreAppend, bTopBlock, bBottomBlock;
  // Navigation and events
  bool aktiv = false, jixaktiv = false, lAcceptMUp = true, lMoveMode = false, lSizeMode = false, lNormPointer = true,
       lChanged = false;
  platform::Value bXKeyboard;

 private:
  // The grid as a value (for blocks and the columns).
  platform::Value self();
  // Areas and canvases of the inner rectangle, hidden.
  void makeAreas(platform::gui::Point pos, platform::gui::Size size);
  // A column's place on its side and wiring before PrepColumn and Create.
  void placeColumn(const std::shared_ptr<kvXColumn>& col, int number, double x, double height);
  // Grows the common heading and footing heights for a new column: true when one grew.
  bool growHeadFoot(const std::shared_ptr<kvXColumn>& col);
  // Re-lays a side from x 0 (moving columns to the side's canvas): the running x.
  double layoutSide(int first, int last, const std::shared_ptr<kvXCanvas>& canvas);
  // Closes off the frozen side at width x, keeping the right area's right edge.
  void closeFrozenSide(double x, double rightEdge);
  void defaultColours(const std::shared_ptr<kvXColumn>& col);
  platform::Value makeCache(int rows) const;
  // The structure of a source: a server's DbStruct or a work area's DBSTRUCT.
  platform::Value structureOf(const platform::Value& source);
  platform::Value serverSend(const char* msg, const platform::Args& a = {});
  void positionOnCursorRow();
  void updateVScroll();
  void scrollTo(const platform::Value& block);
  // Settles the grid after a move: stable, the settle work, and the cursor notification.
  void settle(bool post = true);
  void postMarked();
  // An empty cache row of the row buffer, the value buffer or the colour buffer (0, 1, 2).
  platform::Value emptyRow(int buffer) const;
  // The current record in three one-row buffers: {row, row2, colour}.
  std::array<platform::Value, 3> readOneRow();
  // Reads the view downwards from the current record into rows 1.. of the cache: the rows
  // filled; the rest become empty rows.
  int fillDown();
  // Reads the view upwards from the current record into the cache's last row and those above
  // it, then moves the rows read to the top: the rows filled.
  int fillUp();
  kvXBrowse& showFullPage();
  // The closing steps of a column move: in place, or through a posted redraw of a range
  // (NIL: every column).
  kvXBrowse& finishInPlace();
  kvXBrowse& finishWithRedraw(const platform::Value& range);
  void freezeRule() {
    if (!lFreezeCursor && nColPos <= nFreeze) nColPos = nFreeze + 1;
  }
  void setHScroll(const platform::Value& block);
  // Whether the grid sticks out of the screen (or the application window) to the right, or
  // to the left: then the redraw takes every column.
  bool sticksOutRight();
  bool sticksOutLeft();
  // Navigation, focus and mouse events.
  void navigate(const platform::Value& key);
  bool focusFirst(int code, const platform::Value& mp1, const platform::Value& mp2);
  void focusGained();
  void mouseRelease(const platform::Value& mp1, const platform::Value& mp2);
  void mouseMotion(const platform::Value& mp1, const platform::Value& mp2);
  // Offers a key to the dialog's hot keys: true when it took it.
  bool offerKey(int key);
  // The search of a typed character, Backspace or key 0: true when the key was used.
  bool searchKey(int key);
  kvXBrowse& setterOf(const platform::Value& col, const platform::Value& v, int which);
  int colX(int i) const;
};

// XBUILDCOLUMN(headings, fields, sources, widths, footings): the column-definition rows
// {heading, field, source, width, footing}, one per field; the heading array and each other
// array given are resized to the number of fields in place.
platform::Value XBUILDCOLUMN(const platform::Value& heads, const platform::Value& fields,
                             const platform::Value& sources = {}, const platform::Value& widths = {},
                             const platform::Value& foots = {});

}  // namespace vexa2::xgrid
