#!/usr/bin/env python3
"""Lumeno's development service: the product service's desktop sign-in,
release and writing-assistant endpoints for one local account, on a loopback
address.

`make run` points the app at it when LUMENO_SERVICE_URL is not set, and the
end-to-end tests start it with a scenario. Python 3 standard library only.

Usage: dev_service.py [--port N] [--scenario NAME] [--slow-polls N] [--token T]
                      [--agent-scenario NAME]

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
  POST /api/citations/agent        with "Authorization: Bearer T": the writing
                                   assistant's reply, a stream of server-sent
                                   events (one JSON chunk each, then
                                   "data: [DONE]"), from the agent scenario;
                                   else status 401 with the text "Unauthorized"
  OPTIONS /api/citations/agent     the CORS preflight of the page's fetch
                                   (answered, never recorded)

Scenarios (--scenario, or PUT /__scenario with {"scenario": NAME,
"slow_polls": N} while it runs):
  normal      as above
  rejected    every token is refused with 401
  slow-poll   a code's first N polls (--slow-polls, default 3) answer no token
              even when its sign-in is complete
  no-network  every product request is closed without an answer

Agent scenarios (--agent-scenario, or PUT /__agent while it runs) are the files
agent-scenarios/<name>.json: a list of turns, where the n-th agent request
after the scenario was chosen gets turn n, and every request after the last
turn gets the text "This scenario has no more replies.". A turn is one of
  {"chunks": [chunk, ...]}               streamed, then "data: [DONE]"
  {"chunks": [...], "cut": true}         streamed, then the connection ends
                                         before the body is complete
  {"status": 401, "body": "Unauthorized"}
                                         a plain-text answer
with an optional "delay_ms" between chunks. In a chunk list,
{"long_text": {"tokens": N, "delay_ms": D, "id": ID}} stands for one text part
of N words sent as N "text-delta" chunks, D ms apart. Without an agent
scenario every agent request gets one text saying that the assistant needs the
product service.

Control endpoints (never recorded):
  GET /__requests     the product requests received so far, oldest first, as
                      [{"method", "path", "query", "headers"}], with "body"
                      (the parsed JSON body, else its text) for a POST
  DELETE /__requests  forgets them
  GET /__scenario     {"scenario": NAME, "slow_polls": N}
  PUT /__scenario     sets them (either key may be left out)
  GET /__agent        {"scenario": NAME, "turn": N}: the agent scenario
                      ("inline" for a turn list, null for none) and how many
                      agent requests it has answered
  PUT /__agent        {"scenario": NAME} (null for none) or {"turns": [...]}:
                      chooses the agent scenario and starts it from turn 1
"""

import argparse
import html
import json
import os
import sys
import threading
import time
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

AGENT_PATH = "/api/citations/agent"
AGENT_SCENARIO_FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "agent-scenarios")
INLINE_AGENT_SCENARIO = "inline"

# What `make run` answers: this service has no model, and must not look as if
# it had one.
NO_MODEL_TEXT = (
    "The writing assistant needs Lumeno's product service, and this is the development service, "
    "which has no model behind it. Set LUMENO_SERVICE_URL to the product service's address and "
    "start Lumeno again."
)
NO_MORE_REPLIES_TEXT = "This scenario has no more replies."

# The headers the chat client's own server helpers send with a reply stream.
STREAM_HEADERS = (
    ("Content-Type", "text/event-stream"),
    ("Cache-Control", "no-cache"),
    ("x-vercel-ai-ui-message-stream", "v1"),
    ("x-accel-buffering", "no"),
)

# The words of a generated long text, repeated; a paragraph ends every so
# often so that the answer renders as markdown of a usual shape.
LONG_TEXT_WORDS = "The measured values agree with the model within the error stated in the second section".split()
LONG_TEXT_PARAGRAPH_WORDS = 100


def agent_scenario_names():
    try:
        files = os.listdir(AGENT_SCENARIO_FOLDER)
    except OSError:
        return []
    return sorted(name[: -len(".json")] for name in files if name.endswith(".json"))


def load_agent_scenario(name):
    """The turns of the scenario file `name`, or an error text."""
    names = agent_scenario_names()
    if name not in names:
        return None, "unknown agent scenario %r (one of %s)" % (name, ", ".join(names))
    try:
        with open(os.path.join(AGENT_SCENARIO_FOLDER, name + ".json"), encoding="utf-8") as file:
            turns = json.load(file)
    except (OSError, ValueError) as error:
        return None, "agent scenario %r can't be read: %s" % (name, error)
    problem = agent_turns_problem(turns)
    if problem:
        return None, "agent scenario %r: %s" % (name, problem)
    return turns, None


def is_count(value):
    return isinstance(value, int) and not isinstance(value, bool) and value >= 0


def is_duration(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool) and value >= 0


def agent_turns_problem(turns):
    """Why `turns` is not a list of agent turns, or None when it is."""
    if not isinstance(turns, list):
        return "the turns must be a list"
    for number, turn in enumerate(turns, 1):
        problem = agent_turn_problem(turn)
        if problem:
            return "turn %d: %s" % (number, problem)
    return None


def agent_turn_problem(turn):
    if not isinstance(turn, dict):
        return "a turn must be a JSON object"
    if "status" in turn:
        status = turn["status"]
        if not is_count(status) or not 100 <= status <= 599:
            return "status must be an HTTP status code"
        if not isinstance(turn.get("body", ""), str):
            return "body must be a text"
        return None
    chunks = turn.get("chunks")
    if not isinstance(chunks, list):
        return 'a turn needs "chunks" (a list) or "status"'
    if not is_duration(turn.get("delay_ms", 0)):
        return "delay_ms must be a number of at least 0"
    if not isinstance(turn.get("cut", False), bool):
        return "cut must be true or false"
    for chunk in chunks:
        if not isinstance(chunk, dict):
            return "every chunk must be a JSON object"
        if "long_text" in chunk:
            long_text = chunk["long_text"]
            if not isinstance(long_text, dict) or not is_count(long_text.get("tokens")):
                return "long_text needs tokens, a whole number of at least 0"
            if not is_duration(long_text.get("delay_ms", 0)):
                return "long_text's delay_ms must be a number of at least 0"
        elif not isinstance(chunk.get("type"), str):
            return 'every chunk needs a "type"'
    return None


def text_reply(text):
    """A turn that answers one assistant message holding `text`."""
    return {
        "chunks": [
            {"type": "start"},
            {"type": "start-step"},
            {"type": "text-start", "id": "text-1"},
            {"type": "text-delta", "id": "text-1", "delta": text},
            {"type": "text-end", "id": "text-1"},
            {"type": "finish-step"},
            {"type": "finish", "finishReason": "stop"},
        ]
    }


def long_text_chunks(long_text):
    """The chunks of a generated text part, each with the pause (ms) before it."""
    part_id = long_text.get("id", "text-1")
    pause = long_text.get("delay_ms", 0)
    yield {"type": "text-start", "id": part_id}, 0
    for index in range(long_text["tokens"]):
        word = LONG_TEXT_WORDS[index % len(LONG_TEXT_WORDS)]
        end = "\n\n" if (index + 1) % LONG_TEXT_PARAGRAPH_WORDS == 0 else " "
        yield {"type": "text-delta", "id": part_id, "delta": word + end}, pause
    yield {"type": "text-end", "id": part_id}, 0


def turn_chunks(turn):
    """The chunks of a streamed turn, each with the pause (ms) before it."""
    pause = turn.get("delay_ms", 0)
    first = True
    for chunk in turn["chunks"]:
        between = 0 if first else pause
        first = False
        if "long_text" not in chunk:
            yield chunk, between
            continue
        for index, (generated, generated_pause) in enumerate(long_text_chunks(chunk["long_text"])):
            yield generated, generated_pause + (between if index == 0 else 0)


def server_sent_event(data):
    return b"data: " + data.encode("utf-8") + b"\n\n"


def bearer_token(headers):
    authorization = headers.get("Authorization", "")
    return authorization[len("Bearer "):] if authorization.startswith("Bearer ") else None



class ServiceState:
    """Sign-ins, the scenario and the request record, shared by all handler threads."""

    def __init__(self, scenario, slow_polls, token, agent_scenario=None, agent_turns=None):
        self.lock = threading.Lock()
        self.scenario = scenario
        self.slow_polls = slow_polls
        self.token = token
        self.completed_codes = set()
        self.polls_per_code = {}
        self.requests = []
        self.agent_scenario = agent_scenario
        self.agent_turns = agent_turns
        self.agent_turns_taken = 0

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

    def agent_settings(self):
        with self.lock:
            return {"scenario": self.agent_scenario, "turn": self.agent_turns_taken}

    def change_agent(self, update):
        """Applies a PUT /__agent body; an error text when it is not valid."""
        if "turns" in update and "scenario" in update:
            return 'give either "scenario" or "turns", not both'
        if "turns" in update:
            name, turns = INLINE_AGENT_SCENARIO, update["turns"]
            problem = agent_turns_problem(turns)
        elif "scenario" not in update:
            return 'expected {"scenario": NAME} or {"turns": [...]}'
        elif update["scenario"] is None:
            name, turns, problem = None, None, None
        else:
            name = update["scenario"]
            turns, problem = load_agent_scenario(name)
        if problem:
            return problem
        with self.lock:
            self.agent_scenario = name
            self.agent_turns = turns
            self.agent_turns_taken = 0
        return None

    def next_agent_turn(self):
        """The turn that answers the next agent request."""
        with self.lock:
            taken = self.agent_turns_taken
            self.agent_turns_taken += 1
            if self.agent_turns is None:
                return text_reply(NO_MODEL_TEXT)
            if taken >= len(self.agent_turns):
                return text_reply(NO_MORE_REPLIES_TEXT)
            return self.agent_turns[taken]


class Handler(BaseHTTPRequestHandler):
    server_version = "LumenoDevService"
    # HTTP/1.1 so that the agent's reply can be chunked, and a reply cut short
    # is told apart from a finished one; every other answer carries its length.
    protocol_version = "HTTP/1.1"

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

    def do_OPTIONS(self):
        if self.state.settings()["scenario"] == "no-network":
            self.close_connection = True
            return
        if urlsplit(self.path).path != AGENT_PATH:
            return self.answer(404, "application/json", {"error": "Not found"})
        self.send_response(204)
        for name, value in self.cross_origin_headers():
            self.send_header(name, value)
        self.send_header("Access-Control-Allow-Methods", "POST")
        requested_headers = self.headers.get("Access-Control-Request-Headers")
        if requested_headers:
            self.send_header("Access-Control-Allow-Headers", requested_headers)
        self.send_header("Access-Control-Max-Age", "600")
        self.end_headers()

    def cross_origin_headers(self):
        """The page calls the agent from its own origin, which is let in as it is."""
        origin = self.headers.get("Origin")
        if not origin:
            return ()
        return (("Access-Control-Allow-Origin", origin), ("Vary", "Origin"))

    def read_body(self):
        # Read even when unused: on a kept-alive connection an unread body
        # would be taken for the next request.
        length = int(self.headers.get("Content-Length", "0") or "0")
        return self.rfile.read(length) if length > 0 else b""

    def read_json_body(self):
        """The body as a JSON object, or an error text."""
        try:
            value = json.loads(self.read_body() or b"{}")
        except ValueError as error:
            return None, str(error)
        if not isinstance(value, dict):
            return None, "expected a JSON object"
        return value, None

    def dispatch(self):
        target = urlsplit(self.path)
        if target.path.startswith("/__"):
            return self.control(target.path)
        entry = {
            "method": self.command,
            "path": target.path,
            "query": target.query,
            "headers": {name.lower(): value for name, value in self.headers.items()},
        }
        body = self.read_body()
        if self.command == "POST":
            text = body.decode("utf-8", errors="replace")
            try:
                entry["body"] = json.loads(text)
            except ValueError:
                entry["body"] = text
        self.state.record(entry)
        if self.state.settings()["scenario"] == "no-network":
            # No status line at all: the client sees the connection end.
            self.close_connection = True
            return
        if target.path == AGENT_PATH and self.command == "POST":
            return self.agent_reply()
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
        token = bearer_token(self.headers)
        if token is None or not self.state.accepts(token):
            return self.answer(401, "application/json", {"error": "Unauthorized"})
        self.answer(200, "application/json", {"user": ACCOUNT})

    def latest_release(self, _code):
        self.answer(204, None, None)

    def agent_reply(self):
        cross_origin = self.cross_origin_headers()
        token = bearer_token(self.headers)
        if token is None or not self.state.accepts(token):
            return self.answer(401, "text/plain; charset=utf-8", "Unauthorized", cross_origin)
        turn = self.state.next_agent_turn()
        if "status" in turn:
            return self.answer(turn["status"], "text/plain; charset=utf-8", turn.get("body", ""), cross_origin)
        self.stream_turn(turn, cross_origin)

    def stream_turn(self, turn, extra_headers):
        self.send_response(200)
        for name, value in STREAM_HEADERS + tuple(extra_headers):
            self.send_header(name, value)
        self.send_header("Connection", "close" if self.close_connection else "keep-alive")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        try:
            for chunk, pause_ms in turn_chunks(turn):
                if pause_ms:
                    time.sleep(pause_ms / 1000)
                self.write_body_chunk(server_sent_event(json.dumps(chunk, separators=(",", ":"))))
            if turn.get("cut"):
                # Without the closing empty chunk the body is incomplete, and
                # the client has to report the reply as failed.
                self.close_connection = True
                return
            self.write_body_chunk(server_sent_event("[DONE]"))
            self.wfile.write(b"0\r\n\r\n")
        except OSError:
            self.close_connection = True  # the client stopped reading

    def write_body_chunk(self, data):
        self.wfile.write(b"%x\r\n%s\r\n" % (len(data), data))
        self.wfile.flush()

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
            return self.apply_update(self.state.change, self.state.settings)
        if path == "/__agent" and self.command == "GET":
            return self.answer(200, "application/json", self.state.agent_settings())
        if path == "/__agent" and self.command == "PUT":
            return self.apply_update(self.state.change_agent, self.state.agent_settings)
        self.read_body()
        self.answer(404, "application/json", {"error": "Not found"})

    def apply_update(self, change, settings):
        update, problem = self.read_json_body()
        if problem is None:
            problem = change(update)
        if problem:
            return self.answer(400, "application/json", {"error": problem})
        self.answer(200, "application/json", settings())

    def answer(self, status, content_type, body, extra_headers=()):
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
        for name, value in extra_headers:
            self.send_header(name, value)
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
    parser.add_argument("--agent-scenario", metavar="NAME",
                        help="the writing assistant's replies: a file of agent-scenarios (default: none)")
    options = parser.parse_args()
    if options.slow_polls < 0:
        parser.error("--slow-polls must be at least 0")
    agent_turns = None
    if options.agent_scenario is not None:
        agent_turns, problem = load_agent_scenario(options.agent_scenario)
        if problem:
            parser.error(problem)

    server = Server(("127.0.0.1", options.port), Handler)
    server.state = ServiceState(options.scenario, options.slow_polls, options.token,
                                options.agent_scenario, agent_turns)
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
