// libcurl, opened with dlopen on the first request instead of being linked:
// linking it would load its ~30 dependent libraries at every start of zorv,
// also for commands that never touch the network (--help, config).
// All code calls curl through the table below; the headers only give types.
#pragma once

#include <curl/curl.h>

#include <optional>
#include <string>

namespace zorv::curl {

struct Api {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_reset) easy_reset;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_multi_strerror) multi_strerror;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
  decltype(&::curl_share_init) share_init;
  decltype(&::curl_share_setopt) share_setopt;
  decltype(&::curl_share_cleanup) share_cleanup;
  decltype(&::curl_url) url;
  decltype(&::curl_url_set) url_set;
  decltype(&::curl_url_get) url_get;
  decltype(&::curl_url_cleanup) url_cleanup;
  decltype(&::curl_free) free;
};

// Opens `file` and resolves every function; throws HttpLibraryMissing naming the
// library, the reason and the package to install when it cannot. Does not initialise the library.
Api Load(const char* file);

// The process-wide table for "libcurl.so.4": loaded and globally initialised
// once, on the first call, from whichever thread comes first. Throws
// HttpLibraryMissing (every time) when the library is missing.
const Api& Library();

// The ASCII form of a host name written in Unicode ("例え.jp" -> "xn--r8jz45g.jp"),
// made by libcurl's international-name support as the connection would make it;
// none when it is not a valid international name. Throws HttpRequestError when
// libcurl is missing.
std::optional<std::string> AsciiHostName(const std::string& host);

}  // namespace zorv::curl
