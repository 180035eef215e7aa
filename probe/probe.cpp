// Test-only functions over the engine's own objects; never installed.
#include "engine/core/last_error.h"
#include "zav.h"

extern "C" {

ZAV_API uint32_t probe_last_error(void) { return zav::LastErrorCode(); }
ZAV_API void probe_clear_last_error(void) { zav::ResetLastError(); }

}  // extern "C"
