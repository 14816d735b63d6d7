/*
 * Runs the HTTP client against small local servers that answer from a table of routes and record
 * the requests they receive. Many tests check both sides: what the caller gets back, and what
 * reached the server, if anything did. http_get reports a failure as text alone; http_exchange
 * reports a message together with answered_status, which is set once a status has arrived and
 * stays empty when the exchange failed before that or in its redirects. The servers live only as
 * long as their test's scope, so each fetch must happen inside it.
 */
#include "platform/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/service_standin.h"

namespace lumeno::platform {
namespace {

using testing::ServiceStandin;
using testing::TestCertificates;

Json text_route(int status, std::string body) {
  return Json{{"status", status}, {"body", std::move(body)}};
}

// The location may be a full address or only a path such as "/landing", which is resolved against
// the address that sent the redirect.
Json redirect_route(const std::string& location) {
  return Json{{"status", 302}, {"headers", {{"Location", location}}}, {"body", "moved"}};
}

// Fills in the address alone; the limits, headers and callbacks keep their defaults until a test
// changes the one it is about.
HttpRequest get(std::string url) {
  HttpRequest request;
  request.url = std::move(url);
  return request;
}

TEST(HttpClientUrls, OnlyHttpsOrLoopbackHttpMayBeFetched) {
  struct Case {
    std::string url;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"https://example.com/x", true},
      {"https://10.0.0.1:8443/", true},
      {"http://127.0.0.1:8080/api", true},
      {"http://127.1.2.3/", true},
      {"http://localhost:1/", true},
      {"http://[::1]:80/", true},
      {"http://example.com/", false},
      {"http://10.0.0.1/", false},
      {"http://127.0.0.1.example.com/", false},
      {"ftp://127.0.0.1/", false},
      {"file:///etc/passwd", false},
      {"not a url", false},
      {"", false},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.url);
    EXPECT_EQ(is_allowed_url(entry.url), entry.allowed);
  }
}

TEST(HttpClient, AnswersAnyStatusWithTheWholeBody) {
  ServiceStandin service({{"/ok", text_route(200, "hello")}, {"/gone", text_route(410, "bye")}});
  auto ok = http_get(get(service.base_url() + "/ok"));
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->body, "hello");
  EXPECT_EQ(ok->final_url, service.base_url() + "/ok");

  // A 410 is still a complete answer, so the result holds a value and the caller has to look at
  // the status itself.
  auto gone = http_get(get(service.base_url() + "/gone"));
  ASSERT_TRUE(gone) << gone.error();
  EXPECT_EQ(gone->status, 410);
  EXPECT_EQ(gone->body, "bye");
}

TEST(HttpClient, SendsHeadersAsGivenWithAcceptAndNoUserAgent) {
  ServiceStandin service({{"/h", text_route(200, "")}});
  auto request = get(service.base_url() + "/h");
  // These values are easily lost on the way: a trailing space, an empty value and a tab. The tab
  // is the control character that may pass, unlike those in the next test.
  request.headers = {{"Authorization", "Bearer "}, {"X-Empty", ""}, {"X-Tab", "a\tb"}};
  ASSERT_TRUE(http_get(request));
  const auto requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].header_lines("Authorization"),
            std::vector<std::string>{"Authorization: Bearer "});
  EXPECT_EQ(requests[0].header_lines("X-Empty"), std::vector<std::string>{"X-Empty:"});
  EXPECT_EQ(requests[0].header_lines("X-Tab"), std::vector<std::string>{"X-Tab: a\tb"});
  EXPECT_EQ(requests[0].header_lines("Accept"), std::vector<std::string>{"Accept: */*"});
  EXPECT_TRUE(requests[0].header_lines("User-Agent").empty());
}

TEST(HttpClient, RefusesControlCharactersInHeadersBeforeSending) {
  ServiceStandin service({{"/h", text_route(200, "")}});
  // The length of 10 keeps the zero byte and the b after it. Without it the string would end at
  // "Bearer a", a valid value, and the case would prove nothing.
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"Authorization", "Bearer a\r\nX-Injected: 1"},
      {"Authorization", "Bearer a\nb"},
      {"Authorization", std::string("Bearer a\0b", 10)},
      {"Authorization", "Bearer \x7f"},
      {"Bad Name", "v"},
      {"Bad:Name", "v"},
      {"", "v"},
  };
  for (const auto& header : bad) {
    SCOPED_TRACE(header.first);
    auto request = get(service.base_url() + "/h");
    request.headers = {header};
    auto answer = http_exchange(request);
    ASSERT_FALSE(answer);
    EXPECT_FALSE(answer.error().answered_status);
    EXPECT_TRUE(answer.error().message.starts_with("Refused header"));
    // The value is never repeated: it may be a secret.
    EXPECT_EQ(answer.error().message.find("Bearer"), std::string::npos);
  }
  // Checked after the loop, so it covers all the bad headers at once: none of them led to a
  // request.
  EXPECT_TRUE(service.requests().empty());
}

TEST(HttpClient, RefusesAddressesOutsideTheRulesBeforeConnecting) {
  for (const std::string url : {"http://192.0.2.1/", "ftp://127.0.0.1/", "nonsense"}) {
    SCOPED_TRACE(url);
    auto answer = http_get(get(url));
    ASSERT_FALSE(answer);
    EXPECT_TRUE(answer.error().starts_with("Cannot fetch this address: ")) << answer.error();
  }
}

// The token in an Authorization header may reach only the host it was meant
// for: a redirect to another host, or another port, arrives without it.
TEST(HttpClient, AuthorizationFollowsRedirectsOnlyOnTheSameHostAndPort) {
  // The other two servers come first because the routes of the third contain their addresses.
  // other_port uses the same default host as service, so the two differ by port alone.
  ServiceStandin other_host({{"/landing", text_route(200, "elsewhere")}}, "127.0.0.2");
  ServiceStandin other_port({{"/landing", text_route(200, "other port")}});
  ServiceStandin service({
      {"/same", redirect_route("/landing")},
      {"/landing", text_route(200, "here")},
      {"/to-other-host", redirect_route(other_host.base_url() + "/landing")},
      {"/to-other-port", redirect_route(other_port.base_url() + "/landing")},
  });
  const auto fetch = [&](const std::string& path) {
    auto request = get(service.base_url() + path);
    request.headers = {{"Authorization", "Bearer secret"}};
    return http_get(request);
  };

  auto same = fetch("/same");
  ASSERT_TRUE(same) << same.error();
  EXPECT_EQ(same->body, "here");
  EXPECT_EQ(same->final_url, service.base_url() + "/landing");
  auto to_host = fetch("/to-other-host");
  ASSERT_TRUE(to_host) << to_host.error();
  EXPECT_EQ(to_host->body, "elsewhere");
  auto to_port = fetch("/to-other-port");
  ASSERT_TRUE(to_port) << to_port.error();
  EXPECT_EQ(to_port->body, "other port");

  const auto own = service.requests();
  // The four are /same, the /landing it leads to, /to-other-host and /to-other-port. The redirect
  // within the server must therefore still carry the token.
  ASSERT_EQ(own.size(), 4u);
  for (const auto& request : own) {
    EXPECT_EQ(request.header_lines("Authorization"),
              std::vector<std::string>{"Authorization: Bearer secret"});
  }
  for (const auto* elsewhere : {&other_host, &other_port}) {
    const auto requests = elsewhere->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].header_lines("Authorization").empty());
  }
}

TEST(HttpClient, RedirectToPlainHttpOutsideThisMachineIsRefused) {
  ServiceStandin service({{"/away", redirect_route("http://192.0.2.1/steal")}});
  const auto started = std::chrono::steady_clock::now();
  auto answer = http_exchange(get(service.base_url() + "/away"));
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().message.starts_with("Refused redirect: ")) << answer.error().message;
  EXPECT_FALSE(answer.error().answered_status);
  // Refused before a connection attempt, which would wait for its time-out.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST(HttpClient, TooManyRedirectsIsNoAnswer) {
  ServiceStandin service({{"/loop", redirect_route("/loop")}});
  auto request = get(service.base_url() + "/loop");
  request.max_redirects = 3;
  auto answer = http_exchange(request);
  ASSERT_FALSE(answer);
  EXPECT_FALSE(answer.error().answered_status);
  // The first request plus three followed redirects make four. The fourth reply is a redirect
  // again, and it ends the exchange with an error, not with a 302.
  EXPECT_EQ(service.requests().size(), 4u);
}

TEST(HttpClient, WithoutRedirectsARedirectIsTheAnswer) {
  ServiceStandin service({{"/moved", redirect_route("/elsewhere")}});
  auto request = get(service.base_url() + "/moved");
  // Zero means that redirects are not followed at all, so the 302 is handed over as the answer and
  // is not counted as one too many.
  request.max_redirects = 0;
  auto answer = http_get(request);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer->status, 302);
  EXPECT_EQ(answer->body, "moved");
}

TEST(HttpClient, NoServerIsNoAnswer) {
  int free_port = 0;
  {
    ServiceStandin briefly(ServiceStandin::Routes{});
    // The port number outlives the server, which closes at the end of this block, so the request
    // below finds nobody listening.
    free_port = briefly.port();
  }
  auto answer = http_exchange(get("http://127.0.0.1:" + std::to_string(free_port) + "/"));
  ASSERT_FALSE(answer);
  EXPECT_FALSE(answer.error().answered_status);
  EXPECT_FALSE(answer.error().message.empty());
}

TEST(HttpClient, BodyThatBreaksOffIsABrokenAnswer) {
  // The server announces 100 bytes but sends 3. The status arrived before the break, so the error
  // still carries 401 and a caller can tell this from no answer.
  ServiceStandin service(
      {{"/short", {{"status", 401}, {"body", "abc"}, {"declared_length", 100}}}});
  auto answer = http_exchange(get(service.base_url() + "/short"));
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().answered_status, 401);
  EXPECT_FALSE(answer.error().message.empty());
}

TEST(HttpClient, BodyLimitStopsTheTransferAndProgressIsReported) {
  ServiceStandin service({{"/big", text_route(200, std::string(5000, 'x'))}});
  auto limited = get(service.base_url() + "/big");
  limited.max_body_bytes = 1000;
  auto refused = http_get(limited);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Response body larger than 1000 bytes");

  auto watched = get(service.base_url() + "/big");
  // The limit is inclusive: a body of exactly 5000 bytes passes, and the last progress report has
  // to reach 5000 of 5000.
  watched.max_body_bytes = 5000;
  std::vector<std::pair<std::size_t, std::optional<std::size_t>>> reports;
  watched.on_progress = [&](std::size_t received, std::optional<std::size_t> total) {
    reports.emplace_back(received, total);
  };
  auto answer = http_get(watched);
  ASSERT_TRUE(answer) << answer.error();
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().first, 5000u);
  EXPECT_EQ(reports.back().second, std::optional<std::size_t>(5000));
}

TEST(HttpClient, StalledTransferIsAborted) {
  ServiceStandin service({{"/stall", {{"status", 200}, {"body", "abcdef"}, {"stall", true}}}});
  auto request = get(service.base_url() + "/stall");
  // Shortens the wait for a silent server to one second. The status came before the stall, so it
  // is kept in the error.
  request.low_speed_time = std::chrono::seconds(1);
  auto answer = http_exchange(request);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().answered_status, 200);
}

// A server that sends two bytes a second never falls under the stall limit;
// the overall limit and a stop still end the exchange in time.
TEST(HttpClient, TrickledAnswerEndsAtTheOverallLimitOrWhenStopped) {
  // At two bytes a second, 400 bytes would take 200 seconds, so an exchange that ends within the
  // bounds below was cut off by its limit or its stop.
  ServiceStandin service(
      {{"/slow", {{"status", 200}, {"body", std::string(400, 'x')}, {"trickle", true}}}});
  using Clock = std::chrono::steady_clock;
  {
    auto request = get(service.base_url() + "/slow");
    request.total_limit = std::chrono::seconds(2);
    const auto started = Clock::now();
    auto answer = http_get(request);
    ASSERT_FALSE(answer);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(4));
  }
  {
    auto request = get(service.base_url() + "/slow");
    const auto started = Clock::now();
    // Turns true 300 milliseconds after the start. The bound of 1800 leaves 1.5 seconds for the
    // client to ask again and give up.
    request.should_stop = [&] { return Clock::now() - started > std::chrono::milliseconds(300); };
    auto answer = http_get(request);
    EXPECT_EQ(answer, std::unexpected(std::string("The transfer was stopped")));
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(1800));
  }
  auto stopped_before = get(service.base_url() + "/slow");
  // A stop that is already true at the start gives the same error as one that comes midway.
  stopped_before.should_stop = [] { return true; };
  EXPECT_EQ(http_get(stopped_before), std::unexpected(std::string("The transfer was stopped")));
}

TEST(HttpClient, HttpsIsVerifiedAgainstTheTrustedAuthorities) {
  TestCertificates certificates;
  // The certificates are declared before the server that uses them, so they are destroyed after
  // it.
  ServiceStandin service({{"/secure", text_route(200, "sealed")}}, "127.0.0.1",
                         ServiceStandin::Tls{certificates.server_certificate(),
                                             certificates.server_key()});
  auto trusted = get(service.base_url() + "/secure");
  // Names the authority for this request only; the second fetch leaves it out and has to fail
  // against the same server.
  trusted.ca_file = certificates.ca_file();
  auto answer = http_get(trusted);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer->body, "sealed");

  // The system's store does not know the test's authority.
  auto untrusted = http_exchange(get(service.base_url() + "/secure"));
  ASSERT_FALSE(untrusted);
  EXPECT_FALSE(untrusted.error().answered_status);
  // The one request is the trusted fetch. The other ended while the connection was being secured,
  // before any request was sent.
  EXPECT_EQ(service.requests().size(), 1u);
}

}  // namespace
}  // namespace lumeno::platform
