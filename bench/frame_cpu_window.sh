#!/usr/bin/env bash
# bench/frame_cpu.sh with real windows under a virtual X server (Xvfb, 24-bit), once per
# renderer: SDL's choice ("auto"), software and opengl (Mesa's llvmpipe there).
#   bench/frame_cpu_window.sh OLD_GAME_DIR NEW_GAME_DIR [rounds]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export FRAME_CPU_WINDOW=1
exec xvfb-run -a -s "-screen 0 1024x768x24" "$here/frame_cpu.sh" "$@"
