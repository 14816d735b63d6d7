#!/usr/bin/env python3
"""Checks the development service's writing-assistant endpoint over real HTTP.

Run: python3 tools/dev-service/test_dev_service.py (from any folder).
"""

import http.client
import json
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SERVICE = os.path.join(HERE, "dev_service.py")
SCENARIOS = os.path.join(HERE, "agent-scenarios")
TOKEN = "lumeno-dev-token"
AGENT_PATH = "/api/citations/agent"
PAGE_ORIGIN = "lumeno-app://localhost"


def start_service(*args):
    process = subprocess.Popen(
        [sys.executable, SERVICE, "--port", "0", *args],
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        text=True,
    )
    address = process.stdout.readline().strip()
    if not address:
        process.kill()
        _, errors = process.communicate()
        raise RuntimeError("the service did not start: " + errors)
    return process, address[len("http://"):]


def stop_service(process):
    process.terminate()
    process.communicate(timeout=10)


def events(body):
    """The data of each server-sent event of `body`."""
    return [block[len("data: "):] for block in body.decode("utf-8").split("\n\n") if block]


def texts(chunks):
    return "".join(chunk["delta"] for chunk in chunks if chunk["type"] == "text-delta")


class AgentEndpointTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.process, cls.host = start_service()

    @classmethod
    def tearDownClass(cls):
        stop_service(cls.process)

    def setUp(self):
        self.control("PUT", "/__agent", {"scenario": None})
        self.control("PUT", "/__scenario", {"scenario": "normal"})
        self.control("DELETE", "/__requests")

    def connection(self):
        connection = http.client.HTTPConnection(self.host, timeout=10)
        self.addCleanup(connection.close)
        return connection

    def control(self, method, path, body=None):
        connection = self.connection()
        connection.request(method, path, body=None if body is None else json.dumps(body))
        response = connection.getresponse()
        return response.status, json.loads(response.read() or b"null")

    def post_agent(self, connection=None, body=None, token=TOKEN, origin=PAGE_ORIGIN):
        connection = connection or self.connection()
        headers = {"Content-Type": "application/json"}
        if token is not None:
            headers["Authorization"] = "Bearer " + token
        if origin:
            headers["Origin"] = origin
        connection.request("POST", AGENT_PATH, body=json.dumps(body or {"messages": []}), headers=headers)
        return connection.getresponse()

    def reply_chunks(self, connection=None):
        """The JSON chunks of one complete reply; fails on anything else."""
        response = self.post_agent(connection)
        self.assertEqual(response.status, 200)
        data = events(response.read())
        self.assertEqual(data[-1], "[DONE]")
        return [json.loads(item) for item in data[:-1]]

    def test_preflight_lets_the_page_origin_in_and_is_not_recorded(self):
        connection = self.connection()
        connection.request(
            "OPTIONS",
            AGENT_PATH,
            headers={
                "Origin": PAGE_ORIGIN,
                "Access-Control-Request-Method": "POST",
                "Access-Control-Request-Headers": "authorization,content-type",
            },
        )
        response = connection.getresponse()
        response.read()
        self.assertLess(response.status, 300)
        self.assertEqual(response.getheader("Access-Control-Allow-Origin"), PAGE_ORIGIN)
        self.assertEqual(response.getheader("Access-Control-Allow-Methods"), "POST")
        self.assertEqual(response.getheader("Access-Control-Allow-Headers"), "authorization,content-type")
        self.assertTrue(response.getheader("Access-Control-Max-Age"))
        self.assertEqual(self.control("GET", "/__requests")[1], [])

    def test_a_missing_or_wrong_token_is_refused_with_plain_unauthorized(self):
        cases = [
            ("no token", None, "normal"),
            ("an empty token", "", "normal"),
            ("a wrong token", "not-the-token", "normal"),
            ("every token refused", TOKEN, "rejected"),
        ]
        for label, token, scenario in cases:
            with self.subTest(label):
                self.control("PUT", "/__scenario", {"scenario": scenario})
                response = self.post_agent(token=token)
                self.assertEqual(response.status, 401)
                self.assertEqual(response.read(), b"Unauthorized")
                self.assertTrue(response.getheader("Content-Type").startswith("text/plain"))
                # Without it the page could not read the status or the text.
                self.assertEqual(response.getheader("Access-Control-Allow-Origin"), PAGE_ORIGIN)
        self.assertEqual(self.control("GET", "/__agent")[1]["turn"], 0)

    def test_without_a_scenario_every_request_gets_the_no_model_message(self):
        connection = self.connection()
        for _ in range(2):  # also: the first reply ends properly on a kept-alive connection
            response = self.post_agent(connection)
            self.assertEqual(response.status, 200)
            for name, value in [
                ("Content-Type", "text/event-stream"),
                ("Cache-Control", "no-cache"),
                ("Connection", "keep-alive"),
                ("x-vercel-ai-ui-message-stream", "v1"),
                ("x-accel-buffering", "no"),
                ("Access-Control-Allow-Origin", PAGE_ORIGIN),
            ]:
                self.assertEqual(response.getheader(name), value, name)
            data = events(response.read())
            self.assertEqual(data[-1], "[DONE]")
            chunks = [json.loads(item) for item in data[:-1]]
            self.assertEqual(
                [chunk["type"] for chunk in chunks],
                ["start", "start-step", "text-start", "text-delta", "text-end", "finish-step", "finish"],
            )
            self.assertIn("LUMENO_SERVICE_URL", texts(chunks))
            self.assertIn("no model", texts(chunks))

    def test_a_scenario_answers_its_turns_in_order_then_says_it_has_no_more(self):
        status, settings = self.control("PUT", "/__agent", {"scenario": "edit-approval"})
        self.assertEqual((status, settings), (200, {"scenario": "edit-approval", "turn": 0}))
        connection = self.connection()
        first, second, third, fourth = (self.reply_chunks(connection) for _ in range(4))
        self.assertEqual(first[0], {"type": "start", "messageId": "msg-edit-1"})
        self.assertIn(
            {"type": "tool-approval-request", "approvalId": "approval-edit-1", "toolCallId": "call-edit-1"}, first
        )
        self.assertNotIn("messageId", second[0])
        self.assertEqual(texts(third), "The title is updated.")
        self.assertEqual(texts(fourth), "This scenario has no more replies.")
        self.assertEqual(self.control("GET", "/__agent")[1], {"scenario": "edit-approval", "turn": 4})

        # Choosing it again starts from its first turn.
        self.control("PUT", "/__agent", {"scenario": "edit-approval"})
        self.assertEqual(self.reply_chunks()[0], {"type": "start", "messageId": "msg-edit-1"})

    def test_a_status_turn_is_a_plain_answer(self):
        self.control("PUT", "/__agent", {"scenario": "unauthorized"})
        response = self.post_agent()
        self.assertEqual((response.status, response.read()), (401, b"Unauthorized"))
        self.assertEqual(response.getheader("Access-Control-Allow-Origin"), PAGE_ORIGIN)

    def test_a_cut_stream_ends_without_its_last_chunk(self):
        self.control("PUT", "/__agent", {"scenario": "cut-stream"})
        response = self.post_agent()
        self.assertEqual(response.status, 200)
        with self.assertRaises(http.client.IncompleteRead) as raised:
            response.read()
        received = raised.exception.partial.decode("utf-8")
        self.assertIn("stops in the ", received)
        self.assertNotIn("[DONE]", received)
        self.assertNotIn('"finish"', received)

    def test_the_request_body_is_recorded_with_its_keys_in_order(self):
        # The order the client sends, which is not the sorted one.
        body = {
            "messages": [{"id": "m1", "role": "user", "parts": [{"type": "text", "text": "Hello"}]}],
            "model": "model-1",
            "projectRoot": "/home/user/paper",
            "bibFiles": [],
            "fileContents": {"main.tex": "\\documentclass{article}"},
        }
        self.post_agent(body=body).read()
        self.post_agent(token="wrong", body=body).read()
        record = self.control("GET", "/__requests")[1]
        self.assertEqual(len(record), 2)  # refused requests are recorded as well
        self.assertEqual(record[0]["method"], "POST")
        self.assertEqual(record[0]["path"], AGENT_PATH)
        self.assertEqual(record[0]["headers"]["authorization"], "Bearer " + TOKEN)
        self.assertEqual(list(record[0]["body"]), ["messages", "model", "projectRoot", "bibFiles", "fileContents"])
        self.assertEqual(record[0]["body"], body)

    def test_inline_turns_generate_a_long_text_word_by_word(self):
        turns = [{"chunks": [{"type": "start"}, {"long_text": {"tokens": 250, "id": "long"}}, {"type": "finish"}]}]
        self.assertEqual(self.control("PUT", "/__agent", {"turns": turns}), (200, {"scenario": "inline", "turn": 0}))
        chunks = self.reply_chunks()
        deltas = [chunk for chunk in chunks if chunk["type"] == "text-delta"]
        self.assertEqual(len(deltas), 250)
        self.assertEqual(len(texts(chunks).split()), 250)
        self.assertEqual(chunks[1], {"type": "text-start", "id": "long"})
        self.assertEqual(chunks[-2], {"type": "text-end", "id": "long"})
        self.assertTrue(all(chunk["id"] == "long" for chunk in deltas))

    def test_bad_choices_are_refused_and_change_nothing(self):
        self.control("PUT", "/__agent", {"scenario": "answer"})
        cases = [
            ("an unknown name", {"scenario": "no-such-scenario"}, "no-such-scenario"),
            ("a name that leads out of the folder", {"scenario": "../test_dev_service"}, "unknown"),
            ("neither key", {}, "scenario"),
            ("both keys", {"scenario": "answer", "turns": []}, "either"),
            ("turns not a list", {"turns": {}}, "list"),
            ("a turn without chunks", {"turns": [{"delay_ms": 5}]}, "turn 1"),
            ("a chunk without a type", {"turns": [{"chunks": [{"id": "x"}]}]}, "type"),
            ("a long text without tokens", {"turns": [{"chunks": [{"long_text": {}}]}]}, "tokens"),
            ("a negative delay", {"turns": [{"chunks": [], "delay_ms": -1}]}, "delay_ms"),
        ]
        for label, update, named in cases:
            with self.subTest(label):
                status, answer = self.control("PUT", "/__agent", update)
                self.assertEqual(status, 400)
                self.assertIn(named, answer["error"])
        self.assertEqual(self.control("GET", "/__agent")[1], {"scenario": "answer", "turn": 0})

    def test_every_scenario_file_can_be_chosen(self):
        names = sorted(name[: -len(".json")] for name in os.listdir(SCENARIOS) if name.endswith(".json"))
        self.assertIn("answer", names)
        for name in names:
            with self.subTest(name):
                self.assertEqual(self.control("PUT", "/__agent", {"scenario": name})[0], 200)


class AgentScenarioOptionTest(unittest.TestCase):
    def test_the_command_line_chooses_the_scenario(self):
        process, host = start_service("--agent-scenario", "client-tools")
        self.addCleanup(stop_service, process)
        connection = http.client.HTTPConnection(host, timeout=10)
        self.addCleanup(connection.close)
        connection.request("GET", "/__agent")
        self.assertEqual(json.loads(connection.getresponse().read()), {"scenario": "client-tools", "turn": 0})

    def test_an_unknown_scenario_stops_the_start(self):
        result = subprocess.run(
            [sys.executable, SERVICE, "--port", "0", "--agent-scenario", "no-such-scenario"],
            capture_output=True,
            text=True,
            timeout=10,
        )
        self.assertNotEqual(result.returncode, 0)
        self.assertEqual(result.stdout, "")
        self.assertIn("unknown agent scenario 'no-such-scenario'", result.stderr)


if __name__ == "__main__":
    unittest.main()
