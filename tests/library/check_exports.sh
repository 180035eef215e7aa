#!/usr/bin/env bash
# Holds the built library to its promises: exactly the fifteen exports, no imports but the C
# library's memory fill and copy and a few mathematical functions, no C++ run-time, and no code
# that runs when the library is loaded.
set -euo pipefail
library=$1
status=0

expected="ZAV_ConvertColor ZAV_CreateInstance ZAV_DeleteInstance ZAV_EndPage ZAV_GetDefaultValue
ZAV_GetDotCount ZAV_GetDotCount64 ZAV_GetOutputBufferSize ZAV_GetOutputColorOrder
ZAV_GetOutputColorOrderRough ZAV_GetSlut ZAV_Halftone ZAV_ResetSwitchingPos ZAV_SetDVMFunc
ZAV_StartPage"
exports=$(nm -D --defined-only "$library" | awk '$2 ~ /[TWDBR]/ {print $3}' | sort | tr '\n' ' ')
want=$(echo $expected | tr ' ' '\n' | sort | tr '\n' ' ')
if [ "$exports" != "$want" ]; then
  echo "exports differ:"; echo " have: $exports"; echo " want: $want"; status=1
fi

allowed=' memset memcpy memmove sqrt log exp asin '
for symbol in $(nm -D --undefined-only "$library" | awk '$1 == "U" {print $2}' | sed 's/@.*//'); do
  case "$allowed" in *" $symbol "*) ;; *) echo "imports $symbol"; status=1 ;; esac
done

if readelf -d "$library" | grep NEEDED | grep -E 'libstdc\+\+|libgcc_s'; then
  echo "needs the C++ run-time"; status=1
fi

if nm "$library" | grep -E '_GLOBAL__sub_I|__cxa_atexit|__cxa_guard'; then
  echo "runs constructors at load"; status=1
fi
exit $status
