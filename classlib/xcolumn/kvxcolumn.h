#pragma once
// kvXColumn: one column of the drawn data grid. It binds the grid to one value of the
// current row (a field of a work area, a field of a data server, an element of the rows of
// the grid's array, or the result of a code block) and holds what the grid needs to show
// and edit it: the field and its structure row, the value type shown, the picture, the
// empty value for new rows, the reference string and character count the width is measured
// from, edit permission and the edit blocks, the heading and footing with their own cells,
// colours, alignments and fonts.
//
// A column is a part (kvXCol) drawn into the data area of one canvas; creating it makes its
// heading and footing cells in the canvas's head and foot areas. The grid makes a column,
// prepares it against its data source (PrepColumn), then creates it. Accessors take an
// optional argument: without one they read, with one they store it when it is of the
// accepted kind and answer the value held before.

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "classlib/xcolumn/kvxcol.h"
#include "platform/gui/controls.h"

namespace vexa2::xgrid {

class kvXCanvas;
class kvXColHeader;
class kvXColFooter;

class kvXColumn : public kvXCol {
  PLATFORM_CLASS();

 public:
  // new(nColType, uField, cHead, cFoot, xWidth, uConnect, aStruct):
  // column type 1 icon, 2 bitmap, 3 system icon, 4 text (anything but a number: 4); the
  // field (name, position, array element, expression text, or a code block that is the data
  // link itself); the heading, or a structure row {name, type, length, decimals} that makes
  // a column over an element of the grid's array rows; the footing; the width as a
  // character count, a reference string or a cell size; the data source (work area or data
  // server) and its structure.
  explicit kvXColumn(const platform::Value& colType = {}, const platform::Value& field = {},
                     const platform::Value& head = {}, const platform::Value& foot = {},
                     const platform::Value& width = {}, const platform::Value& connect = {},
                     const platform::Value& structure = {});

  // Creates the column in the canvas at pos; a width of 0 asks for the measured cell width.
  // size is the whole canvas height and ends with the width filled in and the heading and
  // footing heights taken off. Makes the heading and footing cells; setFont (anything but
  // false) makes the fonts of the column and its cells.
  kvXColumn& Create(const std::shared_ptr<kvXCanvas>& canvas, const platform::Value& owner,
                    platform::gui::Point pos, platform::gui::Size& size, const platform::Value& presParam = {},
                    const platform::Value& visible = {}, const platform::Value& setFont = {});
  // Moves a column and its cells to another canvas's areas; nothing is repainted.
  kvXColumn& SetParent(const std::shared_ptr<kvXCanvas>& canvas);
  // Destroys the display controls, the shared measuring static and the cells; status 0.
  kvXColumn& Destroy() override;
  // Position and size; the cells and display controls follow horizontally. Anything but an
  // array re-applies the current one.
  kvXColumn& setPos(const platform::Value& pos = {}) override;
  kvXColumn& setSize(const platform::Value& size = {}) override;

  // ---- binding
  // Binds a work area (number or alias) or a data server; the binding held before. An
  // empty target (none, 0, blank text) or an array changes nothing.
  platform::Value Connect(const platform::Value& target = {});
  platform::Value ConnectDb(const platform::Value& target = {}) { return Connect(target); }
  platform::Value ConnectServer(const platform::Value& target = {}) { return Connect(target); }
  // The structure itself: the whole source's before PrepColumn, the column's row after.
  platform::Value ColStruct() const { return aStruct; }
  platform::Value dbSelect() const { return nDbf; }
  const std::string& FieldName() const { return cField; }
  platform::Value FieldPos() const { return uField; }
  // The data server the column is bound to; none for a work area or an array.
  platform::Value Server() const { return uConnect.isObject() ? uConnect : platform::Value(); }

  // ---- preparation and sizing
  // Settles the data source, types, picture, reference string, empty value, alignment,
  // edit permission, data link and cell width against the grid; nothing on a created
  // column or without a grid.
  kvXColumn& PrepColumn(const platform::Value& browse = {}, const platform::Value& headY = {},
                        const platform::Value& footY = {});
  // Measures the heading and/or footing; {heading size, footing size}.
  std::pair<platform::gui::Size, platform::gui::Size> CalcHeadFootSize(const platform::ObjectPtr& grid, bool head,
                                                                       bool foot);
  // The row height the cell font needs (measured only while it is 0).
  int CalcCellHeight(const platform::Value& grid = {});
  // The width of a text in the cell font.
  int ColStringLen(const std::string& text);

  // ---- value access
  // The raw cell value of the grid's current row, in the work area selected now.
  platform::Value getValue();
  // {display text, raw value} for the row cache: a memo column shows "<Memo>" without
  // reading unless showMemo; none reads as {"", ""}; otherwise the value formatted with
  // the picture, and the value.
  platform::Value getValueEx(bool showMemo);
  // Reads (none) or writes a value through the data link with the column's work area
  // selected; the block's result.
  platform::Value GetData(const platform::Value& value = {});
  // The cell value read in the selected work area, formatted with the picture.
  std::string SetData();
  // Font of part 1 heading, 2 data, 3 footing: the name held before ("" for another part
  // number); an empty name changes nothing.
  std::string SetFont(const platform::Value& part, const platform::Value& font = {});
  // The field: the resolved name while created, else the field given; a text or a number
  // is taken for the next preparation.
  platform::Value FieldEx(const platform::Args& a = {});
  const platform::Value& Valtype() const { return cVygType; }
  const std::string& ValtypeEx() const { return cType; }

  // ---- drawing into the column's strip of its area (pixels from the area's lower-left
  // corner); a row's cell runs from nY - lower up by height, the reference line nY.
  // One cell: background in the colour pair {text, background} (the column's colours when
  // none), the text, check box, static or picture, and the two bottom grid lines. A text
  // of none (a row past the data) gets only the background and the lines.
  kvXColumn& DrawData(int row, double y, double lower, double height, const platform::Value& text,
                      const platform::Value& value, const platform::Value& colours = {});
  // The strip's background (clear: anything but false) and separators; the last frozen
  // column draws an extra black line inside its right edge and sets the clipping shift.
  kvXColumn& DrawFrame(const platform::Value& frozenEdge = {}, const platform::Value& clear = {});
  kvXColumn& ClearCell(double y, double lower, double height);
  kvXColumn& ClearBG();
  // Fills the strip above y1 and below y2, where it holds no rows.
  kvXColumn& RepaintOuterArea(double y1, double y2);
  // Has the grid repaint this column's cell in visible row `row`.
  kvXColumn& DrawRow(int row);

  // ---- display controls over the cells (check boxes of display type 1, icon statics of
  // display type 2), one per visible row; rows are given by their reference lines yPos,
  // the part of a row below it and the row height.
  // Brings the controls to `rows` rows: surplus ones are destroyed from the last, missing
  // ones made, the others moved to their row.
  kvXColumn& SizeDisplayCtrl(const platform::Value& yPos, double lower, double height, int rows);
  kvXColumn& CreateDisplayCtrl(const platform::Value& yPos, double lower, double height, int rows) {
    return SizeDisplayCtrl(yPos, lower, height, rows);
  }
  // The control of visible row `row`, making the controls first when there are fewer.
  platform::ObjectPtr GetDisplayCtrl(int row, const platform::Value& yPos, double lower, double height, int rows);
  // Every control takes element `column` of its row of `data` (check boxes as their value,
  // statics as their caption).
  kvXColumn& RefreshCtrlData(const platform::Value& data, int column);

  // ---- cell types: the edit type held before; types 1 to 5 are taken.
  platform::Value CellEditType(const platform::Value& type = {}, const platform::Value& p1 = {},
                               const platform::Value& p2 = {}, const platform::Value& p3 = {});
  platform::Value CellType(const platform::Value& type = {}, const platform::Value& p1 = {},
                           const platform::Value& p2 = {}) {
    return CellEditType(type, p1, p2);
  }

  // ---- read and assign accessors
  platform::Value EnableEdit(const platform::Args& a = {});
  platform::Value CloseEdit(const platform::Args& a = {});
  platform::Value Picture(const platform::Args& a = {});
  platform::Value XCanvas(const platform::Args& a = {});
  platform::Value DefaultBlock(const platform::Args& a = {});
  platform::Value DefaultValue(const platform::Args& a = {});
  platform::Value DefaultAppendValue(const platform::Args& a = {}) { return DefaultValue(a); }
  platform::Value WriteBlock(const platform::Args& a = {});
  platform::Value PostWriteBlock(const platform::Args& a = {});
  platform::Value PreValidate(const platform::Args& a = {});
  platform::Value PostValidate(const platform::Args& a = {});
  // Answers the buffer as it stands after the call.
  platform::Value SelectBuffer(const platform::Args& a = {});
  platform::Value Fieldblock(const platform::Args& a = {});
  platform::Value dataLink(const platform::Args& a = {}) { return Fieldblock(a); }
  // Anything but a code block (none included) clears it.
  platform::Value SelectBlock(const platform::Args& a = {});
  platform::Value HeaderBlock(const platform::Args& a = {});
  platform::Value FooterBlock(const platform::Args& a = {});
  platform::Value Colorblock(const platform::Args& a = {});
  platform::Value colPos(const platform::Args& a = {});
  platform::Value Keyboard(const platform::Args& a = {});
  platform::Value ColumnID(const platform::Args& a = {});
  platform::Value CharCount(const platform::Args& a = {});
  platform::Value ReferenceString(const platform::Args& a = {});
  // Taken only before Create: sets the column type and the display type from it.
  platform::Value Type(const platform::Args& a = {});
  platform::Value CellWidth(const platform::Args& a = {});
  platform::Value CellHeight(const platform::Args& a = {});
  platform::Value EnableFullView(const platform::Args& a = {});
  platform::Value EnableColResize(const platform::Args& a = {});
  platform::Value EnableColMove(const platform::Args& a = {});
  platform::Value BMP_Squared(const platform::Args& a = {});
  platform::Value Icon_Squared(const platform::Args& a = {}) { return BMP_Squared(a); }
  platform::Value HeadAlignment(const platform::Args& a = {});
  platform::Value FootAlignment(const platform::Args& a = {});
  platform::Value HeadColorFG(const platform::Args& a = {});
  platform::Value HeadColorBG(const platform::Args& a = {});
  platform::Value FootColorFG(const platform::Args& a = {});
  platform::Value FootColorBG(const platform::Args& a = {});
  double colWidth() const { return aSize.w; }
  const std::shared_ptr<kvXColHeader>& Header() const { return oHeader; }
  const std::shared_ptr<kvXColFooter>& Footer() const { return oFooter; }
  int DisplayType() const { return nDispType; }

  // Heading and footing texts: a text is stored and handed to an existing cell at once.
  platform::Value HeadString(const platform::Args& a = {});
  platform::Value HeadCaption(const platform::Args& a = {}) { return HeadString(a); }
  platform::Value FootString(const platform::Args& a = {});
  platform::Value FootCaption(const platform::Args& a = {}) { return FootString(a); }

  // ---- layout after the column was built
  // Brings the heading and footing to the grid's common heights (0: no such row), making
  // a missing cell, and takes the strip's y and height from the data area.
  kvXColumn& ResizeHeadFoot(double headY, double footY);
  // The strip's height from the canvas height, less the heading and footing cells.
  kvXColumn& DoResize(platform::gui::Size newSize);

  // ---- what the grid and the tests read
  const std::string& sourceType() const { return cType; }
  const platform::Value& vygType() const { return cVygType; }
  int mode() const { return nMode; }
  platform::gui::Size headSize() const { return aHeadSize; }
  platform::gui::Size footSize() const { return aFootSize; }
  double headCharHeight() const { return nHCharHeight; }
  double footCharHeight() const { return nFCharHeight; }
  const platform::Value& connection() const { return uConnect; }
  std::shared_ptr<kvXCanvas> canvas() const { return oXCanvas.lock(); }
  // The display controls, one per visible row (elements may be empty).
  std::vector<platform::ObjectPtr>& displayControls() { return aCtrl; }
  // The shared measuring static (nullptr until a column measured something).
  static const std::shared_ptr<platform::gui::VygStatic>& measuringStatic() { return oRefTxt; }

  platform::Value kvHelpLink;
  // The in-cell editor's properties: its type first, then a height correction.
  platform::Value aCellProp = platform::Value::array({0, 0});

 protected:
  // The cell width (and the row height while 0) from a character count or a size {w, h},
  // then matched with the heading and footing widths.
  kvXColumn& CalcWidth(const platform::Value& arg);
  // The program's bitmap resource stretched into the rectangle (square with lSquare).
  kvXColumn& DrawPicture(int resourceId, platform::gui::Point lowerLeft, platform::gui::Point upperRight);

 private:
  // Measuring with the shared static: {width, height} of a text in a font.
  std::array<double, 2> textBox(const std::string& font, const std::string& text);
  // The widest text a cell of a number or date column shows with its picture; "" for others.
  std::string widestValue() const;
  // Empty fonts take the grid's.
  void defaultFonts(const platform::ObjectPtr& grid);
  // Preparation steps (PrepColumn).
  void bindSource(const platform::ObjectPtr& grid);
  void prepareCodeBlock(const platform::ObjectPtr& grid);
  bool findStructureRow(bool fullRow, double& length, double& decimals);
  void fillByType(bool odbc, double length, double decimals, const platform::ObjectPtr& grid);
  void makeDataLink(const platform::ObjectPtr& grid, int fieldPos);
  platform::Value placeholderLink(const char* text);

 protected:
  platform::Value uField;
  platform::Value cHead;
  platform::Value cFoot;
  std::string cField;
  std::string cType;
  platform::Value cVygType;
  std::string cRefString;
  std::string cColID;
  std::string cPicture;
  platform::Value lEdit;
  bool lMove = true;
  platform::Value lEnableColSize;
  platform::Value lEnableColMove;
  bool lSquare = true;
  platform::Value lFullView;
  platform::Value bPreValid, bPostValid, bWrite, bPostWrite, bCloseEdit, bKeyboard, bDataLink, bDefValue, bSelect,
      bHeader, bFooter, bColor;
  double nCellWidth = 0;
  platform::Value nDbf;
  int nMode = 1;
  double nCellHeight = 0;
  platform::Value nCharCnt;
  int nEditType = 0;
  platform::Value nColPos;
  double nHCharHeight = 0;
  double nFCharHeight = 0;
  int nDispType = 0;
  int nColType = 4;
  platform::Value uConnect;
  platform::Value uDefValue;
  platform::Value aStruct;
  platform::gui::Size aHeadSize;
  platform::gui::Size aFootSize;
  platform::Value aCellSize;
  platform::Value aSelBuffer = platform::Value::array();
  std::vector<platform::ObjectPtr> aCtrl;
  std::array<platform::Value, 2> aHeadColor;
  std::array<platform::Value, 2> aFootColor;
  std::shared_ptr<kvXColHeader> oHeader;
  std::shared_ptr<kvXColFooter> oFooter;
  std::weak_ptr<kvXCanvas> oXCanvas;
  int nHeadAlign = 0;
  int nFootAlign = 0;

 private:
  // The measuring static shared by every column of every grid.
  static std::shared_ptr<platform::gui::VygStatic> oRefTxt;
};

// The letter a column shows for a source type letter: "X", "V", "M", "T", "W", "Q" show as
// "C", "F" and "I" as "N"; "M" and "V" of length 0 keep their letter; others are unchanged.
std::string ODBC2X(const std::string& type, double length);
// The empty value of a structure row's type for new rows: "N" a zero carrying the row's
// decimals, "D" the empty date, "L" false, any other type as many blanks as the length.
platform::Value emptyValueOf(const std::string& type, double length, double decimals);

}  // namespace vexa2::xgrid
