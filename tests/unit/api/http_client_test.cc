/*
 * Tests HttpClient against an in-process FakePortal. Each test scripts answers with Enqueue, sends
 * through the client, then checks the returned HttpResponse and the portal's request log or
 * counts. The cases cover headers sent exactly as given, bodies per method, redirects left to the
 * caller, connection reuse, concurrent sends, body sinks, and the failures the client raises:
 * refused input, no answer, timeouts and cancellation. The last two tests check the curl loader's
 * missing-library message, both directly and through CommandSupport::ExecuteAsync. The fixture
 * builds a fresh portal and client per test; members are destroyed in reverse order, so the client
 * goes before the portal.
 */
#include "api/runtime/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>
#include <thread>

#include "api/errors.h"
#include "api/runtime/curl_loader.h"
#include "api/session/zorv_api_errors.h"
#include "cli/command.h"
#include "cli/command_support.h"
#include "fake_portal/fake_portal.h"
#include "unit/test_context.h"
#include "util/json.h"

namespace zorv {
namespace {

// Answers with the client's port, so a test can see whether a connection was reused.
void InstallPeerRoute(fake::FakePortal& portal) {
  // RemotePort is the client's source port, so two requests showing the same port came over the
  // same TCP connection.
  portal.Route("GET", "/test/peer", [](fake::FakePortal&, const httplib::Request& req, httplib::Response& res) {
    fake::SendText(res, std::to_string(fake::RemotePort(req)));
  });
}
// A namespace-scope object, so its constructor runs during static initialization, before any test
// body.
fake::RouteRegistrar peer_route(&InstallPeerRoute);

class HttpClientTest : public ::testing::Test {
 protected:
  // Sends no body and a default-constructed second argument, the slot other tests fill with a
  // cancellation token.
  HttpResponse Get(const std::string& path, HttpHeaders headers = {}) {
    return client.Send({"GET", portal.BaseUrl() + path, std::move(headers), std::nullopt}, {});
  }

  fake::FakePortal portal;
  HttpClient client;
};

// The response header lookup ignores case: the portal sent "X-Trace" and the test reads "x-trace".
TEST_F(HttpClientTest, SendsOnlyTheGivenHeadersAndReadsTheWholeAnswer) {
  portal.Enqueue("GET", "/x", {.status = 200, .body = "{\"a\":1}", .headers = {{"X-Trace", "t1"}}});
  HttpResponse r = Get("/x", {{"Accept", "application/json"}, {"X-Other", "1"}});
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.reason, "OK");
  EXPECT_EQ(r.body, "{\"a\":1}");
  EXPECT_EQ(r.Header("x-trace"), "t1");

  // A 204 with no body must still come back as a complete response.
  portal.Enqueue("GET", "/bare", {.status = 204});
  EXPECT_EQ(Get("/bare").status, 204);

  auto log = portal.Requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Header("Accept"), "application/json");
  EXPECT_EQ(log[0].Header("X-Other"), "1");
  // Curl's defaults stay out: no Accept: */*, no compression, no Expect.
  EXPECT_FALSE(log[1].Header("Accept").has_value());
  EXPECT_FALSE(log[1].Header("Accept-Encoding").has_value());
  EXPECT_FALSE(log[1].Header("Expect").has_value());
}

TEST_F(HttpClientTest, BodiesGoOutWithTheirMethodAndNoExpect) {
  // At 2 MiB the body is large enough for curl to ask for 100-continue, so the missing Expect
  // header shows the client turned that off.
  std::string large(2 * 1024 * 1024, 'x');  // curl would ask "Expect: 100-continue" for this
  portal.Enqueue("PUT", "/up", {.status = 200, .body = "ok"});
  portal.Enqueue("POST", "/empty", {.status = 200, .body = "ok"});
  portal.Enqueue("DELETE", "/gone", {.status = 200, .body = "ok"});
  client.Send({"PUT", portal.BaseUrl() + "/up", {{"Content-Type", "application/json"}}, large}, {});
  // A POST without a body must send an empty body and no Content-Type header.
  client.Send({"POST", portal.BaseUrl() + "/empty", {}, std::nullopt}, {});
  client.Send({"DELETE", portal.BaseUrl() + "/gone", {}, std::nullopt}, {});
  auto log = portal.Requests();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].method, "PUT");
  EXPECT_EQ(log[0].body.size(), large.size());
  EXPECT_EQ(log[0].Header("Content-Type"), "application/json");
  EXPECT_FALSE(log[0].Header("Expect").has_value());
  EXPECT_EQ(log[1].method, "POST");
  EXPECT_TRUE(log[1].body.empty());
  EXPECT_FALSE(log[1].Header("Content-Type").has_value()) << "no form content type of curl's own";
  EXPECT_EQ(log[2].method, "DELETE");
}

// The Location is relative; a zero count for "/new" shows the client never fetched it.
TEST_F(HttpClientTest, RedirectsAreReturnedNotFollowed) {
  portal.Enqueue("GET", "/old", {.status = 302, .headers = {{"Location", "/new"}}});
  HttpResponse r = Get("/old");
  EXPECT_EQ(r.status, 302);
  EXPECT_EQ(r.Header("Location"), "/new");
  EXPECT_EQ(portal.Count("GET", "/new"), 0u);
}

// Relies on the peer route: equal port strings from three sequential requests mean one kept-alive
// connection.
TEST_F(HttpClientTest, SequentialRequestsShareOneConnection) {
  std::string first = Get("/test/peer").body;
  EXPECT_EQ(Get("/test/peer").body, first);
  EXPECT_EQ(Get("/test/peer").body, first);
}

// All fifteen threads share the fixture's single client, so Send must work when called
// concurrently. "/health" answers "Healthy" without any Enqueue.
TEST_F(HttpClientTest, FifteenRequestsAtOnce) {
  std::vector<std::future<HttpResponse>> loads;
  for (int i = 0; i < 15; ++i) loads.push_back(std::async(std::launch::async, [&] { return Get("/health"); }));
  for (auto& load : loads) {
    HttpResponse r = load.get();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "Healthy");
  }
}

// With a sink, a successful body goes to the sink and HttpResponse::body stays empty. An error
// status keeps its body in the response and leaves the sink untouched, so callers can still read
// the error text.
TEST_F(HttpClientTest, SinkGetsSuccessfulBodiesOnly) {
  portal.Enqueue("GET", "/file",
                 {.status = 200, .body = std::string(100000, 'b'), .content_type = "application/octet-stream"});
  portal.Enqueue("GET", "/missing", {.status = 404, .body = "{\"title\":\"Not Found\"}"});
  std::string streamed;
  BodySink sink = [&](std::string_view chunk) { streamed += chunk; };

  HttpResponse ok = client.Send({"GET", portal.BaseUrl() + "/file", {}, std::nullopt}, {}, sink);
  EXPECT_EQ(ok.status, 200);
  EXPECT_TRUE(ok.body.empty());
  EXPECT_EQ(streamed, std::string(100000, 'b'));

  streamed.clear();
  HttpResponse missing = client.Send({"GET", portal.BaseUrl() + "/missing", {}, std::nullopt}, {}, sink);
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body, "{\"title\":\"Not Found\"}");
  EXPECT_TRUE(streamed.empty());
}

// The inner catch checks the message and rethrows, so EXPECT_THROW still sees the sink's own
// std::runtime_error rather than a wrapped error.
TEST_F(HttpClientTest, AFailingSinkEndsTheTransferWithItsOwnFailure) {
  portal.Enqueue("GET", "/file", {.status = 200, .body = "data", .content_type = "application/octet-stream"});
  BodySink sink = [](std::string_view) { throw std::runtime_error("disk full"); };
  EXPECT_THROW(
      {
        try {
          client.Send({"GET", portal.BaseUrl() + "/file", {}, std::nullopt}, {}, sink);
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "disk full");
          throw;
        }
      },
      std::runtime_error);
  EXPECT_EQ(Get("/health").status, 200) << "the client stays usable";
}

// The portal in the inner scope is destroyed before the send, so its port no longer has that
// listener.
TEST_F(HttpClientTest, NoAnswerIsARequestError) {
  int closed_port;
  {
    fake::FakePortal gone;
    closed_port = gone.Port();
  }
  EXPECT_THROW(client.Send({"GET", "http://127.0.0.1:" + std::to_string(closed_port) + "/", {}, {}}, {}),
               HttpRequestError);
  // drop makes the portal close the connection without answering, which must also end in
  // HttpRequestError.
  portal.Enqueue("GET", "/drop", {.drop = true});
  EXPECT_THROW(Get("/drop"), HttpRequestError);
  // Schemes other than http and https are refused with the same error type.
  EXPECT_THROW(client.Send({"GET", "ftp://127.0.0.1/file", {}, {}}, {}), HttpRequestError) << "http and https only";
  EXPECT_THROW(client.Send({"GET", "file:///etc/passwd", {}, {}}, {}), HttpRequestError);
}

// Line breaks in a header value, a space in a header name and a line break in the method are all
// refused with std::invalid_argument. The empty request log shows nothing reached the wire.
TEST_F(HttpClientTest, LineBreaksInHeadersAreRefused) {
  EXPECT_THROW(Get("/x", {{"X-A", "1\r\nX-Injected: 2"}}), std::invalid_argument);
  EXPECT_THROW(Get("/x", {{"X A", "1"}}), std::invalid_argument);
  EXPECT_THROW(client.Send({"GET /x HTTP/1.1\r\n", portal.BaseUrl(), {}, {}}, {}), std::invalid_argument);
  EXPECT_TRUE(portal.Requests().empty());
}

TEST_F(HttpClientTest, TimeOutEndsTheWait) {
  // The first Options field is the wait limit, lowered to 100 ms here.
  HttpClient quick(HttpClient::Options{std::chrono::milliseconds(100)});
  // Answered only when the portal stops.
  portal.Enqueue("GET", "/slow", {.status = 200, .body = "late", .delay = std::chrono::seconds(60)});
  EXPECT_THROW(quick.Send({"GET", portal.BaseUrl() + "/slow", {}, {}}, {}), RequestTimeout);
}

// Each limit says which it was, with the host named; the client's limit is lowered here.
TEST_F(HttpClientTest, TimeOutsSayWhichLimitStruck) {
  // The 200 ms limit applies to the first answer and to a whole answer. The streamed-body case
  // reports an idle limit of 1 s, which this option does not change.
  HttpClient quick(HttpClient::Options{std::chrono::milliseconds(200)});
  // The substr(1) calls replace the leading "T" of "The" with "t", so the messages read "The
  // answer of the ... API at ...".
  const std::string at = "The ZORV API at " + portal.BaseUrl();
  BodySink ignore = [](std::string_view) {};
  struct Case {
    const char* name;
    fake::Script script;
    const BodySink* sink;
    std::string message;
  } cases[] = {
      {"no answer", {.delay = std::chrono::seconds(60)}, nullptr, at + " sent no answer within 200 ms."},
      {"a whole answer that stalls", {.stall = true}, nullptr,
       "The answer of t" + at.substr(1) + " did not come in whole within 200 ms."},
      {"a streamed body that stalls", {.stall = true}, &ignore,
       "The answer of t" + at.substr(1) + " stopped: nothing more came for 1 s."},
  };
  for (const auto& c : cases) {
    portal.Enqueue("GET", "/slow", c.script);
    try {
      // Without a sink an empty BodySink is passed, which makes the client read the answer whole.
      quick.Send({"GET", portal.BaseUrl() + "/slow", {}, {}}, {}, c.sink ? *c.sink : BodySink{});
      ADD_FAILURE() << c.name << ": answered";
    } catch (const RequestTimeout&) {
      // Mapping goes through the same path a session uses; AnswerLost must be true because the
      // request had already gone out.
      ZorvApiException mapped = ZorvApiErrors::Map(std::current_exception(), "Could not load.", std::nullopt);
      EXPECT_EQ(mapped.what(), c.message) << c.name;
      EXPECT_TRUE(mapped.AnswerLost()) << c.name << ": the request went out";
    }
    // Clears scripts between cases so each case starts with only its own script queued.
    portal.ClearScripts();
  }
}

// A token cancelled before Send throws at once, and the zero count shows no request reached the
// portal.
TEST_F(HttpClientTest, CancellationWakesAWaitingRequest) {
  CancellationSource source;
  source.Cancel();
  EXPECT_THROW(client.Send({"GET", portal.BaseUrl() + "/health", {}, {}}, source.Token()), OperationCancelled);
  EXPECT_EQ(portal.Count("GET", "/health"), 0u);

  CancellationSource later;
  portal.Enqueue("GET", "/slow", {.status = 200, .body = "late", .delay = std::chrono::seconds(60)});
  // Cancels only after the portal has seen the request, so this part tests waking a Send already
  // blocked on the 60 s delay.
  std::thread canceller([&] {
    EXPECT_TRUE(portal.WaitForArrival("GET", "/slow")) << "the request went out";
    later.Cancel();
  });
  EXPECT_THROW(client.Send({"GET", portal.BaseUrl() + "/slow", {}, {}}, later.Token()), OperationCancelled);
  canceller.join();
}

TEST(CurlLoader, AMissingLibraryIsReportedAsSuchAndNamesThePackage) {
  try {
    curl::Load("libzorv-no-such-library.so.4");
    FAIL() << "loaded a library that does not exist";
  } catch (const HttpLibraryMissing& e) {
    const std::string message = e.what();
    // rfind with position 0 is a starts-with check. The text between the parentheses comes from
    // the loader's own failure reason and is not fixed, so only the prefix and suffix are
    // compared.
    EXPECT_EQ(message.rfind("Cannot load the HTTP library libzorv-no-such-library.so.4 (", 0), 0u) << message;
    EXPECT_TRUE(message.ends_with("). Install the Debian package libcurl4 to reach the ZORV.")) << message;
  }
}

// Whether the command sent its request itself or through a session, the user
// learns what to install: exit code 1, not "Cannot reach the ZORV API" (5).
TEST(CurlLoader, AMissingLibraryEndsCommandsWithExitCode1) {
  // The two cases differ in whether ZorvApiErrors::Map wraps the failure first. Both must end with
  // exit code 1 and a JSON error on the error stream with code "error".
  auto load = [] { curl::Load("libzorv-no-such-library.so.4"); };
  struct Case {
    const char* name;
    std::function<void()> body;
  } cases[] = {
      {"raw request", load},
      {"session request", [&] {
         try {
           load();
         } catch (...) {
           throw ZorvApiErrors::Map(std::current_exception(), "Could not load the tasks.", std::nullopt);
         }
       }},
  };
  for (const auto& c : cases) {
    CliContext context = testing::TestContext();
    std::ostringstream out, err;
    ParseResult result;
    result.io = {&out, &err};
    int code = CommandSupport::ExecuteAsync(context, result, true, [&] {
      c.body();
      return 0;
    });
    EXPECT_EQ(code, 1) << c.name;
    // The error stream must hold one JSON document, or parse throws and the test fails.
    auto doc = Json::parse(err.str());
    EXPECT_EQ(doc["error"]["code"], "error") << c.name;
    const std::string message = doc["error"]["message"];
    EXPECT_EQ(message.rfind("Cannot load the HTTP library libzorv-no-such-library.so.4 (", 0), 0u) << c.name;
    EXPECT_NE(message.find("libcurl4"), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace zorv
