/*
 * Registers the api subcommand with its method and path arguments and its body, input, header and
 * output options. Its action reads the parsed values into an ApiRequest and runs ApiFlow inside
 * CommandSupport::ExecuteAsync, and it returns that call's result.
 */
#include "cli/api/api_command.h"

#include "cli/api/api_flow.h"
#include "cli/command.h"
#include "cli/command_support.h"
#include "core/context.h"

namespace zorv::ApiCommand {

Command* Create(Command& parent, const CliContext& context) {
  Command* api = parent.AddCommand("api", "Send a raw request to the ZORV and print the response.");
  CLI::Option* method = api->AddArgument("method", "HTTP method: GET, POST, PUT, PATCH or DELETE.");
  CLI::Option* path = api->AddArgument(
      "path", "Path on the ZORV, starting with /, for example /api/claims/me. The query string goes into the path.");
  CLI::Option* body = api->AddText("-b,--body", "Request body (JSON).");
  CLI::Option* input = api->AddText("-i,--input", "Read the request body from a file, or from standard input with '-'.");
  CLI::Option* headers = api->AddTexts("-H,--header", "Additional header as 'Name: value'. Can be repeated.");
  CLI::Option* output = api->AddText(
      "-o,--output", "Save the response body to a file (for PDFs and other binary answers) instead of printing it.");
  // The option pointers are captured by value and read only when the action runs.
  api->SetAction([=](const ParseResult& result) {
    const bool json = result.Json();
    return CommandSupport::ExecuteAsync(context, result, json, [&] {
      // Method and path are read as present values. Body, input and output stay optional and
      // headers a list; BuildRequest and CheckOutput check them later.
      ApiRequest request{*ParseResult::Text(method), *ParseResult::Text(path), ParseResult::Text(body),
                         ParseResult::Text(input),   ParseResult::Texts(headers), ParseResult::Text(output)};
      return ApiFlow::RunAsync(context, result, json, request, result.cancel);
    });
  });
  return api;
}

}  // namespace zorv::ApiCommand
