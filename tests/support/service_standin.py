#!/usr/bin/env python3
"""A stand-in web service for the tests, on a loopback address.

It answers each request from a table of scripted replies keyed by the request's
path (without its query), read from its file anew for every request (a test
may replace the file between calls), and writes every request it receives, exactly as it
arrived, as one JSON line to a log file before it answers. Over HTTPS when a
certificate and key are given.

Usage: service_standin.py ROUTES_JSON LOG_FILE [--host H] [--cert PEM --key PEM]

Once it listens it prints "PORT <n>" on its standard output. A route is
{"status": 200, "reason": "OK", "headers": {"Name": "value"},
 "body": "text" | "body_hex": "00ff", "declared_length": n, "stall": true}:
"declared_length" announces more bytes than are sent and then closes the
connection (a body that breaks off); "stall" sends the headers and the first
byte of the body and then sends nothing more until the client goes away;
"trickle" sends two bytes of the body a second, as long as the client reads.
"""

import argparse
import json
import socketserver
import ssl
import sys
import threading
import time

parser = argparse.ArgumentParser()
parser.add_argument("routes")
parser.add_argument("log")
parser.add_argument("--host", default="127.0.0.1")
parser.add_argument("--cert")
parser.add_argument("--key")
options = parser.parse_args()

log_lock = threading.Lock()


def load_routes():
    with open(options.routes, encoding="utf-8") as routes_file:
        return json.load(routes_file)


def log_request(request_line, header_lines):
    entry = {
        "request_line": request_line.decode("latin-1"),
        "headers": [line.decode("latin-1") for line in header_lines],
    }
    with log_lock, open(options.log, "a", encoding="utf-8") as log:
        log.write(json.dumps(entry) + "\n")
        log.flush()


class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        request_line = self.rfile.readline().rstrip(b"\r\n")
        if not request_line:
            return
        header_lines = []
        while True:
            line = self.rfile.readline()
            if line in (b"\r\n", b"\n", b""):
                break
            header_lines.append(line.rstrip(b"\r\n"))
        log_request(request_line, header_lines)

        target = request_line.split(b" ")[1].decode("latin-1")
        path = target.split("?", 1)[0]
        route = load_routes().get(path, {"status": 404, "reason": "Not Found", "body": "no such route"})
        if "body_hex" in route:
            body = bytes.fromhex(route["body_hex"])
        else:
            body = route.get("body", "").encode("utf-8")
        length = route.get("declared_length", len(body))
        head = "HTTP/1.1 %d %s\r\n" % (route["status"], route.get("reason", "Whatever"))
        headers = route.get("headers", [])
        for name, value in headers.items() if isinstance(headers, dict) else headers:
            head += "%s: %s\r\n" % (name, value)
        head += "Content-Length: %d\r\nConnection: close\r\n\r\n" % length
        self.wfile.write(head.encode("latin-1"))
        if route.get("stall"):
            self.wfile.write(body[:1])
            self.wfile.flush()
            self.connection.settimeout(60)
            try:
                self.connection.recv(1)  # returns when the client closes
            except OSError:
                pass
            return
        if route.get("trickle"):
            try:
                for start in range(0, len(body), 2):
                    self.wfile.write(body[start:start + 2])
                    self.wfile.flush()
                    time.sleep(1)
            except OSError:
                pass
            return
        self.wfile.write(body)
        self.wfile.flush()


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass  # a client that hung up or refused our certificate is no news

    def get_request(self):
        connection, address = super().get_request()
        if tls is None:
            return connection, address
        connection.settimeout(10)
        return tls.wrap_socket(connection, server_side=True), address


tls = None
if options.cert:
    tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    tls.load_cert_chain(options.cert, options.key)

server = Server((options.host, 0), Handler)
print("PORT %d" % server.server_address[1], flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
sys.exit(0)
