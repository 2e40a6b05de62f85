#pragma once
// kvColProperty describes one column of the classic browse: what it shows and edits (a field
// of a work area or data server by name or number, an element of the browse's array, or a
// code block), heading and footing, picture, width in "W" characters, fonts, presentation
// parameters, the blocks the cell editors run (pre- and post-validation, write, post-write,
// end of edit, keyboard, select, default value) and the kind of editor the cell wants.
// Create builds the browse column from it: a kvColumn, which keeps the property.
//
// Two modes: work-area mode (a field or block, read through a work area number or a data
// server) and array mode (element uField of the browse's current row).

#include <memory>
#include <string>

#include "platform/gui/browse.h"

namespace vexa2 {

class kvBrowse;
class kvColumn;

class kvColProperty : public platform::Object, public std::enable_shared_from_this<kvColProperty> {
  PLATFORM_CLASS();

 public:
  // new(browse, field, heading, footing, width or sample text, connection, structure, pp).
  // A heading that is an array {name, type, length, decimals} selects array mode.
  explicit kvColProperty(const std::shared_ptr<kvBrowse>& browse = {}, const platform::Value& field = {},
                         const platform::Value& heading = {}, const platform::Value& footing = {},
                         const platform::Value& width = {}, const platform::Value& connect = {},
                         const platform::Value& structure = {}, const platform::Value& presParam = {});

  // Builds the column once (a second call answers the same one); nullptr when there is no
  // browse or no such field.
  std::shared_ptr<kvColumn> Create(const std::shared_ptr<kvBrowse>& browse = {}, const platform::Value& field = {},
                                   const platform::Value& heading = {}, const platform::Value& footing = {},
                                   const platform::Value& width = {});
  // The connection before; a non-empty value (work area number or data server) replaces it.
  platform::Value ConnectDb(const platform::Value& source = {});
  std::string Valtype() const { return cType; }
  kvColProperty& Destroy();
  platform::Value ColStruct() const { return aStruct; }
  // The font of an area (1 heading, 2 data, 3 footing) before; a non-empty font replaces it.
  std::string SetFont(const platform::Value& area, const platform::Value& font = {});
  // The cell type before; 1 to 5 replace it (4 with list style and height, 2 with a size).
  int Celltype(const platform::Value& type = {}, const platform::Value& arg2 = {}, const platform::Value& arg3 = {});
  // The width from n sample characters (or the sample text alone when it is longer).
  kvColProperty& CalcWidth(int n);
  // Releases the measuring label all properties share.
  kvColProperty& DestroyCalc();

  // Access/assign members: each answers the value before the call (see the .cpp).
  platform::Value PreValidate(const platform::Args& a = {});
  platform::Value PostValidate(const platform::Args& a = {});
  bool EnableEdit(const platform::Value& on = {});
  platform::Value DefaultValue(const platform::Args& a = {});
  platform::Value CloseEdit(const platform::Args& a = {});
  platform::Value FieldBlock(const platform::Args& a = {});
  platform::Value Header(const platform::Args& a = {});
  platform::Value Footer(const platform::Args& a = {});
  platform::Value Picture(const platform::Args& a = {});
  platform::Value ColWidth(const platform::Args& a = {});
  platform::Value FIELD(const platform::Args& a = {});
  platform::Value WriteBlock(const platform::Args& a = {});
  platform::Value PostWriteBlock(const platform::Args& a = {});
  platform::Value Keyboard(const platform::Args& a = {});
  platform::Value DataLink(const platform::Args& a = {});
  platform::Value PresParam(const platform::Args& a = {});
  platform::Value SelectBuffer(const platform::Args& a = {});
  platform::Value SelectBlock(const platform::Args& a = {});
  platform::Value HeaderBlock(const platform::Args& a = {});
  platform::Value FooterBlock(const platform::Args& a = {});
  platform::Value ReferenceString(const platform::Args& a = {});

  int dbSelect() const { return nDbf; }
  std::string FieldName() const { return cField; }
  platform::Value FieldPos() const { return uField; }
  std::shared_ptr<kvColumn> vygColumn() const { return oVygCol.lock(); }
  std::shared_ptr<kvBrowse> Browse() const { return oBrowse.lock(); }
  int Mode() const { return nMode; }
  int Status() const override { return nStatus; }
  int CellTypeValue() const { return nCellType; }
  platform::Value Fieldblock() const { return bFieldBlock; }
  std::string DataFont() const { return aFont[1]; }

  // Public members.
  platform::Value kvHelpLink;
  platform::Value Cargo;
  int nCmbType = 3;
  int nCmbHeight = 80;
  platform::Value aMleSize;

 private:
  std::shared_ptr<kvColumn> CreateColumn();
  // The field's type, length and decimals; false when the field is not found.
  bool resolveField(std::string& type, int& length, int& decimals);
  void buildFieldBlock();

  platform::Value uField;
  std::string cHead, cFoot, cPicture, cField, cType, cRefString;
  platform::Value lEdit;  // NIL until known
  platform::Value bFieldBlock, bPreValid, bPostValid, bWrite, bPostWrite, bCloseEdit, bKeyboard, bDataLink,
      bDefValue, bSelect, bHeader, bFooter;
  platform::Value nWidth;
  int nStatus = 0;
  int nDbf = 0;
  int nMode = 1;
  platform::Value uConnect;
  platform::Value aStruct;
  std::string aFont[3];
  platform::Value aPP;
  // Weak: the column holds its property, and the browse holds the column.
  std::weak_ptr<kvColumn> oVygCol;
  std::weak_ptr<kvBrowse> oBrowse;
  int nCellType = 0;
  platform::Value aSelBuffer = platform::Value::array();
};

// The browse column of the classic browse: a platform column that keeps its property.
class kvColumn : public platform::gui::VygColumn {
  PLATFORM_CLASS();

 public:
  // new(parent, owner, pos, size, pp): the first four are ignored.
  explicit kvColumn(const platform::Value& presParam = {});
  kvColumn& Destroy();
  // The property before; a kvColProperty replaces it.
  std::shared_ptr<kvColProperty> Property(const std::shared_ptr<kvColProperty>& property = {});
  // Without argument: the value read again through the data link.
  platform::Value setData();
  // The data font of the column (empty when none was set).
  std::string SetFontCompoundName() const { return dataFont; }

 private:
  std::shared_ptr<kvColProperty> oProperty;
};

const platform::ClassInfo& KVCOLPROPERTY();
const platform::ClassInfo& KVCOLUMN();

// The element of the array value a at 1-based n (NIL outside).
const platform::Value& arrayItem(const platform::Value& a, std::size_t n);

}  // namespace vexa2
