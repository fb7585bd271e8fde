#!/usr/bin/env python3
"""serve.py - serves the browser page on localhost and prints its address.

    python3 web/serve.py [--dir BUILD_DIR] [--port PORT]

Only 127.0.0.1 is bound; PORT 0 picks a free port. The address printed on
the first line is what a browser (or the page test) opens.

A file with a pre-compressed copy beside it (FILE.br, FILE.gz, written by
web/web_stamp.py) is sent as that copy to a browser that accepts the
encoding. Every answer may be kept by the browser but is checked again
first (no-cache with an ETag): a rebuilt page is picked up at the next
load, an unchanged file costs a "not modified".
"""
import argparse
import functools
import http.server
import os
import sys

# Best first.
ENCODINGS = [("br", ".br"), ("gzip", ".gz")]


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
                      ".webmanifest": "application/manifest+json"}

    def accepted(self):
        header = self.headers.get("Accept-Encoding", "")
        return {part.split(";")[0].strip() for part in header.split(",")}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path) or not os.path.isfile(path):
            return super().send_head()
        accepted = self.accepted()
        send, encoding = path, None
        for name, ending in ENCODINGS:
            if name in accepted and os.path.isfile(path + ending):
                send, encoding = path + ending, name
                break
        try:
            f = open(send, "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        st = os.fstat(f.fileno())
        etag = f'"{st.st_size:x}-{st.st_mtime_ns:x}{"-" + encoding if encoding else ""}"'
        if etag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]:
            f.close()
            self.send_response(304)
            self.send_header("ETag", etag)
            self.end_headers()
            return None
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Length", str(st.st_size))
        self.send_header("ETag", etag)
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.end_headers()
        return f

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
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
