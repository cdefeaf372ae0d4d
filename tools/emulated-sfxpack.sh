#!/usr/bin/env bash
# sfxpack built for another processor ($SFXPACK_CROSS), run through qemu's
# user-mode emulator ($SFXPACK_EMULATOR, with its arguments), standing in for
# the native sfxpack in the command-line tests.
# shellcheck disable=SC2086  # the emulator's arguments are words
exec $SFXPACK_EMULATOR "$SFXPACK_CROSS" "$@"
