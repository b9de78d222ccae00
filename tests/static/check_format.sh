#!/bin/sh
# Every C++ source of the tree is laid out as .clang-format says, so that a
# change's diff shows only what it changes.
#   check_format.sh SOURCE_DIR
cd "$1" || exit 1
format=$(command -v clang-format-14 || command -v clang-format)
if [ -z "$format" ]; then
    echo "clang-format is not installed"
    exit 1
fi
files=$(find src tools tests -name '*.cpp' -o -name '*.h' | sort)
bad=""
for f in $files; do
    "$format" --dry-run --Werror "$f" >/dev/null 2>&1 || bad="$bad $f"
done
if [ -n "$bad" ]; then
    echo "not laid out by .clang-format (run: clang-format -i FILE):"
    for f in $bad; do echo "  $f"; done
    exit 1
fi
echo "format: $(echo "$files" | wc -l) files as .clang-format lays them out"
