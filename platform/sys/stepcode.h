#pragma once

// The functions every step of a walk runs (the area's step, load and key, the index's step
// and the record's read under it, and the small ones these call) start at a cache line, in
// one section of their own that the link puts at a page of its own before the rest of its
// code (platform/hotcode.ld). With the same instructions, a walk's speed moved by 5-10 % with
// where the code before such a function happened to end, so that code added anywhere else in
// the library could make walks slower or faster; gathered at a page's start they keep their
// place, and each other's, whatever the rest of the library becomes.
#define PLATFORM_STEP_CODE [[gnu::section(".text.walk"), gnu::aligned(64)]]
// The same for a header's inline function that a step calls where it is not inlined: its
// copies are kept one a file and merged at the link, so they need a section name of their own.
#define PLATFORM_STEP_CODE_INLINE [[gnu::section(".text.walk.inline"), gnu::aligned(64)]]
// The key and condition a walk evaluates on each record (the block's call, the fields it
// reads, the key's coding), pinned after the steps: gathered into the steps' own section they
// would move the steps' places within it, which the walks' speed follows.
#define PLATFORM_STEP_EVAL_CODE [[gnu::section(".text.walk.eval"), gnu::aligned(64)]]

// The same for what a charging run spends its time on per line: the record's change and
// flush, the index key moves and inserts, the field writes and reads, and, in the program
// and the list library, the journal's images and hash, pricing and the list's lines. With
// fewer instructions, the run at 10,000 persons took 2-5 % longer where a byte added to the
// table file's class moved the library's code after it; this section starts at a page of its
// own after the walk's (in the libraries, and in each program by the same script), so that
// neither the walk's code nor the code outside the two moves it.
#define PLATFORM_CHARGE_CODE [[gnu::section(".text.charge"), gnu::aligned(64)]]
// A header's inline function gets a section of its own name: where one file keeps only a local
// copy of it (a clone made for its callers there), that copy may not share a section with
// another's copies merged at the link.
#define PLATFORM_CHARGE_CODE_INLINE(name) [[gnu::section(".text.charge.inline." #name), gnu::aligned(64)]]

// The same for an index's build from its table: the keys' gathering, their sort and the
// file's writing (the sort's and the writer's template copies are placed by their names in
// platform/hotcode.ld). Its speed moved by 5-7 % with the code before it, as the walks' did.
#define PLATFORM_BUILD_CODE [[gnu::section(".text.build"), gnu::aligned(64)]]
