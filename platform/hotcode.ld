/* The walk's step functions (PLATFORM_STEP_CODE, platform/sys/stepcode.h), then the charging
   run's per-line code (PLATFORM_CHARGE_CODE), then an index's build (PLATFORM_BUILD_CODE and
   the build's template copies by name), each at a page of its own before the other
   code, so that their addresses within a page, and their distances from one another, stay
   what they are when other code grows or shrinks, and neither moves when the other does.
   A program or library without step functions gets no walk section. */
SECTIONS
{
  .text.walk : ALIGN(4096) { *(.text.walk) *(.text.walk.inline) *(.text.walk.eval) . = ALIGN(64); }
  .text.charge : ALIGN(4096) { *(.text.charge) *(.text.charge.inline.*) . = ALIGN(64); }
  .text.build : ALIGN(4096) {
    *(.text.build)
    *(.text._ZN8platform2db10NtxBuilder4Impl*)
    *(.text._ZN8platform2db12_GLOBAL__N_114writeIndexFile*)
    *(.text._ZSt16__introsort_loopIPN8platform2db12_GLOBAL__N_18SortItem*)
    . = ALIGN(64);
  }
}
INSERT BEFORE .text;
