#!/bin/sh
# The modules in src/ are shared with an installer: none of them may include
# anything of the uninstaller's own (src/Stub/).
#   check_layering.sh SRC_DIR
src=$1
hits=$(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*Stub/' "$src"/*.h "$src"/*.cpp 2>/dev/null)
if [ -n "$hits" ]; then
    echo "modules shared with the installer include the uninstaller's own:"
    echo "$hits"
    exit 1
fi
echo "layering: src/ includes nothing from src/Stub/"
