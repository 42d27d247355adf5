#!/usr/bin/python3
"""A fake live-tracking service for the live-tracking tests.

Listens on 127.0.0.1: an HTTP server and a TCP listener for position packets, both at free ports,
and prints "PORTS <http> <tcp>" on its first line.

It answers from --script, a JSON file the test writes and may rewrite at any time (it is read again
for every request):

  {"http": {"/login.php": [answer, ...], ...}, "tcp": [answer, ...]}

Answers of one path (or of the TCP listener) are given in order; the last one then repeats, and a
changed script begins them all again. A path
without answers gets 404. An answer is an object:

  {"body": "text"}    the text (Latin-1) as the body, status 200 (or "status")
  {"delay": s}        waits s seconds first
  {"close": true}     closes the connection without answering
  {"silent": true}    never answers (holds the connection until the client goes)

It appends to --log every HTTP request line as "HTTP <line>", and for every TCP packet either
"TCP ok len=<L> kind=<k> dev=<d> n=<n> <time>,<lat>,<lon>,<alt> ..." or "TCP bad <reason>".
"""

import argparse
import http.server
import json
import socket
import socketserver
import struct
import sys
import threading
import time
import urllib.parse

ARGS = None
LOCK = threading.Lock()
COUNTS = {}
LAST = [None]


def log(line):
    with LOCK, open(ARGS.log, "ab") as f:
        f.write(line.encode("latin-1", "replace") + b"\n")


def next_answer(key, group):
    with LOCK:
        try:
            with open(ARGS.script, "rb") as f:
                text = f.read().decode("utf-8")
            script = json.loads(text)
        except (OSError, ValueError):
            text, script = None, {}
        # A new script begins every list of answers again.
        if text != LAST[0]:
            LAST[0] = text
            COUNTS.clear()
        answers = script.get(group, {})
        if group == "http":
            answers = answers.get(key, [])
        if not answers:
            return None
        i = COUNTS.get((group, key), 0)
        COUNTS[(group, key)] = i + 1
        return answers[min(i, len(answers) - 1)]


def hold(sock):
    try:
        sock.settimeout(None)
        while sock.recv(4096):
            pass
    except OSError:
        pass


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        log("HTTP " + self.raw_requestline.decode("latin-1").rstrip("\r\n"))
        self.close_connection = True
        path = urllib.parse.urlsplit(self.path).path
        a = next_answer(path, "http")
        if a is None:
            self.send_response_only(404)
            self.send_header("Content-Length", "0")
            self.send_header("Connection", "close")
            self.end_headers()
            return
        time.sleep(a.get("delay", 0))
        if a.get("silent"):
            hold(self.connection)
            return
        if a.get("close"):
            return
        data = a.get("body", "").encode("latin-1")
        self.send_response_only(a.get("status", 200))
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(data)


class HttpServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def read_packet(conn):
    head = b""
    while len(head) < 3:
        b = conn.recv(3 - len(head))
        if not b:
            return None, "short header"
        head += b
    if head[0] != 0x01:
        return None, "start byte %02X" % head[0]
    length = struct.unpack(">H", head[1:3])[0]
    rest = b""
    while len(rest) < length + 2:
        b = conn.recv(length + 2 - len(rest))
        if not b:
            return None, "short packet"
        rest += b
    packet = head + rest
    x = 0
    for c in packet[1:3 + length]:
        x ^= c
    if packet[3 + length] != x:
        return None, "check byte"
    if packet[4 + length] != 0x0F:
        return None, "end byte"
    if (length - 5) % 14 != 0:
        return None, "length %d" % length
    return packet, None


def tcp_client(conn):
    with conn:
        packet, bad = read_packet(conn)
        if bad:
            log("TCP bad " + bad)
        else:
            length = struct.unpack(">H", packet[1:3])[0]
            n = (length - 5) // 14
            kind = packet[3]
            dev = struct.unpack(">I", packet[4:8])[0]
            recs = []
            for i in range(n):
                t, lat, lon, alt = struct.unpack(">Iiih", packet[8 + 14 * i:22 + 14 * i])
                recs.append("%d,%d,%d,%d" % (t, lat, lon, alt))
            log("TCP ok len=%d kind=%d dev=%d n=%d %s" % (length, kind, dev, n, " ".join(recs)))
        a = next_answer("", "tcp") or {"body": "OK"}
        time.sleep(a.get("delay", 0))
        if a.get("silent"):
            hold(conn)
            return
        if a.get("close"):
            return
        try:
            conn.sendall(a.get("body", "").encode("latin-1"))
            conn.shutdown(socket.SHUT_WR)
            conn.recv(1)
        except OSError:
            pass


def tcp_loop(listener):
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=tcp_client, args=(conn,), daemon=True).start()


def main():
    global ARGS
    p = argparse.ArgumentParser()
    p.add_argument("--script", required=True)
    p.add_argument("--log", required=True)
    ARGS = p.parse_args()
    httpd = HttpServer(("127.0.0.1", 0), Handler)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    threading.Thread(target=tcp_loop, args=(listener,), daemon=True).start()
    sys.stdout.write("PORTS %d %d\n" % (httpd.server_address[1], listener.getsockname()[1]))
    sys.stdout.flush()
    httpd.serve_forever()


if __name__ == "__main__":
    main()
