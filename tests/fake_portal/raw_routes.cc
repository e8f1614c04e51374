// Echo routes for raw requests (`zorv api`): they need a valid bearer token
// and answer with what arrived, so a test sees exactly what was sent.
//   ANY /api/echo   -> {"method","path","query","accept","contentType","body","headers","user"}
//   GET /api/bytes  -> the 256 byte values in order, application/octet-stream
// Each answer also notes the client's port under Data()["peers"], one entry
// per request, so a test can count the connections a client opened.
#include "fake_portal/raw_routes.h"

#include <httplib.h>

#include <set>

#include "fake_portal/auth_routes.h"

namespace fake {
namespace {

void NotePeer(FakePortal& portal, const httplib::Request& req) {
  std::lock_guard lock(portal.DataMutex());
  portal.Data()["peers"].push_back(req.remote_port);
}

void Install(FakePortal& portal) {
  for (const char* method : {"GET", "POST", "PUT", "PATCH", "DELETE"}) {
    portal.Route(method, "/api/echo", [](FakePortal& p, const httplib::Request& req, httplib::Response& res) {
      NotePeer(p, req);
      if (!auth::RequireBearer(p, req, res)) return;
      Json query = Json::object();
      for (const auto& [k, v] : req.params) query[k] = v;
      Json headers = Json::object();
      for (const auto& [k, v] : req.headers)
        if (k.rfind("X-", 0) == 0 || k.rfind("x-", 0) == 0) headers[k] = v;
      Json echo = {{"method", req.method},
                   {"path", req.path},
                   {"query", query},
                   {"accept", req.get_header_value("Accept")},
                   {"contentType", req.get_header_value("Content-Type")},
                   {"body", req.body},
                   {"headers", headers},
                   {"user", *auth::BearerUser(p, req)}};
      // A binary body is echoed with its invalid UTF-8 replaced; the request log has the bytes.
      res.set_content(echo.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json; charset=utf-8");
    });
  }
  portal.Route("GET", "/api/bytes", [](FakePortal& p, const httplib::Request& req, httplib::Response& res) {
    NotePeer(p, req);
    if (!auth::RequireBearer(p, req, res)) return;
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    res.set_content(bytes, "application/octet-stream");
  });
}
RouteRegistrar registrar(&Install);

}  // namespace

size_t raw::ConnectionsSeen(FakePortal& portal) {
  std::lock_guard lock(portal.DataMutex());
  std::set<int> ports;
  for (const auto& port : portal.Data()["peers"]) ports.insert(port.get<int>());
  return ports.size();
}

}  // namespace fake
