# Sourced by every script that starts Wine; sets $fixed_layout to the
# command that starts a program without address randomisation, or to
# nothing where this machine refuses it.
#
# Debian's 64-bit Wine has no preloader, so nothing holds the page at
# 0x7ffe0000, where Wine maps the shared user data, before Linux places the
# loader's heap. The loader sits at 0x7d000000 and Linux puts the heap's
# start anywhere in the 1 GB above it, afresh at every exec: about one start
# in 7,700 finds the page inside the heap. Wine then ends at once with status
# 1 and says only, on its error channel, "failed to map the shared user
# data: c0000018". Without randomisation the heap starts right after the
# loader, every time, and every process Wine starts from there inherits it.
# (tests/wine/loader-heap.sh shows both.)
if setarch -R true 2>/dev/null; then
    fixed_layout="setarch -R"
else
    fixed_layout=""
fi
