// Runs the fake portal on its own, for trying zorv by hand and for benchmarks:
//   fake_portal_server [port] [--tasks N] [--errors N] [--report-files SIZE,...] [--delay MS]
//                      [--huge-answer METHOD PATH SIZE [--sized]]
//                      [--answer METHOD PATH FILE]...
//   then   ZORV_HOST=http://127.0.0.1:PORT zorv ...
// --tasks seeds the lookup products and N plain tasks of Calveen Desktop (see
// task_routes.h); --errors the lookup products and N errors of Calveen Desktop (see
// error_routes.h); --report-files the lookup products and report R5000 of Calveen Desktop
// with one file per size, "file-1.bin" ... of SIZE bytes each, made on the fly (see
// report_routes.h); --delay makes every answer wait MS milliseconds; --huge-answer makes
// every request to METHOD PATH get a list page of SIZE bytes in JSON, made as it is sent
// and without a Content-Length (with one after --sized); --answer makes METHOD PATH
// answer every request with the JSON in FILE (for answers no route makes).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "fake_portal/error_routes.h"
#include "fake_portal/fake_portal.h"
#include "fake_portal/lookup_routes.h"
#include "fake_portal/report_routes.h"
#include "fake_portal/task_routes.h"

int main(int argc, char** argv) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  int port = 0, tasks = -1, errors = -1, delay = 0;
  std::string report_files;
  fake::Script huge{.content_type = "application/json", .times = -1, .chunked = true};
  std::string huge_method, huge_path;
  std::vector<std::vector<std::string>> answers;  // method, path, file
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--huge-answer" && i + 3 < argc) {
      huge_method = argv[++i];
      huge_path = argv[++i];
      huge.size = std::atoll(argv[++i]);
    } else if (arg == "--sized") huge.chunked = false;
    else if (arg == "--answer" && i + 3 < argc) {
      answers.push_back({argv[i + 1], argv[i + 2], argv[i + 3]});
      i += 3;
    } else if (arg == "--tasks" && i + 1 < argc) tasks = std::atoi(argv[++i]);
    else if (arg == "--errors" && i + 1 < argc) errors = std::atoi(argv[++i]);
    else if (arg == "--delay" && i + 1 < argc) delay = std::atoi(argv[++i]);
    else if (arg == "--report-files" && i + 1 < argc) report_files = argv[++i];
    else port = std::atoi(argv[i]);
  }
  fake::FakePortal portal(port);
  if (tasks >= 0) fake::tasks::SeedTasks(portal, tasks);
  if (errors >= 0) {
    if (tasks < 0) fake::lookup::SeedLookups(portal);
    fake::errors::SeedErrors(portal, errors);
  }
  if (!report_files.empty()) {
    if (tasks < 0 && errors < 0) fake::lookup::SeedLookups(portal);
    int n = 0;
    for (size_t start = 0; start < report_files.size();) {
      size_t comma = report_files.find(',', start);
      if (comma == std::string::npos) comma = report_files.size();
      char id[40];
      std::snprintf(id, sizeof id, "f0000000-0000-4000-8000-%012d", ++n);
      fake::reports::AddGeneratedFile(portal, "d0000000-0000-4000-8000-000000005000", 5000, id,
                                      "file-" + std::to_string(n) + ".bin",
                                      std::atoll(report_files.substr(start, comma - start).c_str()));
      start = comma + 1;
    }
  }
  for (const auto& answer : answers) {
    std::ifstream file(answer[2], std::ios::binary);
    std::stringstream body;
    body << file.rdbuf();
    portal.Enqueue(answer[0], answer[1], {.body = body.str(), .times = -1});
  }
  if (delay > 0) portal.DelayEveryAnswer(std::chrono::milliseconds(delay));
  if (!huge_path.empty()) {
    huge.body = R"({"totalCount":1,"value":[)";
    huge.repeat = R"({"taskID":"a0000000-0000-4000-8000-000000000001","taskNumber":1,"name":"Generated"},)";
    portal.Enqueue(huge_method, huge_path, huge);
  }
  std::cout << portal.BaseUrl() << std::endl;
  int sig = 0;
  sigwait(&set, &sig);
  return 0;
}
