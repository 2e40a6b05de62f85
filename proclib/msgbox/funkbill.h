#pragma once
// Function-key texts: the user binds a text of up to 40 characters to each of the 48
// function keys (F1 to F12 alone and with Ctrl, Alt or Shift); while the texts are switched
// on, such a key in an entry field types its text there (the entry field does the typing).
// A text beginning with "#" is an expression of the evaluator, whose character result is
// typed. The texts live in the public array pub_funkbill for the run and in the table
// funkbill (one record per row, in record order) between runs.
//
// The assignment form FUNKBILL_FORM (layout _FUNKBILL_FORM) lists the keys with their
// texts; Módosít edits the current row's text, Rendben stores it, Mégsem drops it. Opened
// from an entry field (F2) it is in choosing mode: Választás, Enter or a double click ends
// it with the key of the row, whose text the field then types. F1, F2, F10 and Ctrl+F1 are
// reserved: drawn in brown, never edited, their texts blanked when the form closes.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "proclib/browse/abr.h"

namespace kerno {

// SETFUNKBILL(on, load): the switch before the call; on sets it, load (with the texts on)
// reads them from the table again. Switching on also lets evaluated texts call
// FUNKBILL_KARB, SETFUNKBILL and FUNKBILL_TOLT.
bool SETFUNKBILL(std::optional<bool> on = std::nullopt, std::optional<bool> load = std::nullopt);
// Loads the texts of the table's first 48 records into pub_funkbill (trimmed) when the texts
// are on; rows beyond the table's end keep theirs. 0.
int FUNKBILL_TOLT();
// The assignment form, modal; choose opens it in choosing mode. 0 at once while another
// help runs (pub_hlpkey); else the key code chosen, or NIL.
platform::Value FUNKBILL_KARB(std::optional<bool> choose = std::nullopt);
// Makes the three routines callable from evaluated texts (pub_funkfun calls the form).
void registerFunctionKeyProcedures();

class _FUNKBILL_FORM : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {541, 205}, {527, 443}, hidden; the font "8.Arial".
  _FUNKBILL_FORM(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                 std::optional<platform::gui::Point> pos = std::nullopt,
                 std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                 std::optional<bool> visible = std::nullopt);
  // The dialog, then the controls in declaration order.
  platform::gui::Window& create() override;

  platform::Value editControls;
  std::shared_ptr<ABR> obrowse;
  std::shared_ptr<vexa2::kvStatic> Static1, Static2;
  std::shared_ptr<vexa2::kvSLE> wbill, wstring;
  std::shared_ptr<vexa2::kvPushButton> rendben, megsem, modosit, valaszt, kilep;

  std::vector<platform::gui::WindowPtr> layoutControls() const;
};

class FUNKBILL_FORM : public _FUNKBILL_FORM {
  PLATFORM_CLASS();

 public:
  FUNKBILL_FORM(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                std::optional<platform::gui::Point> pos = std::nullopt,
                std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                std::optional<bool> visible = std::nullopt, bool choose = false);
  // The layout's controls, then the browsing state (Választás only in choosing mode).
  platform::gui::Window& create() override;

  // Whether the key of the row (the current one without a row) is reserved.
  bool foglaltbill(std::optional<int> row = std::nullopt) const;
  // The colours of the row being drawn: brown for a reserved key.
  platform::Value szinez() const;
  // The current row's key and text into the two fields.
  void stabil();
  // Editing the current row's text (not on a reserved key).
  void mod();
  // Ends editing; save stores the text unless a "#" expression gives no text.
  void modveg(bool save);
  // Ends the form with the current row's key.
  int valas();
  // Writes the 48 texts to the table and ends the form with the result.
  void bezar(const platform::Value& result = {});

  bool slebol = false;
};

}  // namespace kerno
