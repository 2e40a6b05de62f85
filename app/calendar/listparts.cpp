/*
 * Reads the list engine choice from a public variable, opens graphic lists through GRALIST, and
 * blanks the public version text for as long as a guard object lives.
 */
#include "app/calendar/listparts.h"

#include "platform/core/memvar.h"
#include "proclib/preview/gralist.h"
#include "proclib/preview/mypreview.h"

namespace dorvanw::calendar {

using platform::Value;

bool graphicLists() { return platform::memvarGet("pub_graflist").value_or(Value(true)).logicalOr(true); }

std::shared_ptr<kerno::MyPreview> beginGraphicList(const std::string& title, bool rule) {
  kerno::GralistArgs args;
  args.title = title;
  args.rule = rule;
  return kerno::GRALIST(args);
}

// Keeps the old text before blanking it; an unset pub_ver comes back as an empty string.
BlankVersion::BlankVersion() : kept_(platform::memvarGet("pub_ver").value_or(Value(std::string()))) {
  platform::setPub("pub_ver", Value(std::string()));
}

BlankVersion::~BlankVersion() { platform::setPub("pub_ver", kept_); }

}  // namespace dorvanw::calendar
