#!/usr/bin/env bash
# The rooms of src/ as the includes draw them, checked against the README:
#   - no include cycle inside a folder: a subject (a file's name without its
#     extension, X.h and X.cpp being one) never reaches itself again through
#     the "..." includes of its folder; each cycle is listed with the lines
#     that close it;
#   - every include that crosses folders is an arrow the README's Layout
#     table allows (its "May include" column), and each row of that table
#     names only the folders listed below it.
# Prints nothing and succeeds when all holds; make test runs it.
#   tools/includes.sh [SOURCE_ROOT]   (default: the tree's src)
set -euo pipefail
cd "$(dirname "$0")/.."
root=${1:-src}
readme=README.md

# One line per include: the including file, relative to the root, and what
# it names. An include without a folder names a file at the root.
includes() {
  find "$root" -type f \( -name '*.h' -o -name '*.cpp' \) | LC_ALL=C sort |
    while IFS= read -r file; do
      sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" |
        while IFS= read -r named; do
          printf '%s\t%s\n' "${file#"$root"/}" "$named"
        done
    done
}

# The Layout table's rows, in order: the folder (. for the root) and what it
# may include ("*" for everything, nothing for nothing of ours).
layout() {
  awk -F'|' '
    /^## Layout/ { inside = 1; next }
    /^## / { inside = 0 }
    inside && /^\| `src\// {
      folder = $2; sub(/^[^`]*`src\/?/, "", folder); sub(/`.*/, "", folder)
      if (folder == "") folder = "."
      may = $4; gsub(/^[[:space:]]+|[[:space:]]+$/, "", may)
      if (may == "everything") may = "*"
      else if (may == "nothing of ours") may = ""
      else gsub(/[[:space:]]*,[[:space:]]*/, " ", may)
      print folder "\t" may
    }' "$readme"
}

rows=$(layout)
if [ -z "$rows" ]; then
  echo "includes: no rows of src/ folders found under the README's Layout" >&2
  exit 1
fi

{ printf '%s\n' "$rows" | sed 's/^/L\t/'; includes | sed 's/^/I\t/'; } | awk -F'\t' '
  function folderOf(path) { return index(path, "/") ? substr(path, 1, index(path, "/") - 1) : "." }
  function shown(folder) { return folder == "." ? "src/" : "src/" folder }
  function stemOf(path,   name) {
    name = path; sub(/.*\//, "", name); sub(/\.[^.]*$/, "", name); return name
  }
  $1 == "L" {
    order[++rowCount] = $2; rank[$2] = rowCount; allowed[$2] = $3
    next
  }
  {
    from = $2; named = $3
    fromFolder = folderOf(from); toFolder = folderOf(named)
    if (fromFolder != toFolder) {
      arrow = fromFolder SUBSEP toFolder
      if (!(arrow in crossing)) { crossing[arrow] = from " includes " named; arrows[++arrowCount] = arrow }
      next
    }
    a = fromFolder "/" stemOf(from); b = fromFolder "/" stemOf(named)
    if (a == b) next
    for (n = 1; n <= 2; n++) {
      node = n == 1 ? a : b
      if (!(node in known)) { known[node] = 1; nodes[++nodeCount] = node; folderOfNode[node] = fromFolder }
    }
    if (!((a, b) in edge)) edge[a, b] = from " includes " named
    else edge[a, b] = edge[a, b] "\n" from " includes " named
    reach[a, b] = 1
  }
  END {
    bad = 0
    # The table itself runs downwards: a row names only folders below it.
    for (r = 1; r <= rowCount; r++) {
      if (allowed[order[r]] == "*") continue
      count = split(allowed[order[r]], may, " ")
      for (m = 1; m <= count; m++)
        if (!(may[m] in rank) || rank[may[m]] <= r) {
          printf "README Layout: %s may include %s, which is not a folder below it\n", shown(order[r]), may[m]
          bad = 1
        }
    }
    for (c = 1; c <= arrowCount; c++) {
      arrow = arrows[c]
      split(arrow, ends, SUBSEP)
      if (!(ends[1] in rank)) { printf "%s: a folder the README Layout table does not list\n", shown(ends[1]); bad = 1; continue }
      if (allowed[ends[1]] == "*") continue
      ok = 0
      count = split(allowed[ends[1]], may, " ")
      for (m = 1; m <= count; m++) if (may[m] == ends[2]) ok = 1
      if (!ok) { printf "arrow not in the README Layout table: %s -> %s (%s)\n", shown(ends[1]), shown(ends[2]), crossing[arrow]; bad = 1 }
    }
    # Everything a subject reaches inside its folder (nodes are few).
    for (k = 1; k <= nodeCount; k++)
      for (i = 1; i <= nodeCount; i++) {
        if (!((nodes[i], nodes[k]) in reach)) continue
        for (j = 1; j <= nodeCount; j++)
          if ((nodes[k], nodes[j]) in reach) reach[nodes[i], nodes[j]] = 1
      }
    for (i = 1; i <= nodeCount; i++) {
      if (nodes[i] in listed || !((nodes[i], nodes[i]) in reach)) continue
      members = ""; memberCount = 0
      for (j = 1; j <= nodeCount; j++)
        if (folderOfNode[nodes[j]] == folderOfNode[nodes[i]] && ((nodes[i], nodes[j]) in reach) && ((nodes[j], nodes[i]) in reach)) {
          listed[nodes[j]] = 1; member[++memberCount] = nodes[j]
        }
      # Sorted, so that the listing reads the same on every run.
      for (p = 2; p <= memberCount; p++)
        for (q = p; q > 1 && member[q - 1] > member[q]; q--) { t = member[q]; member[q] = member[q - 1]; member[q - 1] = t }
      for (p = 1; p <= memberCount; p++) { name = member[p]; sub(/.*\//, "", name); members = members (p > 1 ? ", " : "") name }
      printf "include cycle in %s: %s\n", shown(folderOfNode[nodes[i]]), members
      for (p = 1; p <= memberCount; p++)
        for (q = 1; q <= memberCount; q++)
          if ((member[p], member[q]) in edge) {
            count = split(edge[member[p], member[q]], lines, "\n")
            for (l = 1; l <= count; l++) printf "  %s\n", lines[l]
          }
      bad = 1
    }
    exit bad
  }'
