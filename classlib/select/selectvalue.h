#pragma once
// Choosing a value from a table for a form: the record choice opened on the record that
// matches a start value, limited to a scope or a filter of a data server for the time of the
// choice, and the chosen record's field written into an entry field.

#include "platform/core/value.h"

namespace vexa2 {

// The record choice over the source with the table prepared: a numeric order made
// controlling for the choice (and put back after it), a scope ({top, bottom} or one value)
// or a filter block set on a data server and removed again from every order it was set on,
// the start value sought (prefixed by a text scope) or the top. The table stays on the
// chosen record (on the start record when nothing was chosen). 0 for no source, and at once
// while another call's choice is open.
platform::Value KVSELECTVALUE(const platform::Value& parent = {}, const platform::Value& mode = {},
                              const platform::Value& title = {}, const platform::Value& source = {},
                              const platform::Value& columns = {}, const platform::Value& scope = {},
                              const platform::Value& seek = {}, platform::Value order = {},
                              const platform::Value& size = {}, const platform::Value& helpId = {},
                              const platform::Value& search = {});

// The immediate choice for an entry field (or a plain start value): the value padded to the
// template (written back into the field) and prefixed, the choice made, and the chosen
// record's field (a field name or position; an element number for an array) written into
// the field, marked changed. The chosen row, 0 when nothing was chosen.
platform::Value KVSELECTSLEVALUE(const platform::Value& parent = {}, const platform::Value& title = {},
                                 const platform::Value& source = {}, const platform::Value& columns = {},
                                 const platform::Value& scope = {}, const platform::Value& field = {},
                                 const platform::Value& prefix = {}, const platform::Value& sle = {},
                                 const platform::Value& padTemplate = {}, const platform::Value& order = {},
                                 const platform::Value& size = {}, const platform::Value& helpId = {},
                                 const platform::Value& search = {});

}  // namespace vexa2
