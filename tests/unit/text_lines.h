// Output of a rendering, line by line, for tests that look at single lines.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace zorv::testing {

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace zorv::testing
