#!/bin/sh
# The modules in src/ are shared with an installer: none of them may include
# anything of the uninstaller's own (src/Stub/). Within src/Stub, a lower
# module never includes one that builds on it.
#   check_layering.sh SRC_DIR
src=$1
status=0
hits=$(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*Stub/' "$src"/*.h "$src"/*.cpp 2>/dev/null)
if [ -n "$hits" ]; then
    echo "modules shared with the installer include the uninstaller's own:"
    echo "$hits"
    status=1
fi

# Back edges: "FILES-PATTERN INCLUDED-HEADER WHY".
while read -r files header why; do
    [ -z "$files" ] && continue
    hits=$(grep -n -E "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$header\"" "$src"/Stub/$files 2>/dev/null)
    if [ -n "$hits" ]; then
        echo "$why:"
        echo "$hits"
        status=1
    fi
done <<'EDGES'
IPCCommunication.* Uninstaller\.State\.h the channel layer reads no process state
Uninstaller.Exit.* Uninstaller\.h the exit procedure does not call into the entry module
Uninstaller.DataFile.* Uninstaller\.Relaunch\.h the data file is read without the relaunch
Uninstaller.IpcServer.* Uninstaller\.IpcClient\.h the server writes its results without the client module
EDGES

[ $status -eq 0 ] && echo "layering: src/ includes nothing from src/Stub/, and no listed back edge is there"
exit $status
