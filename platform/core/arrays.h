#pragma once
// The runtime's array functions. Arrays are shared by reference: every function here
// changes the caller's array in place. Positions are 1-based; a count of -1 means "to the
// end". A value that is not an array throws TypeMismatch.

#include "platform/core/value.h"

namespace platform {

// The element at pos (1-based). A position outside 1..LEN raises a bound error (genCode 2)
// to the handler in force, then throws RuntimeError whatever it answers. The reference is
// valid until the array changes size.
Value& aItem(const Value& a, long pos);
// Number of elements.
long aLen(const Value& a);

// Appends v and returns it.
Value AADD(const Value& a, Value v);
// Grows (with NIL) or shrinks the array to n elements; returns a.
Value ASIZE(const Value& a, long n);
// Inserts a NIL at pos, dropping the last element (the length stays); returns a.
// A position outside the array changes nothing.
Value AINS(const Value& a, long pos);
// Removes the element at pos, shifting the rest left and leaving NIL at the end (the length
// stays); returns a. A position outside the array changes nothing.
Value ADEL(const Value& a, long pos);
// Position of the first element from start on (count elements) that equals what exactly
// ("==": identity for arrays, blocks and objects; elements of another type never match),
// or, when what is a code block, for which the block called with (element, position)
// returns .T.; 0 when none.
long ASCAN(const Value& a, const Value& what, long start = 1, long count = -1);
// Sorts count elements from start on, in place. Without a block the order is the
// operators' "<" (values of different types by type: NIL, texts, numbers, dates, logicals,
// others); a block is called with two elements and returns .T. when the first goes first.
// The sort is stable and safe with any block (a block that is not a consistent order gives
// some order, never a crash). Returns a.
Value ASORT(const Value& a, long start = 1, long count = -1, const Value& block = {});
// A deep copy: nested arrays are copied (an array met twice is copied once, so shared and
// self-containing structure is kept); objects and code blocks are shared.
Value ACLONE(const Value& a);
// Calls block with (element, position) for count elements from start on; returns a.
Value AEVAL(const Value& a, const Value& block, long start = 1, long count = -1);
// Sets count elements from start on to v; returns a.
Value AFILL(const Value& a, const Value& v, long start = 1, long count = -1);

}  // namespace platform
