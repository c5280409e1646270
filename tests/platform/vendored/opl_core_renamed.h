// The C face of opl_core_renamed.c.
#pragma once

extern "C" {
#define OPL3_Generate vendored_OPL3_Generate
#define OPL3_GenerateResampled vendored_OPL3_GenerateResampled
#define OPL3_GenerateStream vendored_OPL3_GenerateStream
#define OPL3_Reset vendored_OPL3_Reset
#define OPL3_WriteReg vendored_OPL3_WriteReg
#define OPL3_WriteRegBuffered vendored_OPL3_WriteRegBuffered
#include "adplug/nukedopl.h"
#undef OPL3_Generate
#undef OPL3_GenerateResampled
#undef OPL3_GenerateStream
#undef OPL3_Reset
#undef OPL3_WriteReg
#undef OPL3_WriteRegBuffered
void OPL2_Generate(opl3_chip* chip, Bit16s* out);
}
