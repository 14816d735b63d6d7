#!/usr/bin/env python3
"""Lumeno's development service: the product service's desktop sign-in and
release endpoints for one local account, on a loopback address.

`make run` points the app at it when LUMENO_SERVICE_URL is not set, and the
end-to-end tests start it with a scenario. Python 3 standard library only.

Usage: dev_service.py [--port N] [--scenario NAME] [--slow-polls N] [--token T]

Once it listens it prints its address ("http://127.0.0.1:<port>") as the first
line of its standard output.

Endpoints of the product service:
  GET /auth/desktop-login?code=C   the sign-in page: completes the sign-in for C
                                   at once and answers a page saying so
  GET /api/auth/desktop-poll?code=C
                                   {"token": T} once C's sign-in is complete,
                                   else status 404 with {}
  GET /api/auth/desktop-session    with "Authorization: Bearer T": the account
                                   as {"user": {...}}, else status 401
  GET /api/releases/latest         204: no update

Scenarios (--scenario, or PUT /__scenario with {"scenario": NAME,
"slow_polls": N} while it runs):
  normal      as above
  rejected    every token is refused with 401
  slow-poll   a code's first N polls (--slow-polls, default 3) answer no token
              even when its sign-in is complete
  no-network  every product request is closed without an answer

Control endpoints (never recorded):
  GET /__requests     the product requests received so far, oldest first, as
                      [{"method", "path", "query", "headers"}]
  DELETE /__requests  forgets them
  GET /__scenario     {"scenario": NAME, "slow_polls": N}
  PUT /__scenario     sets them (either key may be left out)
"""

import argparse
import html
import json
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

SCENARIOS = ("normal", "rejected", "slow-poll", "no-network")

# The one local account. The token is fixed, so a sign-in stored by the app
# outlives restarts of this service.
ACCOUNT = {"name": "Local Developer", "email": "developer@localhost", "image": None}
DEFAULT_TOKEN = "lumeno-dev-token"

SIGNED_IN_PAGE = """<!doctype html>
<html lang="en">
<head><meta charset="utf-8"><title>Signed in to Lumeno</title></head>
<body>
<h1>Signed in to Lumeno</h1>
<p>You are signed in as {name}. You can close this page and return to Lumeno.</p>
</body>
</html>
"""

MISSING_CODE_PAGE = """<!doctype html>
<html lang="en">
<head><meta charset="utf-8"><title>Lumeno sign-in</title></head>
<body><p>This sign-in link has no code. Start the sign-in again from Lumeno.</p></body>
</html>
"""


class ServiceState:
    """Sign-ins, the scenario and the request record, shared by all handler threads."""

    def __init__(self, scenario, slow_polls, token):
        self.lock = threading.Lock()
        self.scenario = scenario
        self.slow_polls = slow_polls
        self.token = token
        self.completed_codes = set()
        self.polls_per_code = {}
        self.requests = []

    def record(self, entry):
        with self.lock:
            self.requests.append(entry)

    def complete(self, code):
        with self.lock:
            self.completed_codes.add(code)

    def poll(self, code):
        """The token for `code`, or None while its sign-in is not complete."""
        with self.lock:
            polls_before = self.polls_per_code.get(code, 0)
            self.polls_per_code[code] = polls_before + 1
            if code not in self.completed_codes:
                return None
            if self.scenario == "slow-poll" and polls_before < self.slow_polls:
                return None
            return self.token

    def accepts(self, token):
        with self.lock:
            return self.scenario != "rejected" and token == self.token

    def settings(self):
        with self.lock:
            return {"scenario": self.scenario, "slow_polls": self.slow_polls}

    def change(self, update):
        """Applies a PUT /__scenario body; an error text when it is not valid."""
        scenario = update.get("scenario", self.scenario)
        slow_polls = update.get("slow_polls", self.slow_polls)
        if scenario not in SCENARIOS:
            return "unknown scenario %r (one of %s)" % (scenario, ", ".join(SCENARIOS))
        if not isinstance(slow_polls, int) or isinstance(slow_polls, bool) or slow_polls < 0:
            return "slow_polls must be a whole number of at least 0"
        with self.lock:
            self.scenario = scenario
            self.slow_polls = slow_polls
        return None


class Handler(BaseHTTPRequestHandler):
    server_version = "LumenoDevService"

    def log_message(self, format, *args):
        pass  # the request record is where requests are looked at

    @property
    def state(self):
        return self.server.state

    def do_GET(self):
        self.dispatch()

    def do_PUT(self):
        self.dispatch()

    def do_DELETE(self):
        self.dispatch()

    def do_POST(self):
        self.dispatch()

    def dispatch(self):
        target = urlsplit(self.path)
        if target.path.startswith("/__"):
            return self.control(target.path)
        self.state.record(
            {
                "method": self.command,
                "path": target.path,
                "query": target.query,
                "headers": {name.lower(): value for name, value in self.headers.items()},
            }
        )
        if self.state.settings()["scenario"] == "no-network":
            # No status line at all: the client sees the connection end.
            self.close_connection = True
            return
        query = parse_qs(target.query, keep_blank_values=True)
        code = query.get("code", [""])[0]
        routes = {
            "/auth/desktop-login": self.sign_in_page,
            "/api/auth/desktop-poll": self.desktop_poll,
            "/api/auth/desktop-session": self.desktop_session,
            "/api/releases/latest": self.latest_release,
        }
        route = routes.get(target.path)
        if self.command != "GET" or route is None:
            return self.answer(404, "application/json", {"error": "Not found"})
        route(code)

    def sign_in_page(self, code):
        if not code:
            return self.answer(400, "text/html; charset=utf-8", MISSING_CODE_PAGE)
        self.state.complete(code)
        page = SIGNED_IN_PAGE.format(name=html.escape(ACCOUNT["name"]))
        self.answer(200, "text/html; charset=utf-8", page)

    def desktop_poll(self, code):
        token = self.state.poll(code)
        if token is None:
            return self.answer(404, "application/json", {})
        self.answer(200, "application/json", {"token": token})

    def desktop_session(self, _code):
        authorization = self.headers.get("Authorization", "")
        token = authorization[len("Bearer "):] if authorization.startswith("Bearer ") else None
        if token is None or not self.state.accepts(token):
            return self.answer(401, "application/json", {"error": "Unauthorized"})
        self.answer(200, "application/json", {"user": ACCOUNT})

    def latest_release(self, _code):
        self.answer(204, None, None)

    def control(self, path):
        if path == "/__requests" and self.command == "GET":
            with self.state.lock:
                record = list(self.state.requests)
            return self.answer(200, "application/json", record)
        if path == "/__requests" and self.command == "DELETE":
            with self.state.lock:
                self.state.requests.clear()
            return self.answer(200, "application/json", [])
        if path == "/__scenario" and self.command == "GET":
            return self.answer(200, "application/json", self.state.settings())
        if path == "/__scenario" and self.command == "PUT":
            length = int(self.headers.get("Content-Length", "0"))
            try:
                update = json.loads(self.rfile.read(length) or b"{}")
            except ValueError as error:
                return self.answer(400, "application/json", {"error": str(error)})
            if not isinstance(update, dict):
                return self.answer(400, "application/json", {"error": "expected a JSON object"})
            problem = self.state.change(update)
            if problem:
                return self.answer(400, "application/json", {"error": problem})
            return self.answer(200, "application/json", self.state.settings())
        self.answer(404, "application/json", {"error": "Not found"})

    def answer(self, status, content_type, body):
        if isinstance(body, str):
            data = body.encode("utf-8")
        elif body is None:
            data = b""
        else:
            data = json.dumps(body).encode("utf-8")
        self.send_response(status)
        if content_type:
            self.send_header("Content-Type", content_type)
        if status != 204:
            self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        if data:
            self.wfile.write(data)


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client that hung up early is no news


def main():
    parser = argparse.ArgumentParser(description="Lumeno's development service (loopback only).")
    parser.add_argument("--port", type=int, default=0, help="port to listen on (default: a free one)")
    parser.add_argument("--scenario", choices=SCENARIOS, default="normal")
    parser.add_argument("--slow-polls", type=int, default=3, metavar="N",
                        help="polls of a code answered without a token in the slow-poll scenario")
    parser.add_argument("--token", default=DEFAULT_TOKEN, help="the account's sign-in token")
    options = parser.parse_args()
    if options.slow_polls < 0:
        parser.error("--slow-polls must be at least 0")

    server = Server(("127.0.0.1", options.port), Handler)
    server.state = ServiceState(options.scenario, options.slow_polls, options.token)
    print("http://127.0.0.1:%d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
