// The description of one request before it is sent: method, URI template with
// its path and query values, headers and body. Built by the request builders,
// sent by the request adapter.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/runtime/http_client.h"
#include "api/runtime/uri_template.h"

namespace zorv {

// Header names compared without regard to case; values kept in the order added.
class RequestHeaders {
 public:
  void Add(std::string name, std::string value);
  // Adds only when no header of that name exists yet; true when added.
  bool TryAdd(std::string name, std::string value);
  bool ContainsKey(std::string_view name) const;
  void Remove(std::string_view name);
  std::optional<std::string> Get(std::string_view name) const;
  void AddAll(const RequestHeaders& other);
  const HttpHeaders& Entries() const { return entries_; }

 private:
  HttpHeaders entries_;
};

// Names compared exactly.
using PathParameterMap = std::map<std::string, UriValue, std::less<>>;

struct RequestInformation {
  std::string HttpMethod;
  std::string UrlTemplate;
  PathParameterMap PathParameters;
  std::map<std::string, UriValue, std::less<>> QueryParameters;  // by wire name
  RequestHeaders Headers;
  std::optional<std::string> Content;

  // The body as JSON text with its content type.
  void SetJsonContent(std::string json);
  // The template expanded with the path and query values.
  std::string Uri() const;
};

// What a caller may add to a request: headers and the operation's query values.
template <class QueryParametersT>
struct RequestConfiguration {
  RequestHeaders Headers;
  QueryParametersT QueryParameters;
};

template <class QueryParametersT>
using Configure = std::function<void(RequestConfiguration<QueryParametersT>&)>;

// The query-parameter set of operations that take none.
struct DefaultQueryParameters {
  void AddTo(RequestInformation&) const {}
};

}  // namespace zorv
