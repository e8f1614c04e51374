/*
 * Turns the ZORV_OPERATIONS list into a constant table of HTTP method, URI template and Accept
 * value. It proves at compile time that the rows are numbered 1 to 44 without gaps, then finds an
 * operation's row by its number.
 */
#include "api/generated/operations.h"

namespace zorv::api {
namespace {

#define ZORV_OPERATION_INFO(number, name, method, url_template, accept, query) \
  OperationInfo{method, url_template, accept},
constexpr OperationInfo kOperations[] = {ZORV_OPERATIONS(ZORV_OPERATION_INFO)};
#undef ZORV_OPERATION_INFO

// The table is indexed by number: the numbers must run from 1 without gaps.
#define ZORV_OPERATION_NUMBER(number, name, method, url_template, accept, query) number,
constexpr int kNumbers[] = {ZORV_OPERATIONS(ZORV_OPERATION_NUMBER)};
#undef ZORV_OPERATION_NUMBER
constexpr bool NumberedInOrder() {
  for (size_t i = 0; i < std::size(kNumbers); ++i)
    if (kNumbers[i] != static_cast<int>(i) + 1) return false;
  return true;
}
// Adding, removing or renumbering a row fails the build here until the count is updated too.
static_assert(NumberedInOrder() && std::size(kOperations) == 44);

}  // namespace

// The row index is the number minus one, so GetTask (11) reads kOperations[10]; the argument must
// be a real enumerator.
const OperationInfo& InfoOf(Operation operation) { return kOperations[static_cast<int>(operation) - 1]; }

}  // namespace zorv::api
