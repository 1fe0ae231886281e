#!/usr/bin/env bash
# Counts the client's process-wide mutable objects and fails when there are more than the limit
# below, listing each one. Counted: every named object of the given static libraries that lives
# in writable data (.data, .bss, thread-local data and their kin), at file level or static inside
# a function. Read-only data is not counted, nor .data.rel.ro (written only while the program is
# loaded), nor what the compiler adds (guard variables, vtables, typeinfo, sanitizer records).
# Usage: client_statics_check.sh libclient.a [more libraries…]
set -euo pipefail

# The most the client may keep: the pointer to the current Presentation (what the one window
# and sound device have loaded) and the key-name table built on first use. Such state outlives
# every ClientApp, so no test can start from a clean one; a new piece of state belongs to the
# object that owns it (ClientApp, Game, OnlineClient), never to a raised limit.
limit=2

[ $# -gt 0 ] || {
  echo "usage: $0 library.a..." >&2
  exit 2
}

# objdump -t: "<member>:     file format …" before each object file's table, then one line per
# symbol: "address flags section<TAB>size name", where flags has O for an object and l for local
# binding. A local object is one per file; any other is one for the whole program however many
# files hold a copy of it (inline variables, statics of inline functions).
found="$(objdump -t "$@" | awk '
  /:[ \t]+file format / { member = $1; sub(/:$/, "", member); members++; next }
  {
    tab = index($0, "\t")
    if (tab == 0) next
    head = substr($0, 1, tab - 1)
    n = split(substr($0, tab + 1), tail, " ")
    name = tail[n]
    if (head !~ / O [^ ]+$/) next
    section = head
    sub(/.* O /, "", section)
    if (section !~ /^\.(data|bss|tdata|tbss|ldata|lbss)(\.|$)/ && section != "*COM*") next
    if (section ~ /^\.data\.rel\.ro(\.|$)/) next
    if (name ~ /^(_ZGV|_ZTV|_ZTI|_ZTS|_ZTT|_ZTC|DW\.ref\.|__odr_asan|__asan|\.LASAN|__ubsan|__sancov|__gcov|__llvm)/) next
    local = substr(head, 18, 1) == "l"
    key = local ? member ":" name : name
    if (key in seen) next
    seen[key] = 1
    print member "\t" name
  }
  END { if (members == 0) exit 3 }
')" || {
  echo "client_statics_check: objdump could not read $*" >&2
  exit 2
}

count=0
[ -z "$found" ] || count="$(printf '%s\n' "$found" | wc -l)"
list() { printf '%s\n' "$found" | c++filt | awk -F'\t' '{ printf "  %-28s %s\n", $1, $2 }' | sort; }

echo "client_statics_check: $count process-wide mutable objects in the client (limit $limit)"
if [ "$count" -gt "$limit" ]; then
  echo "More than the limit. Move each new one into the object that owns it:"
  list
  exit 1
fi
[ "$count" -eq 0 ] || list
