/*
 * Binds libcurl's functions at run time into a table of function pointers and shares one such
 * table across the process. Load resolves each symbol or throws HttpLibraryMissing. Library loads
 * and globally initialises once, then hands back the cached table or rethrows the cached failure
 * on every call. AsciiHostName uses the table's URL parser to convert a Unicode host name.
 */
#include "api/runtime/curl_loader.h"

#include <dlfcn.h>
#include <locale.h>

#include <mutex>
#include <string>

#include "api/errors.h"

namespace zorv::curl {
namespace {

constexpr const char* kLibrary = "libcurl.so.4";
constexpr const char* kInstall = " Install the Debian package libcurl4 to reach the ZORV.";

// Casts the symbol to the slot's own pointer type, so each table member keeps the exact signature
// declared in the header; a missing symbol is reported with both the file and the function name.
template <class F>
void Resolve(void* handle, const char* file, const char* name, F& slot) {
  void* symbol = dlsym(handle, name);
  if (!symbol)
    throw HttpLibraryMissing(std::string("The HTTP library ") + file + " lacks the function " + name + "." + kInstall);
  slot = reinterpret_cast<F>(symbol);
}

}  // namespace

Api Load(const char* file) {
  // The handle is never closed: the table lives as long as the process. Functions of the
  // thirty libraries behind it are bound on their first call, as for a program linked
  // with them: binding all of them now costs a fifth of the load.
  void* handle = dlopen(file, RTLD_LAZY | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    throw HttpLibraryMissing(std::string("Cannot load the HTTP library ") + file + " (" +
                             (reason ? reason : "unknown reason") + ")." + kInstall);
  }
  // Value-initialised so every pointer starts null; each Resolve either fills its slot or throws,
  // so a returned table has no null entry.
  Api api{};
  Resolve(handle, file, "curl_global_init", api.global_init);
  Resolve(handle, file, "curl_easy_init", api.easy_init);
  Resolve(handle, file, "curl_easy_cleanup", api.easy_cleanup);
  Resolve(handle, file, "curl_easy_reset", api.easy_reset);
  Resolve(handle, file, "curl_easy_setopt", api.easy_setopt);
  Resolve(handle, file, "curl_easy_getinfo", api.easy_getinfo);
  Resolve(handle, file, "curl_easy_strerror", api.easy_strerror);
  Resolve(handle, file, "curl_multi_init", api.multi_init);
  Resolve(handle, file, "curl_multi_cleanup", api.multi_cleanup);
  Resolve(handle, file, "curl_multi_add_handle", api.multi_add_handle);
  Resolve(handle, file, "curl_multi_remove_handle", api.multi_remove_handle);
  Resolve(handle, file, "curl_multi_perform", api.multi_perform);
  Resolve(handle, file, "curl_multi_poll", api.multi_poll);
  Resolve(handle, file, "curl_multi_info_read", api.multi_info_read);
  Resolve(handle, file, "curl_multi_strerror", api.multi_strerror);
  Resolve(handle, file, "curl_slist_append", api.slist_append);
  Resolve(handle, file, "curl_slist_free_all", api.slist_free_all);
  Resolve(handle, file, "curl_share_init", api.share_init);
  Resolve(handle, file, "curl_share_setopt", api.share_setopt);
  Resolve(handle, file, "curl_share_cleanup", api.share_cleanup);
  Resolve(handle, file, "curl_url", api.url);
  Resolve(handle, file, "curl_url_set", api.url_set);
  Resolve(handle, file, "curl_url_get", api.url_get);
  Resolve(handle, file, "curl_url_cleanup", api.url_cleanup);
  Resolve(handle, file, "curl_free", api.free);
  return api;
}

const Api& Library() {
  static std::once_flag once;
  static Api api{};
  static std::string failure;
  static bool missing = false;
  // A HttpLibraryMissing thrown inside is caught here, so the flag is still set and every later
  // call sees the same outcome without loading again.
  std::call_once(once, [] {
    try {
      api = Load(kLibrary);
      CURLcode code = api.global_init(CURL_GLOBAL_DEFAULT);
      // A failed global init keeps the resolved table but records its message, so every later call
      // throws HttpRequestError instead.
      if (code != CURLE_OK)
        failure = std::string("The HTTP library could not be initialised: ") + api.easy_strerror(code);
    } catch (const HttpLibraryMissing& e) {
      failure = e.what();
      missing = true;
    }
  });
  if (missing) throw HttpLibraryMissing(failure);
  if (!failure.empty()) throw HttpRequestError(failure);
  return api;
}

std::optional<std::string> AsciiHostName(const std::string& host) {
  const Api& c = Library();
  // The name is handed over as UTF-8 whatever the process locale says; the
  // locale is switched for this thread only.
  locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (!utf8) throw HttpRequestError("The C.UTF-8 locale is missing; host names in Unicode cannot be converted.");
  locale_t previous = uselocale(utf8);
  CURLU* url = c.url();
  char* ascii = nullptr;
  bool ok = url && c.url_set(url, CURLUPART_URL, ("https://" + host + "/").c_str(), 0) == CURLUE_OK &&
            c.url_get(url, CURLUPART_HOST, &ascii, CURLU_PUNYCODE) == CURLUE_OK;
  std::optional<std::string> result;
  if (ok && ascii) result = std::string(ascii);
  // Cleanup runs whether or not the conversion worked, and the thread's previous locale is
  // restored before the UTF-8 one is freed, since a locale still in use must not be freed.
  if (ascii) c.free(ascii);
  if (url) c.url_cleanup(url);
  uselocale(previous);
  freelocale(utf8);
  return result;
}

}  // namespace zorv::curl
