// Which requests go through the proxy that the environment names.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "api/errors.h"
#include "api/runtime/http_client.h"
#include "fake_portal/fake_portal.h"

namespace zorv {
namespace {

// A proxy that refuses everything, after noting the first line of each request.
class RecordingProxy {
 public:
  // Binds to loopback with port zero, taken from the value-initialized address, so the system
  // picks a free port; getsockname then reads that port back into the same struct. Any failure
  // throws before the serving thread starts.
  RecordingProxy() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(listener_, 8) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      throw std::runtime_error("cannot start the proxy");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  // shutdown makes the blocked accept4 fail, so Serve returns and join can finish. The descriptor
  // is closed only after the thread no longer uses it.
  ~RecordingProxy() {
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
  }

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Returns a copy taken under the lock, since Serve appends from its own thread.
  std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  // Handles one connection at a time until accept4 fails. It reads until the blank line that ends
  // the headers, or until the peer stops sending. It records only the request line, for example
  // CONNECT zorv.example.test:443 HTTP/1.1, and answers 403 so the client's request fails.
  void Serve() {
    for (;;) {
      int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) return;
      std::string request;
      char buffer[1024];
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = read(connection, buffer, sizeof buffer);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
      }
      {
        std::lock_guard lock(mutex_);
        // If no CRLF arrived, find returns npos and the whole partial request is recorded.
        lines_.push_back(request.substr(0, request.find("\r\n")));
      }
      const std::string refusal = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      [[maybe_unused]] ssize_t written = write(connection, refusal.data(), refusal.size());
      close(connection);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Sets one variable for the test and puts back what was there.
class ScopedVariable {
 public:
  // The old value is saved before the change so the destructor can restore it; a nullopt value
  // unsets the variable.
  ScopedVariable(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value) setenv(name_.c_str(), value->c_str(), 1);
    else unsetenv(name_.c_str());
  }
  ~ScopedVariable() {
    if (old_) setenv(name_.c_str(), old_->c_str(), 1);
    else unsetenv(name_.c_str());
  }
  // Copying is deleted so that only one object restores the variable.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

TEST(Proxies, RequestsToThisMachineNeverGoThroughAProxyOthersDo) {
  fake::FakePortal portal;
  RecordingProxy proxy;
  std::vector<std::unique_ptr<ScopedVariable>> cleared;
  // Clears these proxy variables for the whole test, so only the one variable a case sets can
  // route its traffic. Their old values come back when cleared is destroyed.
  for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "ALL_PROXY", "HTTPS_PROXY", "no_proxy", "NO_PROXY"})
    cleared.push_back(std::make_unique<ScopedVariable>(name, std::nullopt));
  const std::string port = std::to_string(portal.Port());

  struct Case {
    const char* variable;
    std::string url;
    std::optional<std::string> proxy_line;  // none: the portal answers directly
  };
  const std::vector<Case> cases = {
      {"http_proxy", "http://127.0.0.1:" + port + "/health", std::nullopt},
      {"http_proxy", "http://localhost:" + port + "/health", std::nullopt},
      {"all_proxy", "http://portal.localhost:" + port + "/health", std::nullopt},
      {"ALL_PROXY", "http://127.0.0.1:" + port + "/health", std::nullopt},
      {"https_proxy", "https://localhost:" + port + "/health", std::nullopt},
      {"https_proxy", "https://zorv.example.test/api/x", "CONNECT zorv.example.test:443 HTTP/1.1"},
      {"HTTPS_PROXY", "https://zorv.example.test:8443/api/x", "CONNECT zorv.example.test:8443 HTTP/1.1"},
      {"all_proxy", "https://zorv.example.test/api/x", "CONNECT zorv.example.test:443 HTTP/1.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + " " + c.url);
    // The proxy's line count before this case, so only requests made by this case are compared.
    size_t seen = proxy.Lines().size();
    ScopedVariable variable(c.variable, proxy.Url());
    // A fresh client is created after the variable is set, in each iteration; the variable is
    // restored when the iteration ends.
    HttpClient client;
    if (!c.proxy_line) {
      // The fake portal listens on 127.0.0.1 only; https to it fails after connecting, not at a proxy.
      if (c.url.rfind("https", 0) == 0) {
        EXPECT_THROW(client.Send({"GET", c.url, {}, std::nullopt}, {}), HttpRequestError);
      } else {
        EXPECT_EQ(client.Send({"GET", c.url, {}, std::nullopt}, {}).status, 200);
      }
      EXPECT_EQ(proxy.Lines().size(), seen) << "asked the proxy";
    } else {
      EXPECT_THROW(client.Send({"GET", c.url, {}, std::nullopt}, {}), HttpRequestError);
      // ASSERT stops this case before back() is called if the proxy recorded nothing new.
      ASSERT_EQ(proxy.Lines().size(), seen + 1);
      EXPECT_EQ(proxy.Lines().back(), *c.proxy_line);
    }
  }
}

}  // namespace
}  // namespace zorv
