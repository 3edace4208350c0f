#!/bin/sh
# Runs a test program in a home of its own: HOME, the XDG folders and TMPDIR point into a
# fresh folder below BASE, which is removed with everything in it when the program ends.
# Nothing a test writes (settings, the file dialogs' history, temporary files) reaches the
# user's home folder or /tmp.
#   isolated-home.sh BASE PROGRAM [ARGUMENT...]
set -u
base=$1
shift
mkdir -p "$base" || exit 1
home=$(mktemp -d "$base/home.XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
export HOME="$home"
export XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
export XDG_STATE_HOME="$home/.local/state" XDG_CACHE_HOME="$home/.cache"
export XDG_RUNTIME_DIR="$home/run" TMPDIR="$home/tmp"
# The home and its temporary folder can be entered by every user, as /tmp can: the
# permission tests run parts of themselves as an unprivileged user.
mkdir -p "$XDG_RUNTIME_DIR" "$TMPDIR" && chmod 700 "$XDG_RUNTIME_DIR" &&
    chmod 755 "$home" && chmod 1777 "$TMPDIR" || exit 1
"$@"
