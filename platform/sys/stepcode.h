#pragma once

// The functions every step of a walk runs (the area's step, load and key, the index's step
// and the record's read under it, and the small ones these call) start at a cache line, in
// one section of their own that the library's link puts at a page of its own before the
// rest of its code (platform/walkcode.ld). With the same instructions, a walk's speed moved
// by 5-10 % with where the code before such a function happened to end, so that code added
// anywhere else in the library could make walks slower or faster; gathered at a page's start
// they keep their place, and each other's, whatever the rest of the library becomes.
#define PLATFORM_STEP_CODE [[gnu::section(".text.walk"), gnu::aligned(64)]]
// The same for a header's inline function that a step calls where it is not inlined: its
// copies are kept one a file and merged at the link, so they need a section name of their own.
#define PLATFORM_STEP_CODE_INLINE [[gnu::section(".text.walk.inline"), gnu::aligned(64)]]
