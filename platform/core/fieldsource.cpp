#include "platform/core/fieldsource.h"

namespace platform {

namespace {
// Read at every field access of the evaluator: initial-exec, one load from the thread block
// (the library is linked, never loaded late).
[[gnu::tls_model("initial-exec")]] thread_local FieldSource* t_source = nullptr;
}

FieldSource* fieldSource() { return t_source; }
void setFieldSource(FieldSource* source) { t_source = source; }

}  // namespace platform
