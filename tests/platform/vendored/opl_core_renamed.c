/* The browser build's OPL core (with its OPL2 generate) under names of its
 * own, so that a test can run it beside Debian's library, which the rest of
 * the machine links under the core's usual names. */
#define OPL3_Generate vendored_OPL3_Generate
#define OPL3_GenerateResampled vendored_OPL3_GenerateResampled
#define OPL3_GenerateStream vendored_OPL3_GenerateStream
#define OPL3_Reset vendored_OPL3_Reset
#define OPL3_WriteReg vendored_OPL3_WriteReg
#define OPL3_WriteRegBuffered vendored_OPL3_WriteRegBuffered
#include "adplug/opl2_generate.c"
