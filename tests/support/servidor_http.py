#!/usr/bin/python3
"""A loopback HTTP server for the HTTP client's tests.

Binds to --bind (default 127.0.0.1) on a free port and prints "PORT <n>" on its first line. Every
request line and header it gets is appended to --log before it answers, so a test can tell what was
sent, and that nothing was. Answers by path:

  /files/<name>         the file <name> of --dir, with Content-Length
  /len/<n>              n bytes (a repeating pattern holding zero bytes), with Content-Length
  /nolen/<n>            n bytes, no length: the connection is closed at the end
  /chunked              a chunked body with a chunk extension and a trailer
  /short/<n>            announces n bytes, sends n // 2 and closes
  /slow                 a chunked body of 100-byte chunks every 100 ms, for a minute
  /status/<code>        that status, with a short text body
  /redirect/<k>?to=<p>  302 to /redirect/<k-1>?to=<p>, and at k = 0 to the path <p>
  /headers?ct=<t>&fn=<f>  a short body with Content-Type <t> and a Content-Disposition filename <f>
  /badlen               a Content-Length that is no number
  /tarvikdata/?tipo=<k> the file "tarvikdata_<k>" of --dir (a data server's canned answer)
  /broadcast/<any>      the file "channel_list" of --dir (a tracking server's canned answer)

With --cert and --key it speaks TLS only.
"""

import argparse
import http.server
import os
import socket
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse

ARGS = None
LOG_LOCK = threading.Lock()


def pattern(n):
    base = bytes(range(256))
    return (base * (n // 256 + 1))[:n]


def send_pattern(w, n):
    # The pattern continues across blocks since 65536 is a multiple of its 256-byte period.
    sent = 0
    block = pattern(65536)
    while sent < n:
        k = min(n - sent, len(block))
        w.write(block[:k])
        sent += k


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def log_request_whole(self):
        with LOG_LOCK, open(ARGS.log, "ab") as f:
            f.write(self.raw_requestline)
            for k, v in self.headers.items():
                f.write(("%s: %s\r\n" % (k, v)).encode("latin-1"))
            f.write(b"\r\n")
            f.flush()

    def head(self, code, headers, reason=None):
        self.send_response_only(code, reason)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Connection", "close")
        self.end_headers()

    def body(self, code, data, ctype="application/octet-stream", extra=()):
        self.head(code, [("Content-Type", ctype), ("Content-Length", str(len(data)))] + list(extra))
        self.wfile.write(data)

    def do_GET(self):
        self.log_request_whole()
        self.close_connection = True
        url = urllib.parse.urlsplit(self.path)
        q = urllib.parse.parse_qs(url.query)
        parts = url.path.strip("/").split("/")
        what = parts[0]
        arg = parts[1] if len(parts) > 1 else ""
        w = self.wfile
        if what == "files":
            name = os.path.join(ARGS.dir, urllib.parse.unquote(arg))
            try:
                with open(name, "rb") as f:
                    data = f.read()
            except OSError:
                self.body(404, b"no such file", "text/plain")
                return
            self.body(200, data)
        elif what == "len":
            n = int(arg)
            self.head(200, [("Content-Type", "application/octet-stream"), ("Content-Length", str(n))])
            send_pattern(w, n)
        elif what == "nolen":
            n = int(arg)
            self.head(200, [("Content-Type", "application/octet-stream")])
            send_pattern(w, n)
        elif what == "chunked":
            self.head(200, [("Content-Type", "text/plain"), ("Transfer-Encoding", "chunked"), ("Trailer", "X-Fin")])
            w.write(b"5;ext=1\r\nHello\r\n")
            w.write(b"7\r\n, world\r\n")
            w.write(b"1A\r\n" + b" from a chunked answer.\n\x00z" + b"\r\n")
            w.write(b"0\r\nX-Fin: yes\r\n\r\n")
        elif what == "short":
            n = int(arg)
            self.head(200, [("Content-Length", str(n))])
            w.write(pattern(n // 2))
        elif what == "slow":
            self.head(200, [("Transfer-Encoding", "chunked")])
            end = time.time() + 60
            while time.time() < end:
                try:
                    w.write(b"64\r\n" + b"s" * 100 + b"\r\n")
                    w.flush()
                except OSError:
                    return
                time.sleep(0.1)
            w.write(b"0\r\n\r\n")
        elif what == "status":
            code = int(arg)
            self.body(code, b"status page", "text/plain")
        elif what == "redirect":
            k = int(arg)
            to = q.get("to", ["/len/10"])[0]
            location = to if k <= 0 else "/redirect/%d?to=%s" % (k - 1, urllib.parse.quote(to))
            self.head(302, [("Location", location), ("Content-Length", "0")])
        elif what == "headers":
            ct = q.get("ct", ["text/plain"])[0]
            fn = q.get("fn", ["x.bin"])[0]
            self.body(200, b"with headers", ct, [("Content-Disposition", "attachment; filename=" + fn)])
        elif what in ("tarvikdata", "broadcast"):
            name = "tarvikdata_" + q.get("tipo", [""])[0] if what == "tarvikdata" else "channel_list"
            try:
                with open(os.path.join(ARGS.dir, os.path.basename(name)), "rb") as f:
                    data = f.read()
            except OSError:
                self.body(404, b"no such answer", "text/plain")
                return
            self.body(200, data, "text/plain")
        elif what == "badlen":
            self.head(200, [("Content-Length", "12abc")])
            w.write(b"hello")
        else:
            self.body(404, b"unknown", "text/plain")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


class Server6(Server):
    address_family = socket.AF_INET6


def main():
    global ARGS
    p = argparse.ArgumentParser()
    p.add_argument("--bind", default="127.0.0.1")
    p.add_argument("--dir", default=".")
    p.add_argument("--log", required=True)
    p.add_argument("--cert")
    p.add_argument("--key")
    ARGS = p.parse_args()
    cls = Server6 if ":" in ARGS.bind else Server
    srv = cls((ARGS.bind, 0), Handler)
    if ARGS.cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(ARGS.cert, ARGS.key)
        srv.socket = ctx.wrap_socket(srv.socket, server_side=True)
    open(ARGS.log, "ab").close()
    sys.stdout.write("PORT %d\n" % srv.server_address[1])
    sys.stdout.flush()
    srv.serve_forever()


if __name__ == "__main__":
    main()
