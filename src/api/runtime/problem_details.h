// The problem-details body (RFC 7807) of a failed call, raised as the failure
// itself. Its message is one fixed text; the texts users see are built from
// "detail" and "title" by the session.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "api/generated/model_codec.h"
#include "api/runtime/api_exception.h"

namespace zorv::models {

#define ZORV_FIELDS_ProblemDetails(F)  \
  F(Detail, "detail", std::string)     \
  F(Instance, "instance", std::string) \
  F(Status, "status", int32_t)         \
  F(Title, "title", std::string)       \
  F(Type, "type", std::string)

class ProblemDetails : public ApiException {
 public:
  ProblemDetails();
  ZORV_MODEL_BODY(ProblemDetails, true, ZORV_FIELDS_ProblemDetails)

  [[noreturn]] void Raise() const override { throw *this; }

  // Reads an error answer into the failure; the entry of error maps.
  static std::unique_ptr<ApiException> CreateFromDiscriminatorValue(const Json& node);
};

}  // namespace zorv::models
