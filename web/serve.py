#!/usr/bin/env python3
"""serve.py - serves the browser page on localhost and prints its address.

    python3 web/serve.py [--dir BUILD_DIR] [--port PORT]

Only 127.0.0.1 is bound; PORT 0 picks a free port. The address printed on
the first line is what a browser (or the page test) opens.
"""
import argparse
import functools
import http.server
import os
import sys


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream"}

    def end_headers(self):
        # A rebuilt page is picked up at the next reload.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, fmt, *args):
        pass


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Serve the brassfern page on localhost.")
    parser.add_argument("--dir", default=os.path.join(os.path.dirname(here), "build-web"))
    parser.add_argument("--port", type=int, default=8640)
    args = parser.parse_args()
    page = os.path.join(args.dir, "brassfern.html")
    if not os.path.isfile(page):
        sys.exit(f"serve: {page} is missing; build it with tools/build_web.sh")
    handler = functools.partial(PageHandler, directory=args.dir)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    print(f"http://127.0.0.1:{server.server_address[1]}/brassfern.html", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
