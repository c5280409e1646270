/* The vendored core and its OPL2 generate, compiled under the names
 * opl_core_renamed.h gives them. */
#include "opl_core_renamed.h"

#include "adplug/opl2_generate.c"
