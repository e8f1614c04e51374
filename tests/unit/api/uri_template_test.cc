/*
 * Checks ExpandUriTemplate, which takes a template and a lookup callback returning the named
 * UriValue or null. The cases cover the expansions the operations use and the syntax it must
 * reject.
 */
#include "api/runtime/uri_template.h"

#include <gtest/gtest.h>

#include <map>

namespace zorv {
namespace {

TEST(UriTemplate, ExpandsTheSubsetTheOperationsUse) {
  const Guid id = *Guid::Parse("0F8FAD5B-D9CB-469F-A165-70867728950E");
  const std::map<std::string, UriValue, std::less<>> values = {
      {"baseurl", std::string("https://zorv.example/base path")},
      {"mergedTask%2Did", id},
      {"name", std::string("a/b c?&=ä")},
      {"flag", true},
      {"off", false},
      {"n", int32_t{-42}},
      {"reserved", std::string("50%25 off:/?#")},
  };
  // A null result means the variable is undefined, and the expansion leaves it out:
  // "{?missing*,other*}" expands to just "/x".
  auto lookup = [&](std::string_view name) -> const UriValue* {
    auto it = values.find(name);
    return it == values.end() ? nullptr : &it->second;
  };
  struct Case {
    std::string tmpl;
    std::string expected;
  };
  // Simple {name} escapes reserved characters and the UTF-8 bytes of "ä"; {+var} keeps reserved
  // characters and existing %25 but still encodes the space; a Guid expands in lower case;
  // booleans expand as true and false.
  const Case cases[] = {
      {"{+baseurl}/api", "https://zorv.example/base%20path/api"},
      {"{+baseurl}/api/tasks/{mergedTask%2Did}",
       "https://zorv.example/base%20path/api/tasks/0f8fad5b-d9cb-469f-a165-70867728950e"},
      {"/x/{name}", "/x/a%2Fb%20c%3F%26%3D%C3%A4"},
      {"/x/{+reserved}", "/x/50%25%20off:/?#"},
      {"/x{?flag*,missing*,n*,off*}", "/x?flag=true&n=-42&off=false"},
      {"/x{?missing*,other*}", "/x"},
      {"/x{?name*}", "/x?name=a%2Fb%20c%3F%26%3D%C3%A4"},
      {"/x/{n}/y", "/x/-42/y"},
      {"/plain", "/plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandUriTemplate(c.tmpl, lookup), c.expected) << c.tmpl;
}

TEST(UriTemplate, RefusesWhatItDoesNotSupport) {
  auto none = [](std::string_view) -> const UriValue* { return nullptr; };
  // Fragment, path and matrix operators, a prefix modifier, an empty expression and an unclosed
  // brace all throw std::invalid_argument.
  for (const char* bad : {"/x{unclosed", "/x{#frag}", "/x{/path}", "/x{;matrix}", "/x{var:3}", "/x{}"})
    EXPECT_THROW(ExpandUriTemplate(bad, none), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace zorv
