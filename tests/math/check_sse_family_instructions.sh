#!/bin/sh
# The SSE family must run on processors without SSE2: every instruction in its object file that
# touches an XMM register must be one of SSE's own.
#   check_sse_family_instructions.sh <objdump> <object files...>  (the sse_family one is used)
objdump=$1
shift
object=""
for arg in "$@"; do
  for file in $(echo "$arg" | tr ';' ' '); do
    case "$file" in *sse_family.cpp.obj) object=$file ;; esac
  done
done
[ -n "$object" ] || { echo "no sse_family object given"; exit 1; }

sse='movups|movaps|movss|movlps|movhps|movlhps|movhlps|shufps|unpcklps|unpckhps|addps|addss|subps|subss|mulps|mulss|divps|divss|sqrtps|sqrtss|rcpps|rcpss|rsqrtps|rsqrtss|minps|minss|maxps|maxss|andps|andnps|orps|xorps|cmp[a-z]*ps|cmp[a-z]*ss|comiss|ucomiss|cvtsi2ssl?|cvtss2si|cvttss2si|cvtpi2ps|cvtps2pi|cvttps2pi|movmskps'
xmm_lines=$("$objdump" -d --no-show-raw-insn "$object" | grep '%xmm')
[ -n "$xmm_lines" ] || { echo "no SSE code found in $object"; exit 1; }
others=$(echo "$xmm_lines" | awk '{print $2}' | grep -Ev "^($sse)$" | sort -u)
if [ -n "$others" ]; then
  echo "instructions beyond SSE in $object:"
  echo "$others"
  exit 1
fi
echo "$(echo "$xmm_lines" | wc -l) XMM instructions, all SSE"
