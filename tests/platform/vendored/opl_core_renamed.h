/* The browser build's OPL core (with its OPL2 generate) under names of its
 * own, so that a test can run it beside Debian's library, which the rest of
 * the machine links under the core's usual names. opl_core_renamed.c
 * compiles the core under these names; tests include this face. */
#pragma once

#define OPL3_Generate vendored_OPL3_Generate
#define OPL3_GenerateResampled vendored_OPL3_GenerateResampled
#define OPL3_GenerateStream vendored_OPL3_GenerateStream
#define OPL3_Reset vendored_OPL3_Reset
#define OPL3_WriteReg vendored_OPL3_WriteReg
#define OPL3_WriteRegBuffered vendored_OPL3_WriteRegBuffered

#ifdef __cplusplus
extern "C" {
#endif
#include "adplug/nukedopl.h"
void OPL2_Generate(opl3_chip* chip, Bit16s* out);
#ifdef __cplusplus
}
#endif
