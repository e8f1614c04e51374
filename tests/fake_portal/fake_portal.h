// A fake of the portal's web API for tests: an HTTP server on 127.0.0.1 with
// an ephemeral port, seeded data, a request log and scripted faults.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace fake {

using Json = nlohmann::ordered_json;

struct LoggedRequest {
  std::string method;
  std::string path;
  std::multimap<std::string, std::string> params;  // query parameters
  std::multimap<std::string, std::string> headers;  // names as sent
  std::string body;
  int status = 0;  // the answer given

  std::optional<std::string> Header(const std::string& name) const;  // case-insensitive
};

// A scripted answer for one route; used before the route's normal handler.
struct Script {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
  std::chrono::milliseconds delay{0};
  bool drop = false;  // close the connection in the middle of the answer
  bool stall = false;  // after the head, the body never comes (until the portal stops)
  // Instead of an answer, these bytes as they are, then the connection is closed: "" closes it
  // without a word after the request was read; a head that lies or is malformed; a body cut short.
  std::optional<std::string> raw;
  bool pass = false;  // after the delay, the route answers as usual (status and body unused)
  int times = 1;      // how many requests it answers; -1 for every request
  // Runs first, on the server's thread; it may block (see Hold) to keep the answer back.
  std::function<void()> hold;
  // A body made as it is sent, never held whole: `body`, then `repeat` again and again, `size`
  // bytes in all (0: `body` alone). With `chunked` no Content-Length announces it.
  int64_t size = 0;
  std::string repeat;
  bool chunked = false;
  int64_t break_at = -1;  // the connection closes after this many of its bytes
  // The body stops after this many of its bytes until `resume` holds (bounded).
  int64_t pause_at = -1;
  std::function<bool()> resume;
  // A portal that sends slowly: the generated body goes out two bytes at a time, this long apart.
  std::chrono::milliseconds trickle{0};
  std::shared_ptr<std::atomic<int64_t>> sent;  // counts the bytes of it written, when set
};

// Keeps answers back until the test lets them go, and tells when a request has
// arrived: tests wait for that event instead of sleeping.
class Hold {
 public:
  // For Script::hold. Notes the arrival, then waits for Release (at most `limit`).
  std::function<void()> Blocker(std::chrono::milliseconds limit = std::chrono::seconds(60));
  // True once `count` requests have arrived; false when `limit` passed first.
  bool WaitForArrivals(int count = 1, std::chrono::milliseconds limit = std::chrono::seconds(60));
  void Release();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int arrivals_ = 0;
  bool released_ = false;
};

class FakePortal;
using Handler = std::function<void(FakePortal&, const httplib::Request&, httplib::Response&)>;

// Route files register their routes and seed data through this at start-up.
struct RouteRegistrar {
  explicit RouteRegistrar(void (*install)(FakePortal&));
};

class FakePortal {
 public:
  // Starts serving on 127.0.0.1; port 0 picks a free one.
  explicit FakePortal(int port = 0);
  ~FakePortal();
  FakePortal(const FakePortal&) = delete;
  FakePortal& operator=(const FakePortal&) = delete;

  int Port() const { return port_; }
  std::string BaseUrl() const;  // http://127.0.0.1:PORT

  // Queues a scripted answer for METHOD PATH (path without query).
  void Enqueue(const std::string& method, const std::string& path, Script script);
  // Removes every scripted answer.
  void ClearScripts();

  // Requests to METHOD PATH from now on wait, before they are answered, until
  // `release` holds (checked every few milliseconds; bounded, and ended when the portal stops).
  void Hold(const std::string& method, const std::string& path, std::function<bool()> release);
  // Requests that have reached METHOD PATH, counted on arrival (before a hold or a delay).
  size_t Arrived(const std::string& method, const std::string& path) const;
  // Waits until `count` requests have reached METHOD PATH; false when the bound passes first.
  bool WaitForArrival(const std::string& method, const std::string& path, size_t count = 1) const;

  std::vector<LoggedRequest> Requests() const;
  size_t Count(const std::string& method, const std::string& path) const;
  void ClearLog();

  // Every answer waits this long first (the latency of a distant portal).
  void DelayEveryAnswer(std::chrono::milliseconds delay);

  // A gate: requests whose "METHOD path" matches `pattern` (a regular expression) are held
  // until `count` of them are held at once, which opens the gate (the barrier is reached),
  // or until OpenGate. A request held longer than `limit` goes on without opening it.
  void HoldRequests(const std::string& pattern, int count, std::chrono::milliseconds limit);
  void OpenGate();
  bool GateReached() const;
  // Waits until `count` requests are held at once; false when `limit` passes first.
  bool WaitForHeld(int count, std::chrono::milliseconds limit) const;

  // Counts the requests whose "METHOD path" matches `pattern` (a regular expression) while
  // they are in the server, from arrival to the answer, and keeps the most at once.
  void TrackInFlight(const std::string& pattern);
  int MaxInFlight() const;

  // Routes: `pattern` is a regular expression over the path, as cpp-httplib takes it.
  void Route(const std::string& method, const std::string& pattern, Handler handler);

  // The seeded data, shared by the routes; take the lock while touching it.
  std::mutex& DataMutex() { return data_mutex_; }
  Json& Data() { return data_; }

  // Checks a route file can make: a failure here is reported by the test through Failures().
  void Fail(const std::string& message);
  std::vector<std::string> Failures() const;

  httplib::Server& Server() { return *server_; }
  // Stops serving: later connections are refused, then held answers go out. Saves a test the server's header.
  void Stop();

 private:
  void Arrive(const httplib::Request& req);
  // Waits until `done` holds, the bound passes or the portal stops.
  void Pause(const std::function<bool()>& done, std::chrono::milliseconds bound);
  bool ApplyScript(const httplib::Request& req, httplib::Response& res);
  void PassGate(const httplib::Request& req);
  void Log(const httplib::Request& req, const httplib::Response& res);

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  std::map<std::string, std::vector<Script>> scripts_;
  std::map<std::string, std::function<bool()>> holds_;
  std::map<std::string, size_t> arrivals_;
  std::vector<LoggedRequest> log_;
  std::vector<std::string> failures_;
  std::mutex data_mutex_;
  Json data_ = Json::object();
  std::chrono::milliseconds delay_{0};
  struct Gate {
    std::string pattern;
    int count = 0;
    std::chrono::milliseconds limit{0};
    int held = 0;
    bool open = true;
    bool reached = false;
  };
  mutable std::mutex gate_mutex_;
  mutable std::condition_variable gate_changed_;
  Gate gate_;
  std::string tracked_;
  int in_flight_ = 0;
  int max_in_flight_ = 0;
};

// Helpers for route handlers.

// The Accept header of an operation's answers: JSON, text as a fallback.
inline constexpr const char* kAcceptJson = "application/json, text/plain;q=0.9";

// What every request of an operation must carry: its Accept header (none when
// `accept` is null), and for POST and PUT a JSON object body with its content
// type. A mismatch is reported through Fail. Returns the body (an empty object
// when it is not one).
Json ExpectRequest(FakePortal& portal, const httplib::Request& req, const std::string& operation, const char* accept);

void SendJson(httplib::Response& res, const Json& body, int status = 200);
void SendText(httplib::Response& res, const std::string& body, int status = 200);
// The client's port as the server saw it.
int RemotePort(const httplib::Request& req);
// Standard base64 with padding, as the portal sends file and description contents.
std::string Base64(const std::string& bytes);
void SendProblem(httplib::Response& res, int status, const std::string& title, const std::string& detail = "");

}  // namespace fake
