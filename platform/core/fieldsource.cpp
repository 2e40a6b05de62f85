/*
 * Keeps one table source pointer per thread.
 */
#include "platform/core/fieldsource.h"

namespace platform {

namespace detail {
thread_local FieldSource* t_fieldSource [[gnu::tls_model("initial-exec")]] = nullptr;
}  // namespace detail

// Takes no ownership: reset it before the source dies.
void setFieldSource(FieldSource* source) { detail::t_fieldSource = source; }

}  // namespace platform
