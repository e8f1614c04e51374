/*
 * Builds ProblemDetails failures from an error answer's node through the generated codec, whose
 * read and write templates are instantiated here for this model.
 */
#include "api/runtime/problem_details.h"

#include "api/generated/model_codec_impl.h"

namespace zorv::models {

ProblemDetails::ProblemDetails() : ApiException("The ZORV API reported a problem.") {}

std::unique_ptr<ApiException> ProblemDetails::CreateFromDiscriminatorValue(const Json& node) {
  auto problem = std::make_unique<ProblemDetails>();
  ReadModel(*problem, node);
  return problem;
}

template void ReadModel<ProblemDetails>(ProblemDetails&, const Json&);
template std::string WriteModel<ProblemDetails>(const ProblemDetails&);

}  // namespace zorv::models
