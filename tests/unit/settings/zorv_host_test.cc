#include <gtest/gtest.h>

#include "core/settings/cli_settings.h"
#include "core/settings/zorv_host.h"

namespace zorv {
namespace {

constexpr const char* kPlainHttp =
    "Plain http is only allowed for localhost. Use https so passwords and tokens are encrypted.";
constexpr const char* kCredentials = "The ZORV host must not contain credentials, a query or a fragment.";

TEST(ZorvHost, AcceptedValuesAndTheirNormalForm) {
  struct Case {
    const char* input;
    const char* normalized;
  };
  const Case cases[] = {
      {"https://EXAMPLE.com:443/", "https://example.com"},
      {"HTTPS://Example.COM", "https://example.com"},
      {"example.com", "https://example.com"},
      {"  zorv.example.com/portal/  ", "https://zorv.example.com/portal"},
      {"https://example.com/a//", "https://example.com/a"},
      {"https://example.com:8443/base", "https://example.com:8443/base"},
      {"https://example.com/a/./b/../c", "https://example.com/a/c"},
      {"http://localhost:5000", "http://localhost:5000"},
      {"http://LOCALHOST", "http://localhost"},
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8080"},
      {"http://127.45.3.9", "http://127.45.3.9"},
      {"http://[::1]:5000", "http://[::1]:5000"},
      {"http://[0:0:0:0:0:0:0:1]", "http://[::1]"},
      {"http://portal.localhost:8080", "http://portal.localhost:8080"},
      {"http://Dev.LocalHost", "http://dev.localhost"},
      {"http://localhost:80/", "http://localhost"},
      {"https://[2001:DB8::1]:443", "https://[2001:db8::1]"},
  };
  for (const auto& c : cases) {
    HostParseResult parsed = ZorvHost::TryParse(std::string(c.input));
    ASSERT_TRUE(parsed.Success) << c.input << ": " << parsed.Error.value_or("");
    EXPECT_EQ(parsed.Value->ToString(), c.normalized) << c.input;
    NormalizeResult normalized = CliSettings::NormalizeHost(std::string(c.input));
    EXPECT_TRUE(normalized.Success);
    EXPECT_EQ(normalized.Value, c.normalized) << c.input;
  }
}

TEST(ZorvHost, RefusedValuesWithTheirMessages) {
  struct Case {
    std::optional<std::string> input;
    std::string error;
  };
  const Case cases[] = {
      {std::nullopt, "The ZORV host is empty."},
      {"", "The ZORV host is empty."},
      {" \t ", "The ZORV host is empty."},
      {"http://example.com", kPlainHttp},
      {"http://10.0.0.1:8080", kPlainHttp},
      {"http://localhost.example.com", kPlainHttp},
      {"http://xlocalhost", kPlainHttp},
      {"http://[::2]", kPlainHttp},
      {"http://128.0.0.1", kPlainHttp},
      {"https://user:secret@example.com", kCredentials},
      {"https://user@example.com", kCredentials},
      {"https://example.com/?a=1", kCredentials},
      {"https://example.com?", kCredentials},
      {"https://example.com/#top", kCredentials},
      {"ftp://example.com", "'ftp://example.com' is not a valid http(s) URL."},
      {" ftp://x ", "' ftp://x ' is not a valid http(s) URL."},
      {"https://", "'https://' is not a valid http(s) URL."},
      {"https://:443", "'https://:443' is not a valid http(s) URL."},
      {"exa mple.com", "'exa mple.com' is not a valid http(s) URL."},
      {"example.com:port", "'example.com:port' is not a valid http(s) URL."},
      {"example.com:70000", "'example.com:70000' is not a valid http(s) URL."},
      {"https://[::1", "'https://[::1' is not a valid http(s) URL."},
      {"https://[zz::1]", "'https://[zz::1]' is not a valid http(s) URL."},
      {"https://example.com/a b", "'https://example.com/a b' is not a valid http(s) URL."},
      {"https://example.com\\evil", "'https://example.com\\evil' is not a valid http(s) URL."},
      {"1http://x", "'1http://x' is not a valid http(s) URL."},
  };
  for (const auto& c : cases) {
    HostParseResult parsed = ZorvHost::TryParse(c.input);
    EXPECT_FALSE(parsed.Success) << c.input.value_or("(none)");
    EXPECT_FALSE(parsed.Value.has_value());
    EXPECT_EQ(parsed.Error.value_or(""), c.error) << c.input.value_or("(none)");
    NormalizeResult normalized = CliSettings::NormalizeHost(c.input);
    EXPECT_FALSE(normalized.Success);
    EXPECT_EQ(normalized.Value, "");
    EXPECT_EQ(normalized.Error, c.error);
  }
}

TEST(ZorvHost, LoopbackHosts) {
  struct Case {
    const char* uri;
    bool loopback;
  };
  const Case cases[] = {
      {"https://localhost", true},       {"https://127.0.0.1", true},   {"https://127.255.255.254", true},
      {"https://[::1]", true},           {"https://a.localhost", true}, {"https://.localhost", true},
      {"https://localhost.com", false},  {"https://10.0.0.1", false},   {"https://[::ffff:7f00:1]", false},
      {"https://example.com", false},
  };
  for (const auto& c : cases) {
    std::optional<Uri> uri = Uri::Parse(c.uri);
    ASSERT_TRUE(uri) << c.uri;
    EXPECT_EQ(ZorvHost::IsLoopback(*uri), c.loopback) << c.uri;
  }
}

TEST(ZorvHost, SchemeAndAuthorityDropThePath) {
  HostParseResult parsed = ZorvHost::TryParse(std::string("https://Portal.example.com:8443/zorv/"));
  ASSERT_TRUE(parsed.Success);
  EXPECT_EQ(parsed.Value->SchemeAndAuthority(), "https://portal.example.com:8443");
  EXPECT_EQ(parsed.Value->path, "/zorv");
}

TEST(ZorvHost, HostNamesInUnicodeGiveTheAsciiFormTheConnectionUses) {
  struct Case {
    const char* input;
    std::optional<std::string> normalized;  // none: refused with `error`
    std::string error;
  };
  const Case cases[] = {
      {"https://例え.jp", "https://xn--r8jz45g.jp"},
      {"例え.jp/portal/", "https://xn--r8jz45g.jp/portal"},
      {"https://xn--r8jz45g.jp", "https://xn--r8jz45g.jp"},
      {"https://BÜCHER.example:8443", "https://xn--bcher-kva.example:8443"},
      {"https://bücher.example/", "https://xn--bcher-kva.example"},
      {"https://bu\u0308cher.example", "https://xn--bcher-kva.example"},  // u and a combining diaeresis
      {"http://例え.localhost:8080", "http://xn--r8jz45g.localhost:8080"},
      {"http://例え.jp", std::nullopt, kPlainHttp},
      {"https://user@例え.jp", std::nullopt, kCredentials},
      {"https://a\xff.jp", std::nullopt, "'https://a\xff.jp' is not a valid http(s) URL."},
      {"https://例 え.jp", std::nullopt, "'https://例 え.jp' is not a valid http(s) URL."},
  };
  for (const auto& c : cases) {
    HostParseResult parsed = ZorvHost::TryParse(std::string(c.input));
    if (c.normalized) {
      ASSERT_TRUE(parsed.Success) << c.input << ": " << parsed.Error.value_or("");
      EXPECT_EQ(parsed.Value->ToString(), *c.normalized) << c.input;
    } else {
      EXPECT_FALSE(parsed.Success) << c.input;
      EXPECT_EQ(parsed.Error.value_or(""), c.error) << c.input;
    }
  }
}

}  // namespace
}  // namespace zorv
