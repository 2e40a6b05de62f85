#include "platform/core/fieldsource.h"

namespace platform {

namespace {
thread_local FieldSource* t_source = nullptr;
}

FieldSource* fieldSource() { return t_source; }
void setFieldSource(FieldSource* source) { t_source = source; }

}  // namespace platform
