#!/bin/sh
# Usage: plugin_symbols.sh <subject>... -- <other>...
# The plug-ins are opened RTLD_GLOBAL: a global symbol defined by two of
# them binds every caller to the first one loaded. Each subject plug-in
# must share no defined global symbol (strong, weak or unique) with any
# other plug-in named, besides the entries getWexaProtocolAdapter and
# getQumoSecurityManager, and the marks of its own layout the linker may
# define in any shared object (__bss_start, _edata, _end), which no caller
# binds to.
set -u
subjects=""
others=""
seen_sep=0
for arg in "$@"; do
  if [ "$arg" = "--" ]; then seen_sep=1; continue; fi
  if [ $seen_sep -eq 0 ]; then subjects="$subjects $arg"; else others="$others $arg"; fi
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
symbols() {
  nm -D --defined-only "$1" | awk 'NF == 3 && $2 ~ /^[A-Zu]$/ && $3 !~ /^(getWexaProtocolAdapter|getQumoSecurityManager|__bss_start|_edata|_end)$/ { print $3 }' | sort -u
}
status=0
for f in $subjects $others; do
  if [ ! -f "$f" ]; then echo "missing plug-in: $f"; status=1; continue; fi
  symbols "$f" > "$tmp/$(basename "$f").syms"
  if ! nm -D --defined-only "$f" | grep -Eq ' T (getWexaProtocolAdapter|getQumoSecurityManager)$'; then
    echo "$f exports no plug-in entry"; status=1
  fi
done
[ $status -eq 0 ] || exit $status
checked=""
for s in $subjects; do
  for o in $subjects $others; do
    [ "$s" = "$o" ] && continue
    case " $checked " in *" $o:$s "*) continue ;; esac
    checked="$checked $s:$o"
    common=$(comm -12 "$tmp/$(basename "$s").syms" "$tmp/$(basename "$o").syms")
    if [ -n "$common" ]; then
      echo "$(basename "$s") and $(basename "$o") both define $(echo "$common" | wc -l) global symbols:"
      echo "$common" | head -20 | c++filt
      status=1
    fi
  done
done
[ $status -eq 0 ] && echo "no global symbol in common besides the plug-in entries"
exit $status
