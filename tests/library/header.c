/* The public header is plain C99. */
#include "zav.h"

uint32_t zav_header_compiles_as_c(void);
uint32_t zav_header_compiles_as_c(void) {
  ParameterRecord record;
  return ZAV_GetDefaultValue(&record) + (uint32_t)sizeof(InputFormat);
}
