#!/bin/sh
# Stamps and signs copies of an uninstaller as a vendor does, with a
# certificate authority and a code-signing certificate made here for this
# run only (no key is ever kept in the repository):
#   sign.sh EXE FOLDER PREFIX KWU.EXE [LIMITED.EXE]
# FOLDER/stamped1.exe  stamped 1 by the vendor tool, then signed
# FOLDER/stamped2.exe  stamped 1, its trailer then patched to 2 (a value the
#                      tool refuses to write), then signed
# FOLDER/limited1.exe  LIMITED.EXE (the test build that acts as a standard
#                      user) stamped 1, then signed
# Both signatures must verify against the authority; the tool must report
# the trailer of the signed file and refuse to change it.
set -eu
exe=$1
folder=$2
prefix=$3
kwu_exe=$4
limited=${5:-}
here=$(cd "$(dirname "$0")" && pwd)

fail() {
    echo "sign.sh: $*" >&2
    exit 1
}
# The vendor tool under Wine, on files of this folder: its output, and
# whether it succeeded.
kwu() {
    sh "$here/wine-exec.sh" "$prefix" "$kwu_exe" "$@" >kwu-output.txt 2>&1 && status=0 || status=$?
    tr -d '\r' <kwu-output.txt
    return $status
}
windows_path() { echo "Z:$1" | tr / '\\'; }

rm -rf "$folder"
mkdir -p "$folder"
cd "$folder"
folder=$(pwd)

cat >extensions.cnf <<'CNF'
[authority]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[signer]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
CNF
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Kestrelwyn Test Authority" \
    -keyout authority.key -out authority.pem \
    -config extensions.cnf -extensions authority >/dev/null 2>&1 || fail "no authority"
openssl req -new -newkey rsa:2048 -nodes -subj "/CN=Kestrelwyn Test Vendor" \
    -keyout signer.key -out signer.csr -config extensions.cnf >/dev/null 2>&1 || fail "no request"
openssl x509 -req -days 2 -in signer.csr -CA authority.pem -CAkey authority.key \
    -CAcreateserial -extfile extensions.cnf -extensions signer -out signer.pem \
    >/dev/null 2>&1 || fail "no signing certificate"

for value in 1 2; do
    unsigned="unsigned$value.exe"
    cp "$exe" "$unsigned"
    out=$(kwu stamp "$(windows_path "$folder/$unsigned")" 1) || fail "stamp: $out"
    [ "$out" = "$(windows_path "$folder/$unsigned"): run-mode trailer 1 (appended)" ] ||
        fail "stamp: $out"
    if [ "$value" = 2 ]; then
        # The trailer's first byte is the fourth from the end.
        size=$(wc -c <"$unsigned")
        printf '\002' | dd of="$unsigned" bs=1 seek=$((size - 4)) conv=notrunc 2>/dev/null
    fi
    osslsigncode sign -certs signer.pem -key signer.key -n "Kestrelwyn Test Tool" \
        -h sha256 -in "$unsigned" -out "stamped$value.exe" >/dev/null || fail "sign $value"
    osslsigncode verify -CAfile authority.pem -in "stamped$value.exe" >verify$value.txt 2>&1 ||
        fail "verify $value: $(cat verify$value.txt)"
    signed=$(windows_path "$folder/stamped$value.exe")
    out=$(kwu stamp "$signed") || fail "report: $out"
    case $value in
    1) meaning="uninstalling needs administrative rights" ;;
    2) meaning="the uninstaller refuses it as tampered with" ;;
    esac
    [ "$out" = "$signed: run-mode trailer $value ($meaning), before the signature" ] ||
        fail "report: $out"
    if kwu stamp "$signed" 0 >/dev/null 2>&1; then fail "stamped a signed file"; fi
    osslsigncode verify -CAfile authority.pem -in "stamped$value.exe" >/dev/null 2>&1 ||
        fail "the refused stamp changed the file"
done
if [ -n "$limited" ]; then
    cp "$limited" unsigned-limited.exe
    kwu stamp "$(windows_path "$folder/unsigned-limited.exe")" 1 >/dev/null || fail "stamp limited"
    osslsigncode sign -certs signer.pem -key signer.key -n "Kestrelwyn Test Tool" \
        -h sha256 -in unsigned-limited.exe -out limited1.exe >/dev/null || fail "sign limited"
    osslsigncode verify -CAfile authority.pem -in limited1.exe >/dev/null 2>&1 ||
        fail "verify limited"
    rm -f unsigned-limited.exe
fi
rm -f authority.key signer.key signer.csr unsigned1.exe unsigned2.exe kwu-output.txt
echo "signed: $folder/stamped1.exe, $folder/stamped2.exe"
