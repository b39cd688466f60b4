# Counting and checking results in the desktop suites. Source it, then call pass/fail, or check
# the JSON result lines a test program printed ({"case": name, "pass": bool, "detail": text}).
# The suite ends with: echo "<suite>: $passed passed, $failed failed".
passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok   $1"; }
fail() { failed=$((failed + 1)); echo "FAIL $1${2:+: $2}"; }

# Checks the result lines of one program run against the cases it must report.
check() {  # output file, expected case names...
  local out=$1 line name
  shift
  for name in "$@"; do
    line=$(grep -F "\"case\":\"$name\"" "$out" | head -1)
    if [ -z "$line" ]; then
      fail "$name" "no result"
    elif [[ "$line" == *'"pass":true}' ]]; then
      pass "$name"
    else
      fail "$name" "$(sed -E 's/.*"detail":"(.*)","pass".*/\1/' <<<"$line")"
    fi
  done
}

exit_code() {  # name, actual, expected
  if [ "$2" -eq "$3" ]; then pass "$1"; else fail "$1" "exit status $2, expected $3"; fi
}
