/* A shared object with neither "ext_main" nor "main" that links nothing,
 * so any host may load it. Builds give it the data a plug-in carries
 * (properties and a product version) in the forms the tests need. */
#include <stdint.h>

#include "tessel/files/plugin.h"

#ifdef MODULE_PROPERTIES
TESSEL_OBJECT_PROPERTIES(MODULE_PROPERTIES);
#endif
#ifdef MODULE_VERSION
/* The build gives the four numbers as one definition: expand it first. */
#define APPLY(macro, ...) macro(__VA_ARGS__)
APPLY(TESSEL_PRODUCT_VERSION, MODULE_VERSION);
#endif

__attribute__((visibility("default"))) int bare_module_value(void) { return 7; }
