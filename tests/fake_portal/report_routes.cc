/*
 * Keeps generated error-report files as rows in the portal data and streams their bodies on demand
 * instead of holding them in memory. AddGeneratedFile seeds the report row when it is absent,
 * lists the file under "reportFiles" and records its size and body kind under "generatedFiles".
 * Serve later reads that record and installs a content provider that writes Pattern() bytes piece
 * by piece. Each portal has one Progress, kept outside the data lock, which counts the bytes sent
 * across all files and holds the release flag for stalled bodies. Every AddGeneratedFile call
 * resets it.
 */
#include "fake_portal/report_routes.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "fake_portal/lookup_routes.h"

namespace fake::reports {
namespace {

// Largest piece written per provider call, whatever length the server offers.
constexpr size_t kChunk = 64 * 1024;

struct Progress {
  std::atomic<int64_t> sent{0};
  std::atomic<bool> released{false};
};

std::mutex g_mutex;
// Keyed by portal address. Map nodes do not move when others are added, so the reference
// ProgressOf returns stays valid while a provider holds it.
std::map<const FakePortal*, Progress> g_progress;

Progress& ProgressOf(const FakePortal& portal) {
  std::lock_guard lock(g_mutex);
  return g_progress[&portal];
}

// Indexed by the Body enumerators in order, so Whole, Break and Stall are stored as "whole",
// "break" and "stall".
const char* const kBodyNames[] = {"whole", "break", "stall"};

}  // namespace

// Offsets 0, 1 and 4096 give 'a', 'h' and 'v'. The offset/4096 term shifts the letter sequence
// after every 4096 bytes.
char Pattern(int64_t offset) { return static_cast<char>('a' + (offset * 7 + offset / 4096) % 26); }

void AddGeneratedFile(FakePortal& portal, const std::string& report_id, int number, const std::string& file_id,
                      const std::string& name, int64_t size, Body body) {
  Progress& progress = ProgressOf(portal);
  progress.sent = 0;
  progress.released = false;
  std::lock_guard lock(portal.DataMutex());
  Json& data = portal.Data();
  Json& reports = data["errorReports"];
  const bool known = std::any_of(reports.begin(), reports.end(), [&](const Json& row) {
    return row.value("applicationErrorReportID", "") == report_id;
  });
  if (!known)
    reports.push_back({{"applicationErrorReportID", report_id},
                       {"ticketID", number},
                       {"applicationErrorID", "e5a6b7c8-d9e0-4f1a-9b2c-3d4e5f6a7b8c"},
                       {"applicationErrorNumber", 90},
                       {"exceptionMessage", "Report with generated files"},
                       {"hasFiles", true},
                       {"reportTime", "2026-04-02T10:00:00Z"},
                       {"productID", lookup::kDesktop}});
  const size_t dot = name.rfind('.');
  Json row = {{"additionalErrorFilesID", file_id},
              {"filename", dot == std::string::npos ? name : name.substr(0, dot)},
              {"fileExtension", dot == std::string::npos ? "" : name.substr(dot)},
              {"fileType", "ExceptionFile"}};
  // Sizes above INT32_MAX are listed without "fileSizeInBytes".
  if (size <= INT32_MAX) row["fileSizeInBytes"] = size;
  data["reportFiles"][report_id].push_back(row);
  data["generatedFiles"][file_id] = {{"size", size}, {"body", kBodyNames[static_cast<int>(body)]}};
}

bool Serve(FakePortal& portal, const std::string& file_id, httplib::Response& res) {
  int64_t size = 0;
  std::string body;
  {
    std::lock_guard lock(portal.DataMutex());
    const Json& files = portal.Data()["generatedFiles"];
    if (!files.contains(file_id)) return false;
    size = files[file_id]["size"].get<int64_t>();
    body = files[file_id]["body"].get<std::string>();
  }
  res.set_header("Content-Disposition", "attachment; filename=\"" + file_id + "\"");
  // The server takes a provider of no length for a body that runs until the connection closes.
  if (size == 0) {
    res.set_content("", "application/octet-stream");
    return true;
  }
  Progress& progress = ProgressOf(portal);
  // Break and Stall send only the first half: for size 10 the stop is 5, and for size 7 it is 3.
  const int64_t stop = body == "whole" ? size : size / 2;
  auto provider = [&progress, size, stop, body](size_t offset, size_t length, httplib::DataSink& sink) {
    if (static_cast<int64_t>(offset) >= stop) {
      if (body == "break") return false;  // the connection closes midway
      // Stalled: nothing more until released, the client leaves or the portal stops.
      const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      // Polls every 5 ms and gives up after 60 seconds or once the client stops reading. Unless
      // released by then, the body ends short.
      while (!progress.released.load() && sink.is_writable() && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (!progress.released.load()) return false;
    }
    // A piece ends at the earliest of the chunk limit, the file end and, before the stop, the stop
    // itself. For a stalling size-10 file, offset 0 gives bytes 0 to 4, and after release offset 5
    // gives bytes 5 to 9.
    const int64_t end = std::min<int64_t>(
        {static_cast<int64_t>(offset + std::min(length, kChunk)), size,
         static_cast<int64_t>(offset) < stop ? stop : size});
    std::string chunk(static_cast<size_t>(end - static_cast<int64_t>(offset)), '\0');
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = Pattern(static_cast<int64_t>(offset + i));
    if (!sink.write(chunk.data(), chunk.size())) return false;
    progress.sent += static_cast<int64_t>(chunk.size());
    return true;
  };
  res.set_content_provider(static_cast<size_t>(size), "application/octet-stream", provider);
  return true;
}

int64_t Sent(const FakePortal& portal) { return ProgressOf(portal).sent.load(); }

void ReleaseStalled(FakePortal& portal) { ProgressOf(portal).released.store(true); }

}  // namespace fake::reports
