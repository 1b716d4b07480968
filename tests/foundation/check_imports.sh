#!/bin/sh
# Fails when Quenbrel.scr imports a DLL other than the Windows system libraries it is meant to use.
# Direct3D 8 in particular must be loaded by name at run time, never imported.
# usage: check_imports.sh <objdump> <Quenbrel.scr>
objdump=$1
program=$2
allowed="kernel32.dll user32.dll gdi32.dll advapi32.dll comdlg32.dll comctl32.dll shell32.dll winmm.dll msvcrt.dll"
imports=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
[ -n "$imports" ] || { echo "no import table found in $program"; exit 1; }
status=0
for dll in $imports; do
  case " $allowed " in
    *" $dll "*) echo "imports $dll" ;;
    *) echo "FAIL: imports $dll, which is not one of: $allowed"; status=1 ;;
  esac
done
[ $status -eq 0 ] && echo "1 passed, 0 failed"
exit $status
