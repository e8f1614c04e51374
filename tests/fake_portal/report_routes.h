// Error-report files whose bodies are made on the fly, of any size: for downloads
// that must not depend on memory, break off midway or stall after part of the body.
// The download route of routes_generated.cc serves them; tests and benchmarks seed
// them here and watch how much of a body has gone out.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "fake_portal/fake_portal.h"

namespace fake::reports {

enum class Body {
  Whole,  // every byte
  Break,  // half of it, then the connection is closed
  Stall,  // half of it, then nothing until ReleaseStalled or the client leaves
};

// Seeds report `report_id` (number `number`, of the seeded error E90 and product
// Calveen Desktop) when it is not there yet, and lists a file on it whose body is made
// on the fly: `size` bytes of Pattern(). `name` is split at its last "." into
// "filename" and "fileExtension" as the portal lists them.
void AddGeneratedFile(FakePortal& portal, const std::string& report_id, int number, const std::string& file_id,
                      const std::string& name, int64_t size, Body body = Body::Whole);

// Byte `offset` of every generated body.
char Pattern(int64_t offset);

// Serves the generated body of `file_id`; false when there is none.
bool Serve(FakePortal& portal, const std::string& file_id, httplib::Response& res);

// Bytes of generated bodies sent so far, all files together.
int64_t Sent(const FakePortal& portal);
// Lets stalled bodies go on.
void ReleaseStalled(FakePortal& portal);

}  // namespace fake::reports
