#!/bin/sh
# Fails when Quenbrel.scr imports a DLL that the system might load from somewhere other than its
# own directory. Only the system's known libraries qualify (the loader maps them from the system
# directory, never from the program's folder), and comctl32, which the program's manifest binds to
# the system's own Common Controls. Direct3D 8 in particular must be loaded by full path at run
# time, never imported; winmm is not a known library, so a copy beside the .scr would be loaded.
# usage: check_imports.sh <objdump> <Quenbrel.scr>
objdump=$1
program=$2
known="kernel32.dll user32.dll gdi32.dll advapi32.dll comdlg32.dll shell32.dll msvcrt.dll"
imports=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
[ -n "$imports" ] || { echo "no import table found in $program"; exit 1; }
status=0
for dll in $imports; do
  case " $known " in
    *" $dll "*) echo "imports $dll" ;;
    *)
      if [ "$dll" = comctl32.dll ] &&
         grep -aq 'name="Microsoft.Windows.Common-Controls"' "$program"; then
        echo "imports $dll, bound by the manifest to the system's Common Controls"
      else
        echo "FAIL: imports $dll, which is not one of: $known (or comctl32.dll under the manifest)"
        status=1
      fi ;;
  esac
done
[ $status -eq 0 ] && echo "1 passed, 0 failed"
exit $status
