// The account commands against a stand-in of the product's service on a
// loopback address, over HTTP and over HTTPS with a test authority.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "commands/auth/poll_auth_token.h"
#include "commands/auth/service_endpoint.h"
#include "commands/auth/service_request.h"
#include "commands/auth/sign_out.h"
#include "commands/auth/status_text.h"
#include "commands/auth/verify_session.h"
#include "config/app_config_file.h"
#include "support/service_standin.h"
#include "config/settings_sandbox.h"

namespace lumeno::auth {
namespace {

using testing::file_bytes;
using testing::LoggedRequest;
using testing::ServiceStandin;
using testing::SettingsSandbox;
using testing::TestCertificates;

// Runs the account commands against a local server that gives canned replies. The reply tests
// build a route with reply(), aim the command at the server with endpoint_of(), and flatten what
// comes back with outcome(), so that results and errors compare as plain strings. The server also
// logs what it receives, and the tests read that log to show which headers were sent and that some
// tokens were not sent at all. The log grows over a whole test, so request counts are totals. The
// sign-out tests need no server: they look at the config file and the secret store of a sandbox.
constexpr const char* kSessionPath = "/api/auth/desktop-session";
constexpr const char* kPollPath = "/api/auth/desktop-poll";

Json reply(int status, std::string body) { return Json{{"status", status}, {"body", std::move(body)}}; }

// Names no authority file of its own. That suits plain HTTP, and in the HTTPS test it is what
// makes the certificate untrusted.
ServiceEndpoint endpoint_of(const ServiceStandin& service) { return {service.base_url(), std::nullopt}; }

// What a command answered, as the page would see it: the compact result or
// the message.
std::string outcome(const std::expected<SessionUser, std::string>& user) {
  // The prefix keeps a failure from being mistaken for a result with the same text.
  if (!user) return "error: " + user.error();
  return RecordJson(*user).dump();
}

// Three outcomes must stay apart: a token prints with its quotes, a missing token prints as null,
// and a failure starts with "error: ".
std::string outcome(const std::expected<std::optional<std::string>, std::string>& token) {
  if (!token) return "error: " + token.error();
  return RecordJson(*token).dump();
}

TEST(AccountStatusText, NamesTheStandardPhraseOrSaysItIsUnknown) {
  EXPECT_EQ(status_text(401), "401 Unauthorized");
  EXPECT_EQ(status_text(404), "404 Not Found");
  EXPECT_EQ(status_text(500), "500 Internal Server Error");
  // 418 and 599 have no phrase in the table, so the number is kept and a fixed text takes the
  // place of the phrase.
  EXPECT_EQ(status_text(418), "418 <unknown status code>");
  EXPECT_EQ(status_text(599), "599 <unknown status code>");
}

// The expected texts include the parser's line and column, so they pin where parsing stops. In
// {"user":{"name":5}} the 5 is character 17, and in {"user":{}} <html> the first character after
// the object and the space is number 13. Any status from 200 to 299 in the table is parsed as a
// session; the others give the message with the status and the body.
TEST(AccountVerifySession, EveryReplyGivesItsResultOrMessage) {
  struct Case {
    std::string name;
    Json route;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"a whole user", reply(200, R"({"user":{"name":"Ada","email":"ada@example.org","image":"https://i/a.png"}})"),
       R"({"name":"Ada","email":"ada@example.org","image":"https://i/a.png"})"},
      {"an empty user", reply(200, R"({"user":{}})"), R"({"name":null,"email":null,"image":null})"},
      {"extra keys anywhere are dropped",
       reply(201, R"({"expires":5,"user":{"id":{"n":[1]},"name":"Ada","n":5}})"),
       R"({"name":"Ada","email":null,"image":null})"},
      {"white space after the object", reply(200, "{\"user\":{}}\n\t \r\n"),
       R"({"name":null,"email":null,"image":null})"},
      {"no user", reply(200, "{}"), "error: No user in session response"},
      {"a null user", reply(200, R"({"user":null})"), "error: No user in session response"},
      {"an empty body", reply(200, ""),
       "error: Failed to parse session: EOF while parsing a value at line 1 column 0"},
      {"a number as the name", reply(200, R"({"user":{"name":5}})"),
       "error: Failed to parse session: invalid type: integer `5`, expected a string at line 1 column 17"},
      {"the e-mail twice", reply(200, R"({"user":{"email":"a","email":"b"}})"),
       "error: Failed to parse session: duplicate field `email` at line 1 column 28"},
      {"text after the object", reply(200, R"({"user":{}} <html>)"),
       "error: Failed to parse session: trailing characters at line 1 column 13"},
      {"a user that is a string", reply(200, R"({"user":"ada"})"),
       "error: Failed to parse session: invalid type: string \"ada\", expected struct SessionUser at line 1 column 13"},
      {"a list", reply(200, "[]"),
       "error: Failed to parse session: invalid length 0, expected struct SessionResponse with 1 element at line 1 column 1"},
      {"401", reply(401, R"({"error":"expired"})"),
       R"(error: Session invalid (status 401 Unauthorized): {"error":"expired"})"},
      {"a status without a phrase", reply(599, "odd"),
       "error: Session invalid (status 599 <unknown status code>): odd"},
      {"a 3xx that is not a redirect", reply(304, ""), "error: Session invalid (status 304 Not Modified): "},
      {"bytes that are not UTF-8", Json{{"status", 500}, {"body_hex", "61ff62c3"}},
       "error: Session invalid (status 500 Internal Server Error): a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
      {"a long body is not shortened", reply(403, std::string(100000, 'x')),
       "error: Session invalid (status 403 Forbidden): " + std::string(100000, 'x')},
  };
  // One server serves all cases and starts without routes; each case installs its own reply before
  // the call.
  ServiceStandin service(ServiceStandin::Routes{});
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    service.set_routes({{kSessionPath, entry.route}});
    EXPECT_EQ(outcome(verify_session("tok-123", endpoint_of(service))), entry.expected);
  }
}

TEST(AccountVerifySession, ABodyThatBreaksOffIsAReadFailureNotAnInvalidSession) {
  // The reply promises 1000 bytes and delivers 7. The status is 401 on purpose: the body has to be
  // read before the "Session invalid" message can be made, so the read failure is what gets
  // reported.
  ServiceStandin service(
      {{kSessionPath, {{"status", 401}, {"body", "partial"}, {"declared_length", 1000}}}});
  const auto answer = outcome(verify_session("tok", endpoint_of(service)));
  EXPECT_TRUE(answer.starts_with("error: Failed to read response: ")) << answer;
}

TEST(AccountVerifySession, NoServiceIsANetworkError) {
  int free_port = 0;
  {
    ServiceStandin briefly(ServiceStandin::Routes{});
    free_port = briefly.port();
  }
  const ServiceEndpoint nowhere{"http://127.0.0.1:" + std::to_string(free_port), std::nullopt};
  const auto answer = outcome(verify_session("secret-tok-987", nowhere));
  EXPECT_TRUE(answer.starts_with("error: Network error: ")) << answer;
  // Error messages reach the page, so the token must not appear in them.
  EXPECT_EQ(answer.find("secret-tok-987"), std::string::npos) << answer;
}

TEST(AccountVerifySession, SendsTheTokenAsABearerExactlyAsGiven) {
  ServiceStandin service({{kSessionPath, reply(200, R"({"user":{}})")}});
  // The empty token still produces a header, and surrounding spaces are kept rather than trimmed.
  // A tab is the one control character let through; the test after next but one line of cases
  // covers those that are refused.
  for (const std::string token : {"tok-123", "", " spaced token ", "a\tb", "caf\xC3\xA9"}) {
    SCOPED_TRACE(token);
    EXPECT_TRUE(verify_session(token, endpoint_of(service)));
  }
  const auto requests = service.requests();
  // Fatal, because the checks below index the log by the position of the token in the list above.
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[0].request_line, "GET /api/auth/desktop-session HTTP/1.1");
  EXPECT_EQ(requests[0].header_lines("Authorization"),
            std::vector<std::string>{"Authorization: Bearer tok-123"});
  EXPECT_EQ(requests[1].header_lines("Authorization"),
            std::vector<std::string>{"Authorization: Bearer "});
  EXPECT_EQ(requests[2].header_lines("Authorization"),
            std::vector<std::string>{"Authorization: Bearer  spaced token "});
  EXPECT_EQ(requests[3].header_lines("Authorization"),
            std::vector<std::string>{"Authorization: Bearer a\tb"});
  // The stand-in logs bytes as Latin-1.
  EXPECT_EQ(requests[4].header_lines("Authorization"),
            std::vector<std::string>{"Authorization: Bearer caf\xC3\x83\xC2\xA9"});
  EXPECT_EQ(requests[0].header_lines("Accept"), std::vector<std::string>{"Accept: */*"});
  // The client adds no User-Agent, and a GET without a body has no Content-Type.
  EXPECT_TRUE(requests[0].header_lines("User-Agent").empty());
  EXPECT_TRUE(requests[0].header_lines("Content-Type").empty());
}

TEST(AccountVerifySession, ATokenWithAControlCharacterNeverLeaves) {
  ServiceStandin service({{kSessionPath, reply(200, R"({"user":{}})")}});
  // The line break cases would otherwise end the header and start another one. The token with the
  // zero byte is given its length of 3, because a plain literal would stop at the zero and become
  // the valid token "t".
  for (const std::string& token : std::vector<std::string>{"tok\r\nX-Evil: 1", "tok\n", std::string("t\0k", 3), "\x1b[0m", "tok\x7f"}) {
    SCOPED_TRACE(token);
    EXPECT_EQ(outcome(verify_session(token, endpoint_of(service))),
              "error: Network error: the sign-in token holds a control character and cannot be sent");
  }
  // The message alone does not show that nothing was sent; the empty log does.
  EXPECT_TRUE(service.requests().empty());
}

// Redirects are followed; the token goes along only to the same host and
// port, never to another.
TEST(AccountVerifySession, RedirectsKeepTheTokenOnTheServiceOnly) {
  ServiceStandin elsewhere({{"/landing", reply(200, R"({"user":{"name":"Elsewhere"}})")}}, "127.0.0.2");
  ServiceStandin service({
      {kSessionPath, Json{{"status", 307}, {"headers", {{"Location", "/api/auth/moved"}}}}},
      {"/api/auth/moved", Json{{"status", 302}, {"headers", {{"Location", elsewhere.base_url() + "/landing"}}}}},
  });
  // The user comes from the final server, which shows that both redirects were followed and that
  // dropping the token does not stop the chain.
  EXPECT_EQ(outcome(verify_session("tok-123", endpoint_of(service))),
            R"({"name":"Elsewhere","email":null,"image":null})");
  const auto own = service.requests();
  // Two requests, the original and the redirect within the service, and both must carry the token.
  ASSERT_EQ(own.size(), 2u);
  for (const auto& request : own) {
    EXPECT_EQ(request.header_lines("Authorization"),
              std::vector<std::string>{"Authorization: Bearer tok-123"});
  }
  const auto other = elsewhere.requests();
  ASSERT_EQ(other.size(), 1u);
  EXPECT_TRUE(other[0].header_lines("Authorization").empty());
}

TEST(AccountVerifySession, EndlessRedirectsAreANetworkError) {
  // The route redirects to its own path, so only the client's limit ends the loop.
  ServiceStandin service({{kSessionPath, Json{{"status", 302}, {"headers", {{"Location", kSessionPath}}}}}});
  const auto answer = outcome(verify_session("tok", endpoint_of(service)));
  EXPECT_TRUE(answer.starts_with("error: Network error: ")) << answer;
  EXPECT_EQ(service.requests().size(), 11u) << "the first request and ten redirects";
}

TEST(AccountVerifySession, HttpsIsVerifiedAgainstTheTrustedAuthority) {
  TestCertificates certificates;
  ServiceStandin service({{kSessionPath, reply(200, R"({"user":{"name":"Ada"}})")}}, "127.0.0.1",
                         ServiceStandin::Tls{certificates.server_certificate(), certificates.server_key()});
  // The same server is used twice, and only the authority file differs between the two endpoints,
  // so the different outcomes come from the certificate check alone.
  const ServiceEndpoint trusted{service.base_url(), certificates.ca_file()};
  EXPECT_EQ(outcome(verify_session("tok", trusted)), R"({"name":"Ada","email":null,"image":null})");
  const auto requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].header_lines("Authorization"),
            std::vector<std::string>{"Authorization: Bearer tok"});

  // Without the test's authority the certificate is refused and the token
  // is never sent.
  const auto untrusted = outcome(verify_session("tok", endpoint_of(service)));
  EXPECT_TRUE(untrusted.starts_with("error: Network error: ")) << untrusted;
  // Still the one request from the trusted call: the handshake fails before any HTTP is sent.
  EXPECT_EQ(service.requests().size(), 1u);
}

// Unlike verify_session, polling does not look at the status: a 500 with a token gives the token,
// and a 404 with {} means that there is none yet. Only the body decides, and anything that does
// not parse gives one fixed message without a position.
TEST(AccountPollAuthToken, EveryReplyGivesTheTokenNullOrItsMessage) {
  struct Case {
    std::string name;
    Json route;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"a token", reply(200, R"({"token":"abc.def"})"), R"("abc.def")"},
      {"a token whatever the status", reply(500, R"({"token":"t"})"), R"("t")"},
      {"404 with an empty object", reply(404, "{}"), "null"},
      {"a null token", reply(200, R"({"token":null})"), "null"},
      {"extra keys", reply(202, R"({"status":"pending","token":null,"x":[1]})"), "null"},
      {"an HTML page", reply(200, "<!doctype html><p>Not here</p>"),
       "error: Failed to parse poll response: error decoding response body"},
      {"a number as the token", reply(200, R"({"token":5})"),
       "error: Failed to parse poll response: error decoding response body"},
      {"the token twice", reply(200, R"({"token":"a","token":"b"})"),
       "error: Failed to parse poll response: error decoding response body"},
      {"an empty body", reply(404, ""), "error: Failed to parse poll response: error decoding response body"},
      {"bytes that are not UTF-8", Json{{"status", 200}, {"body_hex", "7b22746f6b656e223a22ff227d"}},
       "error: Failed to parse poll response: error decoding response body"},
  };
  ServiceStandin service(ServiceStandin::Routes{});
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    service.set_routes({{kPollPath, entry.route}});
    EXPECT_EQ(outcome(poll_auth_token("code-1", endpoint_of(service))), entry.expected);
  }
}

TEST(AccountPollAuthToken, ABodyThatBreaksOffIsAParseFailureWithTheClientText) {
  // The body ends after 5 of the 500 promised bytes, in the middle of a key.
  ServiceStandin service({{kPollPath, {{"status", 200}, {"body", "{\"tok"}, {"declared_length", 500}}}});
  const auto answer = outcome(poll_auth_token("c", endpoint_of(service)));
  EXPECT_TRUE(answer.starts_with("error: Failed to parse poll response: ")) << answer;
  // The prefix is shared with malformed replies, so the rest of the message is what tells a broken
  // transfer from a complete body that is not valid.
  EXPECT_EQ(answer.find("error decoding response body"), std::string::npos) << answer;
}

TEST(AccountPollAuthToken, NoServiceIsANetworkError) {
  // As in the session test, the port is taken from a server that is gone by the time of the call.
  int free_port = 0;
  {
    ServiceStandin briefly(ServiceStandin::Routes{});
    free_port = briefly.port();
  }
  const auto answer = outcome(poll_auth_token("c", {"http://127.0.0.1:" + std::to_string(free_port), std::nullopt}));
  EXPECT_TRUE(answer.starts_with("error: Network error: ")) << answer;
}

// The code is put into the address unchanged and then read as a URL parser
// would: what a query may not hold is percent-encoded, "#" starts a fragment
// that is never sent, tabs and line breaks are dropped.
TEST(AccountPollAuthToken, TheCodeGoesIntoTheQueryAsAUrlParserTakesIt) {
  struct Case {
    std::string code;
    std::string request_line;
  };
  // Characters with a meaning in a query, such as & and ?, stay as they are, and so does the
  // existing escape %41. Position matters for white space: the space inside "a b" becomes %20, but
  // the spaces and the control character at the end of "trailing  \x01" are also the end of the
  // whole address and are cut off.
  const std::vector<Case> cases = {
      {"3f0c2b1e-8f7a-4d7e-9d1b-2a1e5c9b7f00",
       "GET /api/auth/desktop-poll?code=3f0c2b1e-8f7a-4d7e-9d1b-2a1e5c9b7f00 HTTP/1.1"},
      {"", "GET /api/auth/desktop-poll?code= HTTP/1.1"},
      {"a b\"<>'", "GET /api/auth/desktop-poll?code=a%20b%22%3C%3E%27 HTTP/1.1"},
      {"x&y=z?w/%41", "GET /api/auth/desktop-poll?code=x&y=z?w/%41 HTTP/1.1"},
      {"before#after", "GET /api/auth/desktop-poll?code=before HTTP/1.1"},
      {"caf\xC3\xA9", "GET /api/auth/desktop-poll?code=caf%C3%A9 HTTP/1.1"},
      {"x\ty\nz\r", "GET /api/auth/desktop-poll?code=xyz HTTP/1.1"},
      {"trailing  \x01", "GET /api/auth/desktop-poll?code=trailing HTTP/1.1"},
  };
  ServiceStandin service({{kPollPath, reply(200, "{}")}});
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.code);
    // An empty object is a valid answer without a token, so a "null" here means that the request
    // was made and answered; what was sent is checked afterwards.
    EXPECT_EQ(outcome(poll_auth_token(entry.code, endpoint_of(service))), "null");
  }
  const auto requests = service.requests();
  // Request i belongs to case i, which holds only if each call sent exactly one request.
  ASSERT_EQ(requests.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(requests[i].request_line, cases[i].request_line);
    // Polling happens before there is a token, so no credentials may be sent.
    EXPECT_TRUE(requests[i].header_lines("Authorization").empty());
  }
}

TEST(AccountPollAuthToken, WorksOverHttps) {
  TestCertificates certificates;
  ServiceStandin service({{kPollPath, reply(200, R"({"token":"secure"})")}}, "127.0.0.1",
                         ServiceStandin::Tls{certificates.server_certificate(), certificates.server_key()});
  // The authority file has to reach the connection here too, since this command makes its own
  // request.
  EXPECT_EQ(outcome(poll_auth_token("c", {service.base_url(), certificates.ca_file()})), R"("secure")");
}

TEST(AccountServiceAddress, ComesFromTheEnvironmentOverTheBuiltInDefault) {
  platform::Environment environment;
  EXPECT_EQ(service_endpoint(environment).base_url, kDefaultServiceUrl);
  // A variable that is set but empty counts as not set. Taken literally it would leave an address
  // without a host.
  environment.set(kServiceUrlVariable, "");
  EXPECT_EQ(service_endpoint(environment).base_url, kDefaultServiceUrl);
  // The final slash is removed because the request paths begin with one; keeping it would give
  // "//api/auth/...".
  environment.set(kServiceUrlVariable, "https://service.example:8443/");
  EXPECT_EQ(service_endpoint(environment).base_url, "https://service.example:8443");
  EXPECT_FALSE(service_endpoint(environment).ca_file);
}

// Through the command table, with the address taken from the environment.
TEST(AccountCommands, VerifyAndPollAnswerThePage) {
  ServiceStandin service({
      {kSessionPath, reply(200, R"({"user":{"name":"Ada","email":"a@x"}})")},
      {kPollPath, reply(200, R"({"token":"from-poll"})")},
  });
  platform::Environment environment;
  // The port is chosen when the server starts, so the address can only be set afterwards, and it
  // must be in place before the sandbox is made from this environment.
  environment.set(kServiceUrlVariable, service.base_url());
  SettingsSandbox sandbox(environment);

  // Resolved means that the command succeeded and the text is its JSON result; otherwise the text
  // is the error message.
  auto answer = sandbox.call("verify_session", Json{{"token", "tok"}});
  ASSERT_TRUE(answer.resolved) << answer.text;
  EXPECT_EQ(answer.text, R"({"name":"Ada","email":"a@x","image":null})");
  answer = sandbox.call("poll_auth_token", Json{{"code", "c"}});
  ASSERT_TRUE(answer.resolved) << answer.text;
  EXPECT_EQ(answer.text, R"("from-poll")");
  // The argument is checked before the command runs, so this call sends nothing. The count of 2
  // below stands for the two calls that succeeded.
  answer = sandbox.call("verify_session", Json::object());
  EXPECT_FALSE(answer.resolved);
  EXPECT_EQ(answer.text, "Invalid argument `token` for command verify_session: the key is missing");
  EXPECT_EQ(service.requests().size(), 2u);
}

// Signing out without ever having saved settings is not an error. The comparison is byte for byte,
// so it also fixes the order of the keys, the indentation and the missing newline at the end.
TEST(AccountSignOut, WithoutAFileWritesTheDefaults) {
  SettingsSandbox sandbox;
  const auto answer = sandbox.call("sign_out");
  ASSERT_TRUE(answer.resolved) << answer.text;
  EXPECT_EQ(answer.text, "null");
  EXPECT_EQ(file_bytes(sandbox.config_file()),
            "{\n  \"texlive_path\": null,\n  \"theme\": \"dark\",\n  \"recent_projects\": [],\n"
            "  \"auth_token\": null,\n  \"user_name\": null,\n  \"user_email\": null,\n"
            "  \"user_image\": null,\n  \"preferred_model\": null\n}");
}

TEST(AccountSignOut, ForgetsTheUserAndKeepsEverythingElse) {
  SettingsSandbox sandbox;
  // Every field gets a value different from its default, so a field that sign-out cleared by
  // mistake would show up in the comparison.
  config::AppConfig signed_in;
  signed_in.texlive_path = "/usr/local/texlive/2024/bin/x86_64-linux";
  signed_in.theme = "light";
  signed_in.recent_projects = {"/p/one", "/p/two"};
  signed_in.auth_token = "tok-to-forget";
  signed_in.user_name = "Ada";
  signed_in.user_email = "ada@example.org";
  signed_in.user_image = "https://i/a.png";
  signed_in.preferred_model = "model-x";
  // Takes the secret store as well as the app handle, because the token is kept there; the check
  // at the end looks into that store directly.
  ASSERT_TRUE(config::write_app_config(signed_in, sandbox.app.handle, sandbox.secrets()));

  ASSERT_TRUE(sign_out(sandbox.app.handle));
  auto loaded = config::read_app_config(sandbox.app.handle, sandbox.secrets());
  ASSERT_TRUE(loaded) << loaded.error();
  // Starts from what was written and clears just the four fields about the user, so whatever else
  // changed makes the comparison fail.
  auto expected = signed_in;
  expected.auth_token.reset();
  expected.user_name.reset();
  expected.user_email.reset();
  expected.user_image.reset();
  EXPECT_EQ(*loaded, expected);
  // Reading the config back without a token is not enough: the stored secret itself must be gone,
  // or it would outlive the sign-out.
  EXPECT_EQ(testing::stored_secret(sandbox.secrets()), std::optional<std::string>());
}

TEST(AccountSignOut, AFileThatCannotBeParsedFailsAndIsLeftAsItWas) {
  SettingsSandbox sandbox;
  // Stored before the failing call, to show that a sign-out that cannot read the config does not
  // remove the token either.
  ASSERT_TRUE(sandbox.secrets().store("still-here"));
  // This is valid JSON that lacks a required field. The text is 13 characters long, and the
  // missing field is noticed at the closing brace, hence column 13 in the message.
  sandbox.write_config(R"({"theme":"x"})");
  const auto answer = sandbox.call("sign_out");
  EXPECT_FALSE(answer.resolved);
  EXPECT_EQ(answer.text, "Failed to parse config: missing field `recent_projects` at line 1 column 13");
  // The file must not be replaced with defaults, since that would destroy settings the user might
  // still repair by hand.
  EXPECT_EQ(file_bytes(sandbox.config_file()), R"({"theme":"x"})");
  EXPECT_EQ(testing::stored_secret(sandbox.secrets()), std::optional<std::string>("still-here"));
}

}  // namespace
}  // namespace lumeno::auth
