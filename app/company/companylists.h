#pragma once
// The lists of the company master data: the VAT rates and the invoice addressees or sites,
// each as a text list (a document of lines) or as a graphic list (drawn on a list object),
// chosen by pub_graflist. The builders read the selected work area from its first record
// in its active order and leave the record pointer for the caller to set.

#include <memory>
#include <string>

#include "proclib/preview/mypreview.h"
#include "proclib/textlist/document.h"

namespace dorvanw::company {

// The VAT rates ("afa" selected) as a text list.
std::unique_ptr<kerno::DOCUMENT> vatTextList();
// The VAT rates drawn on a graphic list.
void drawVatList(kerno::MyPreview& list);

// The addressees (addressees true: szamla) or the sites (telep) as a text list.
std::unique_ptr<kerno::DOCUMENT> addressTextList(bool addressees);
// The same drawn on a graphic list.
void drawAddressList(kerno::MyPreview& list, bool addressees);
// The list's title: "Számla címzett adatok" or "Telephelyek".
std::string addressListTitle(bool addressees);

}  // namespace dorvanw::company
