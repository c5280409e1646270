#!/bin/sh
# The checks beside the compiler's: shellcheck on every shell script (a *.sh
# file, or a tracked file whose first line starts sh or bash), ESLint on the
# JavaScript (eslint.config.mjs says which globals each folder sees) and
# pyflakes on the Python. Run from the top of the repository by `make lint`,
# which installs the tools first; fails when any check finds something.
set -u
cd "$(dirname "$0")/.." || exit 1
status=0
scripts=$(git ls-files | while read -r f; do
    case $f in
    *.sh) echo "$f" ;;
    *) [ -f "$f" ] && head -n 1 "$f" | grep -qE '^#!.*[/ ](ba|da)?sh( |$)' && echo "$f" ;;
    esac
done)
# shellcheck disable=SC2086 # one file a word; the names hold no blanks
shellcheck -x $scripts || status=1
echo "shellcheck: $(echo "$scripts" | wc -l) scripts"
node_modules/.bin/eslint --max-warnings 0 . || status=1
echo "eslint: $(git ls-files '*.js' '*.mjs' '*.cjs' | wc -l) files"
git ls-files '*.py' | xargs pyflakes3 || status=1
echo "pyflakes: $(git ls-files '*.py' | wc -l) files"
exit $status
