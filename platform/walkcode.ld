/* The walk's step functions (PLATFORM_STEP_CODE, platform/sys/stepcode.h) at a page of
   their own before the library's other code, so that their addresses within a page, and
   their distances from one another, stay what they are when other code grows or shrinks. */
SECTIONS
{
  .text.walk : ALIGN(4096) { *(.text.walk) *(.text.walk.inline) . = ALIGN(64); }
}
INSERT BEFORE .text;
