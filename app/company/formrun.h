#pragma once
// How the company tasks show their forms: modal, placed over the application window.

#include <memory>

#include "classlib/appsvc/app.h"
#include "platform/core/value.h"
#include "proclib/msgbox/mycenter.h"

namespace dorvanw::company {

// Makes the form modal, creates it, places it over the application window (MYCENTER's
// codes; centred by default) and runs it until it ends.
template <class Form>
void runCentred(const std::shared_ptr<Form>& form, const platform::Value& x = {}, const platform::Value& y = {},
                const platform::Value& otherMargins = {}) {
  form->SetModal();
  form->create();
  kerno::MYCENTER(platform::Value(vexa2::GETAPP()), form, x, y, otherMargins);
  form->ShowModal();
}

}  // namespace dorvanw::company
