#pragma once

// The functions every step of a walk runs (the area's step, load and key, the index's step
// and the record's read under it) start at a cache line. With the same instructions, a
// walk's speed moved by 5-10 % with where the code before such a function happened to end,
// so that any change elsewhere in the library could make walks slower or faster; starting
// each at a line keeps their loops where they are whatever comes before them.
#define PLATFORM_STEP_CODE [[gnu::aligned(64)]]
