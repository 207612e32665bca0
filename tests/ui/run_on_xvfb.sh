#!/bin/sh
# Runs a program on a private X server; exit 77 (skipped) without xvfb-run.
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run not found: skipped"
  exit 77
fi
exec xvfb-run -a "$@"
