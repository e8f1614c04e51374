#include "fake_portal/fake_portal.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <stdexcept>

namespace fake {
namespace {

// A function-local static is built on first use, so registrars in any file can add to it during
// static initialization, whatever order the files run in.
std::vector<void (*)(FakePortal&)>& Installers() {
  static std::vector<void (*)(FakePortal&)> installers;
  return installers;
}

// Holds and waits for arrivals end after this at the latest.
constexpr std::chrono::milliseconds kWaitBound{30000};

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

void InstallHealth(FakePortal& portal) {
  portal.Route("GET", "/health", [](FakePortal&, const httplib::Request&, httplib::Response& res) {
    res.set_content("Healthy", "text/plain");
  });
}
RouteRegistrar health(&InstallHealth);

// Script::size bytes made piece by piece as the client takes them; `wait` keeps them back at
// Script::pause_at until Script::resume holds, and between the pieces of a trickle.
using Wait = std::function<void(const std::function<bool()>&, std::chrono::milliseconds)>;
// The repeat text defaults to one space so the modulo below never divides by zero.
void SendGenerated(httplib::Response& res, const Script& script, Wait wait) {
  const std::string repeat = script.repeat.empty() ? " " : script.repeat;
  auto make = [script, repeat, wait](size_t offset, size_t length, httplib::DataSink& sink) {
    const auto at = static_cast<int64_t>(offset);
    if (at >= script.size) {
      sink.done();
      return true;
    }
    // Returning false at break_at makes the server abort the answer, so the client sees a
    // connection cut mid-body.
    if (script.break_at >= 0 && at >= script.break_at) return false;
    if (at == script.pause_at && script.resume) wait(script.resume, kWaitBound);
    const bool trickled = script.trickle.count() > 0;
    // In a trickle every piece but the first waits the trickle time first, and pieces are at most
    // 2 bytes.
    if (trickled && at > 0) wait([] { return false; }, script.trickle);
    const size_t most = trickled ? 2 : 64 * 1024;
    int64_t end = std::min(at + static_cast<int64_t>(std::min(length, most)), script.size);
    if (script.break_at >= 0) end = std::min(end, script.break_at);
    // A piece never crosses pause_at, so a later call starts exactly there and waits for resume
    // before going on.
    if (at < script.pause_at) end = std::min(end, script.pause_at);
    std::string piece;
    piece.reserve(static_cast<size_t>(end - at));
    const auto head = static_cast<int64_t>(script.body.size());
    // Bytes past the body repeat the repeat text: body "ab", repeat "xy" and size 7 give
    // "abxyxyx".
    for (int64_t i = at; i < end;) {
      const bool in_body = i < head;
      const std::string& from = in_body ? script.body : repeat;
      const auto start = static_cast<size_t>(in_body ? i : (i - head) % static_cast<int64_t>(repeat.size()));
      const size_t n = std::min(from.size() - start, static_cast<size_t>(end - i));
      piece.append(from, start, n);
      i += static_cast<int64_t>(n);
    }
    if (!sink.write(piece.data(), piece.size())) return false;
    // Counted only after the sink took the bytes, so a test sees how much the client was actually
    // sent.
    if (script.sent) *script.sent += static_cast<int64_t>(piece.size());
    return true;
  };
  // Chunked answers carry no Content-Length; the other kind declares size up front and the library
  // asks for the rest by offset.
  if (script.chunked) {
    res.set_chunked_content_provider(script.content_type,
                                     [make](size_t offset, httplib::DataSink& sink) { return make(offset, 64 * 1024, sink); });
  } else {
    res.set_content_provider(static_cast<size_t>(script.size), script.content_type, make);
  }
}

// Other address families give -1, which no port matches.
int PortOf(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  return -1;
}

// The connection a request came on: the server hands its handlers no socket, so it is
// found among the process's descriptors by its two ports.
int ConnectionOf(const httplib::Request& req, int local_port) {
  // Non-socket descriptors fail getsockname and the listening socket has no peer, so only accepted
  // connections are compared.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_storage local{}, peer{};
    socklen_t local_size = sizeof local, peer_size = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_size) != 0 ||
        getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_size) != 0)
      continue;
    if (PortOf(local) == local_port && PortOf(peer) == req.remote_port) return fd;
  }
  return -1;
}

}  // namespace

RouteRegistrar::RouteRegistrar(void (*install)(FakePortal&)) { Installers().push_back(install); }

// Returns the value of the first header whose name matches case-insensitively.
std::optional<std::string> LoggedRequest::Header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (EqualsIgnoreCase(k, name)) return v;
  return std::nullopt;
}

FakePortal::FakePortal(int port) : server_(std::make_unique<httplib::Server>()) {
  // Clients keep connections open and load up to 15 things at once; each open
  // connection holds one worker.
  server_->new_task_queue = [] { return new httplib::ThreadPool(32); };
  // cpp-httplib closes a connection after 5 requests by default; the portal
  // keeps it open, and tests count how many connections a client opens.
  server_->set_keep_alive_max_count(100000);
  // Answers are written in pieces; without this each kept-alive request waits for a delayed ACK.
  server_->set_tcp_nodelay(true);
  // The library listens with a backlog of 5: a client opening many connections at
  // once would see some dropped and retried a second later. The listening socket
  // is noted here and given a real backlog once it is bound.
  auto listening = std::make_shared<int>(-1);
  // SO_REUSEADDR lets a fixed port be bound again while old connections linger; the first socket
  // the callback is given is kept as the listening one.
  server_->set_socket_options([listening](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (*listening < 0) *listening = sock;
  });
  // Installers run before the catch-all routes below, whose ".*" pattern then only takes paths
  // none of theirs matched.
  for (auto install : Installers()) install(*this);
  // Scripts run inside the route handlers, after the request body has been
  // read: answering before that would leave the body on a kept-alive
  // connection, where it would be taken for the next request. These last
  // routes give scripts a handler for paths that have no route of their own.
  for (const char* method : {"GET", "POST", "PUT", "PATCH", "DELETE", "OPTIONS"})
    Route(method, ".*", [](FakePortal&, const httplib::Request&, httplib::Response& res) { res.status = 404; });
  // Port 0 lets the library pick a free port; a fixed port that cannot be bound leaves -1 and the
  // constructor throws.
  if (port == 0) {
    port_ = server_->bind_to_any_port("127.0.0.1");
  } else {
    port_ = server_->bind_to_port("127.0.0.1", port) ? port : -1;
  }
  if (port_ <= 0) throw std::runtime_error("fake portal: cannot bind 127.0.0.1");
  if (*listening >= 0) ::listen(*listening, 128);
  // The constructor spins until the server runs, so BaseUrl is usable and requests are accepted
  // once it returns.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The gate is opened first so handlers waiting in PassGate return; Stop then ends every Pause
// before the thread is joined.
FakePortal::~FakePortal() {
  OpenGate();
  Stop();
  if (thread_.joinable()) thread_.join();
}

void FakePortal::Stop() {
  // Refused first, then held answers go: a client that has them finds the door shut.
  server_->stop();
  {
    std::lock_guard lock(mutex_);
    // Set under mutex_ so Pause loops and the Connection: close check in Route see it.
    stopping_ = true;
  }
  changed_.notify_all();
}

std::string FakePortal::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

// Keyed by method and the exact request path, not a pattern; scripts for one key are used
// first-in, first-out.
void FakePortal::Enqueue(const std::string& method, const std::string& path, Script script) {
  std::lock_guard lock(mutex_);
  scripts_[method + " " + path].push_back(std::move(script));
}

void FakePortal::ClearScripts() {
  std::lock_guard lock(mutex_);
  scripts_.clear();
}

// One release function per key; a second Hold for the same key replaces the first.
void FakePortal::Hold(const std::string& method, const std::string& path, std::function<bool()> release) {
  std::lock_guard lock(mutex_);
  holds_[method + " " + path] = std::move(release);
}

size_t FakePortal::Arrived(const std::string& method, const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = arrivals_.find(method + " " + path);
  return it == arrivals_.end() ? 0 : it->second;
}

// Returns false if the count is not reached within the 30-second bound.
bool FakePortal::WaitForArrival(const std::string& method, const std::string& path, size_t count) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, kWaitBound, [&] {
    auto it = arrivals_.find(method + " " + path);
    return it != arrivals_.end() && it->second >= count;
  });
}

// Calls done without the lock, so done may lock mutex_ itself, and checks it about every 2 ms; it
// returns on done, on Stop, or when the bound passes. With a done that never holds, it is a sleep
// that Stop cuts short.
void FakePortal::Pause(const std::function<bool()>& done, std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  std::unique_lock lock(mutex_);
  while (!stopping_ && std::chrono::steady_clock::now() < end) {
    lock.unlock();
    if (done()) return;
    lock.lock();
    changed_.wait_for(lock, std::chrono::milliseconds(2));
  }
}

void FakePortal::Arrive(const httplib::Request& req) {
  const std::string key = req.method + " " + req.path;
  std::function<bool()> release;
  {
    std::lock_guard lock(mutex_);
    // Counted and announced before any hold, so a test can wait for the arrival while the request
    // is kept back.
    ++arrivals_[key];
    if (auto it = holds_.find(key); it != holds_.end()) release = it->second;
  }
  changed_.notify_all();
  if (release) Pause(release, kWaitBound);
}

// A copy of the front script is used outside the lock. A times of 2 answers two requests and is
// then removed; a times of 0 or less stays for every request.
bool FakePortal::ApplyScript(const httplib::Request& req, httplib::Response& res) {
  Script script;
  {
    std::lock_guard lock(mutex_);
    auto it = scripts_.find(req.method + " " + req.path);
    if (it == scripts_.end() || it->second.empty()) return false;
    script = it->second.front();
    if (script.times > 0 && --it->second.front().times == 0) it->second.erase(it->second.begin());
  }
  if (script.hold) script.hold();
  if (script.delay.count() > 0) Pause([] { return false; }, script.delay);
  // A pass script still applies its hold and delay, then lets the route's own handler answer.
  if (script.pass) return false;
  if (script.raw) {
    // Writes the raw bytes straight to the connection, bypassing the server's answer, and shuts it
    // down in both directions.
    const int fd = ConnectionOf(req, port_);
    if (fd < 0) throw std::runtime_error("the connection of the request is not found");
    if (!script.raw->empty()) send(fd, script.raw->data(), script.raw->size(), MSG_NOSIGNAL);
    // Shut down, not closed: the server closes the descriptor itself once its answer fails.
    shutdown(fd, SHUT_RDWR);
    return true;
  }
  res.status = script.status;
  for (const auto& [k, v] : script.headers) res.set_header(k, v);
  if (script.drop) {
    // The provider fails at its first call, so the client gets the status and headers but the body
    // breaks off.
    res.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink&) { return false; });
    return true;
  }
  if (script.size > 0) {
    SendGenerated(res, script, [this](const std::function<bool()>& done, std::chrono::milliseconds bound) {
      Pause(done, bound);
    });
    return true;
  }
  if (script.stall) {
    // The answer starts and then hangs for up to 30 seconds or until Stop, after which the
    // provider fails.
    res.set_chunked_content_provider("application/json", [this](size_t, httplib::DataSink&) {
      Pause([] { return false; }, kWaitBound);
      return false;
    });
    return true;
  }
  // An empty body leaves the answer without content, carrying only the status and headers.
  if (!script.body.empty()) res.set_content(script.body, script.content_type);
  return true;
}

void FakePortal::DelayEveryAnswer(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  delay_ = delay;
}

void FakePortal::HoldRequests(const std::string& pattern, int count, std::chrono::milliseconds limit) {
  std::lock_guard lock(gate_mutex_);
  // Replaces the whole gate with a fresh closed one, zero held and not reached.
  gate_ = Gate{pattern, count, limit, 0, false, false};
}

void FakePortal::OpenGate() {
  {
    std::lock_guard lock(gate_mutex_);
    gate_.open = true;
  }
  gate_changed_.notify_all();
}

bool FakePortal::GateReached() const {
  std::lock_guard lock(gate_mutex_);
  return gate_.reached;
}

bool FakePortal::WaitForHeld(int count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(gate_mutex_);
  // Also true once the gate was reached, when held may already have dropped again as requests
  // left.
  return gate_changed_.wait_for(lock, limit, [&] { return gate_.held >= count || gate_.reached; });
}

void FakePortal::PassGate(const httplib::Request& req) {
  std::unique_lock lock(gate_mutex_);
  // A fresh regex is built from the pattern on every request; open gates and non-matching requests
  // pass at once.
  if (gate_.open || !std::regex_match(req.method + " " + req.path, std::regex(gate_.pattern))) return;
  // The request that brings held up to count opens the gate for all: with count 3, the first two
  // wait and the third releases all three.
  if (++gate_.held >= gate_.count) {
    gate_.reached = true;
    gate_.open = true;
  }
  gate_changed_.notify_all();
  // Each held request waits at most the gate's limit, then goes on even if the gate is still
  // closed.
  gate_changed_.wait_for(lock, gate_.limit, [&] { return gate_.open; });
  --gate_.held;
}

void FakePortal::Log(const httplib::Request& req, const httplib::Response& res) {
  LoggedRequest entry;
  entry.method = req.method;
  entry.path = req.path;
  for (const auto& [k, v] : req.params) entry.params.emplace(k, v);
  for (const auto& [k, v] : req.headers) {
    // These entries describe the connection, not the request, and are left out of the log.
    if (k == "REMOTE_ADDR" || k == "REMOTE_PORT" || k == "LOCAL_ADDR" || k == "LOCAL_PORT") continue;
    entry.headers.emplace(k, v);
  }
  entry.body = req.body;
  entry.status = res.status;
  std::lock_guard lock(mutex_);
  log_.push_back(std::move(entry));
}

std::vector<LoggedRequest> FakePortal::Requests() const {
  std::lock_guard lock(mutex_);
  return log_;
}

size_t FakePortal::Count(const std::string& method, const std::string& path) const {
  std::lock_guard lock(mutex_);
  return static_cast<size_t>(std::count_if(log_.begin(), log_.end(), [&](const LoggedRequest& r) {
    return r.method == method && r.path == path;
  }));
}

void FakePortal::ClearLog() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

void FakePortal::Route(const std::string& method, const std::string& pattern, Handler handler) {
  // Logged before the answer goes out, so a client that has its answer finds its request in the log.
  auto wrapped = [this, handler](const httplib::Request& req, httplib::Response& res) {
    bool tracked = false;
    {
      std::lock_guard lock(mutex_);
      // The tracked pattern is compiled anew for each request; an empty pattern tracks nothing.
      if (!tracked_.empty() && std::regex_match(req.method + " " + req.path, std::regex(tracked_))) {
        tracked = true;
        max_in_flight_ = std::max(max_in_flight_, ++in_flight_);
      }
    }
    Arrive(req);
    try {
      std::chrono::milliseconds delay;
      {
        std::lock_guard lock(mutex_);
        delay = delay_;
      }
      if (delay.count() > 0) std::this_thread::sleep_for(delay);
      PassGate(req);
      if (!ApplyScript(req, res)) handler(*this, req, res);
      // An answer that goes out after Stop: the client must not come back on its connection.
      std::lock_guard lock(mutex_);
      if (stopping_) res.set_header("Connection", "close");
    } catch (const std::exception& e) {
      Fail(req.method + " " + req.path + ": the route failed: " + e.what());
      res.status = 500;
    }
    Log(req, res);
    // Decremented only for requests that were counted, so in_flight_ stays balanced.
    if (tracked) {
      std::lock_guard lock(mutex_);
      --in_flight_;
    }
  };
  // Only these six methods can be routed; any other throws invalid_argument.
  if (method == "GET") server_->Get(pattern, wrapped);
  else if (method == "POST") server_->Post(pattern, wrapped);
  else if (method == "PUT") server_->Put(pattern, wrapped);
  else if (method == "PATCH") server_->Patch(pattern, wrapped);
  else if (method == "DELETE") server_->Delete(pattern, wrapped);
  else if (method == "OPTIONS") server_->Options(pattern, wrapped);
  else throw std::invalid_argument("fake portal: unsupported method " + method);
}

void FakePortal::TrackInFlight(const std::string& pattern) {
  std::lock_guard lock(mutex_);
  tracked_ = pattern;
  // Resets the current and peak counts so the peak covers only requests after this call.
  in_flight_ = max_in_flight_ = 0;
}

int FakePortal::MaxInFlight() const {
  std::lock_guard lock(mutex_);
  return max_in_flight_;
}

void FakePortal::Fail(const std::string& message) {
  std::lock_guard lock(mutex_);
  failures_.push_back(message);
}

std::vector<std::string> FakePortal::Failures() const {
  std::lock_guard lock(mutex_);
  return failures_;
}

// The returned function is meant for Script::hold: each call counts an arrival and waits until
// Release or the limit.
std::function<void()> Hold::Blocker(std::chrono::milliseconds limit) {
  return [this, limit] {
    std::unique_lock lock(mutex_);
    ++arrivals_;
    changed_.notify_all();
    changed_.wait_for(lock, limit, [this] { return released_; });
  };
}

bool Hold::WaitForArrivals(int count, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return arrivals_ >= count; });
}

// Once released, later Blocker calls return at once.
void Hold::Release() {
  std::lock_guard lock(mutex_);
  released_ = true;
  changed_.notify_all();
}

Json ExpectRequest(FakePortal& portal, const httplib::Request& req, const std::string& operation, const char* accept) {
  auto sent = req.get_header_value("Accept");
  bool has_accept = req.has_header("Accept");
  // A null accept means the request must carry no Accept header; otherwise it must equal accept
  // exactly.
  if (accept ? (!has_accept || sent != accept) : has_accept)
    portal.Fail(operation + ": Accept was '" + (has_accept ? sent : "(none)") + "', expected '" +
                (accept ? accept : "(none)") + "'");
  // Only POST and PUT bodies are checked; other methods get a null Json.
  if (req.method != "POST" && req.method != "PUT") return Json();
  if (req.get_header_value("Content-Type") != "application/json")
    portal.Fail(operation + ": Content-Type was '" + req.get_header_value("Content-Type") + "'");
  // Parsing without exceptions yields a discarded value on bad input, which is reported and
  // replaced by an empty object, so handlers always get an object.
  Json body = Json::parse(req.body, nullptr, false);
  if (!body.is_object()) {
    portal.Fail(operation + ": the body is not a JSON object: " + req.body);
    return Json::object();
  }
  return body;
}

// Standard Base64 with "=" padding: "Ma" becomes "TWE=", since its last 6-bit group is missing.
std::string Base64(const std::string& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
  }
  return out;
}

void SendJson(httplib::Response& res, const Json& body, int status) {
  res.status = status;
  // The content type includes charset=utf-8; the status argument sets the answer status.
  res.set_content(body.dump(), "application/json; charset=utf-8");
}

void SendText(httplib::Response& res, const std::string& body, int status) {
  res.status = status;
  res.set_content(body, "text/plain");
}

int RemotePort(const httplib::Request& req) { return req.remote_port; }

// The detail member is left out when the detail text is empty.
void SendProblem(httplib::Response& res, int status, const std::string& title, const std::string& detail) {
  Json problem = {{"type", "https://tools.ietf.org/html/rfc9110"}, {"title", title}, {"status", status}};
  if (!detail.empty()) problem["detail"] = detail;
  res.status = status;
  res.set_content(problem.dump(), "application/problem+json; charset=utf-8");
}

}  // namespace fake
