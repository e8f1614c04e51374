/* The least any client built on libcurl needs for requests made one after
   another: load the library, then GET each address in turn over one handle,
   discarding the answers. The benchmarks compare zorv's views with it. */
#include <curl/curl.h>

static size_t discard(char* data, size_t size, size_t count, void* user) {
  (void)data;
  (void)user;
  return size * count;
}

int main(int argc, char** argv) {
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return 1;
  CURL* easy = curl_easy_init();
  if (!easy) return 1;
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
  for (int i = 1; i < argc; ++i) {
    curl_easy_setopt(easy, CURLOPT_URL, argv[i]);
    if (curl_easy_perform(easy) != CURLE_OK) return 1;
  }
  curl_easy_cleanup(easy);
  curl_global_cleanup();
  return 0;
}
