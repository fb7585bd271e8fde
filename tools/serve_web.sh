#!/usr/bin/env bash
# serve_web.sh - serves the page tools/build_web.sh made on localhost and
# prints its address (Ctrl+C stops).
#   tools/serve_web.sh [--dir BUILD_DIR] [--port PORT]
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
exec /usr/bin/python3 "$root/web/serve.py" "$@"
