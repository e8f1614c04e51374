// Reads a JSON answer as zorv does, in process, and prints the fastest and the median
// of RUNS runs of each step: the parse into a tree, and the read of that tree into the
// list model of tasks or errors. Built and run by bench/json:
//   json_read_bench FILE tasks|errors RUNS
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "api/generated/models.h"
#include "util/json.h"

namespace {

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

void Report(const char* step, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  std::printf("%-6s fastest %9.2f ms  median %9.2f ms\n", step, times.front(), times[times.size() / 2]);
}

template <class Model>
size_t ReadModel(const zorv::Json& node) {
  const Model model = zorv::models::ParseModel<Model>(node);
  return model.Value ? model.Value->size() : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: json_read_bench FILE tasks|errors RUNS\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  const std::string text = content.str();
  const std::string model = argv[2];
  const int runs = std::max(1, std::atoi(argv[3]));
  std::vector<double> parse, read;
  size_t rows = 0;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    std::optional<zorv::Json> node = zorv::json::TryParse(text);
    const auto parsed = std::chrono::steady_clock::now();
    if (!node) {
      std::fprintf(stderr, "%s is not valid JSON\n", argv[1]);
      return 1;
    }
    rows = model == "tasks" ? ReadModel<zorv::models::ApplyQueryResultOfListOfTask>(*node)
                            : ReadModel<zorv::models::ApplyQueryResultOfListOfApplicationError>(*node);
    const auto done = std::chrono::steady_clock::now();
    parse.push_back(Milliseconds(parsed - start));
    read.push_back(Milliseconds(done - parsed));
  }
  std::printf("%s: %zu bytes, %zu rows, %d runs\n", argv[1], text.size(), rows, runs);
  Report("parse", parse);
  Report("model", read);
  return 0;
}
