#!/bin/sh
# tools/mutate judged on a program of a few lines whose every verdict is known:
# killed, survived, set aside as equivalent, not built, and stopped for time;
# the tree it was given is left as it was, and a second run judges nothing
# again.
set -eu
driver=$1
compiler=${2:-c++}
if ! command -v python3 > /dev/null 2>&1; then
  echo "python3 not found: the mutation driver cannot run (./setup tests installs it)"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
tree=$scratch/tree
mkdir -p "$tree/tools"

cat > "$tree/clamp.cpp" << 'EOF'
#include <cstdlib>

int clamp(int value) {
  if (value > 10) return 10;
  return value;
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  static_assert(sizeof(int) == 4, "four bytes");
  unsigned long long n = 3;
  while (n != 0) n -= 1;
  return clamp(std::atoi(argv[1])) == 10 ? 0 : 1;
}
EOF
# The check tries one value above the bound and one below, never the bound.
cat > "$tree/check.sh" << 'EOF'
"$1" 20 && ! "$1" 5
EOF
cat > "$tree/tools/mutation-equivalents" << 'EOF'
# A test of the list itself.
clamp.cpp: if (argc < 2) return 2; ==> if (argc < 2) return 3;
    any status but 0 fails the check alike
EOF
cp "$tree/clamp.cpp" "$scratch/clamp.before"

run() {
  python3 "$driver" --root "$tree" --work "$scratch/work" --workers 2 --limit 5 \
    --configure 'mkdir -p {build}' \
    --build "$compiler -std=c++20 -O0 -o {build}/clamp {source}/clamp.cpp" \
    --test 'sh {source}/check.sh {build}/clamp' "$@" clamp.cpp
}
run > "$scratch/first" 2>&1 || { cat "$scratch/first"; exit 1; }
cat "$scratch/first"

fail() {
  echo "FAILED: $1" >&2
  exit 1
}
expect() {
  grep -qF -- "$2" "$scratch/$1" || fail "'$2' not in the $1 run's report"
}
# The bound moved by one, or made >=, is never seen by the check.
expect first "survived  clamp.cpp:4: if (value > 10) return 10; ==> if (value >= 10) return 10;"
expect first "survived  clamp.cpp:4: if (value > 10) return 10; ==> if (value > 11) return 10;"
expect first "killed"
# A count that never reaches 0 is stopped; a size no int has does not build.
grep -q "timeout .*n -= 1; ==> while (n != 0) n += 1;" "$scratch/first" ||
  fail "the endless loop was not stopped for time"
grep -q "stillborn .*sizeof(int) == 5" "$scratch/first" || fail "the static_assert mutant built"
# Of the 18 mutants: 5 survive, 1 is equivalent, 2 do not build; 10 are
# killed, the 2 endless loops among them.
totals="all             10         5           1         2   66.7%"
expect first "$totals"
cmp -s "$tree/clamp.cpp" "$scratch/clamp.before" || fail "the tree given was changed"

run > "$scratch/second" 2>&1 || { cat "$scratch/second"; exit 1; }
expect second "mutants, 0 to judge"
expect second "$totals"
# The survivors alone are judged again.
run --again survived > "$scratch/again" 2>&1 || { cat "$scratch/again"; exit 1; }
expect again "mutants, 5 to judge"
expect again "$totals"

# A sample stays what it was when a line is added before the others: at most
# the one new mutant takes a place in it.
sample() {
  python3 "$driver" --root "$tree" --list --sample 8 --seed 3 clamp.cpp | grep -v ' mutants in ' |
    sed 's/^\([^:]*\):[0-9]*:/\1:/' | sort
}
sample > "$scratch/sample.before"
sed -i '2i int unused() { return 7; }' "$tree/clamp.cpp"
sample > "$scratch/sample.after"
[ "$(comm -12 "$scratch/sample.before" "$scratch/sample.after" | wc -l)" -ge 7 ] ||
  fail "an added line redrew the sample"
echo "mutate: every verdict as expected"
