#!/usr/bin/env python3
"""Stands in for the web browser in the end-to-end tests.

The test HOME names it the default handler of http and https addresses, so an
address the app opens "in the browser" is fetched here, as a person's browser
would load the page. Each address gets one JSON line in LOG once its answer
has been read: {"url": ..., "status": n} or {"url": ..., "error": text}.

Usage: browser_standin.py LOG URL...
"""

import json
import sys
import urllib.error
import urllib.request

log_path = sys.argv[1]
# No proxy from the environment: the addresses are the tests' own loopback ones.
opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
for url in sys.argv[2:]:
    entry = {"url": url}
    try:
        with opener.open(url, timeout=30) as response:
            response.read()
            entry["status"] = response.status
    except urllib.error.HTTPError as error:
        entry["status"] = error.code
    except Exception as error:  # any failure is the test's news, not ours
        entry["error"] = str(error)
    with open(log_path, "a", encoding="utf-8") as log:
        log.write(json.dumps(entry) + "\n")
