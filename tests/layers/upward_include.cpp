// Compiled as part of the console layer, this file must not build: the
// menus layer lies above it (the test program_layers_include_down).
#include "menus/colours.h"
