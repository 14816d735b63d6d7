#!/usr/bin/env python3
"""A stand-in for the code-hosting service's release API and its downloads.

Usage: release_api_stand_in.py ROUTES_FILE LOG_FILE

Listens on 127.0.0.1 at a free port and prints the port on the first line of
its output. ROUTES_FILE is read again for every request, so a test can write
it once the port is known: a JSON object from request path to a route:
  {"status": 200, "body": "text"}      answer with the text
  {"status": 200, "file": "/path"}     answer with the file's bytes
  {"redirect": "/other/path"}           answer 302 with that Location
  "truncate": true                      announce the whole length, send half
  "unsized": true                       send no length; the end of the
                                        connection ends the body
A path without a route gets 404. Every request is appended to LOG_FILE as
one JSON line with its path and headers.
"""

import http.server
import json
import socket
import sys

ROUTES_FILE, LOG_FILE = sys.argv[1], sys.argv[2]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        with open(LOG_FILE, "a", encoding="utf-8") as log:
            log.write(json.dumps({"path": self.path, "headers": dict(self.headers)}) + "\n")
        with open(ROUTES_FILE, encoding="utf-8") as routes_file:
            route = json.load(routes_file).get(self.path)
        if route is None:
            route = {"status": 404, "body": "not found"}
        if "redirect" in route:
            self.send_response(302)
            self.send_header("Location", route["redirect"])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if "file" in route:
            with open(route["file"], "rb") as body_file:
                body = body_file.read()
        else:
            body = route.get("body", "").encode("utf-8")
        self.send_response(route.get("status", 200))
        if route.get("unsized"):
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)
            self.close_connection = True
            return
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if route.get("truncate"):
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
