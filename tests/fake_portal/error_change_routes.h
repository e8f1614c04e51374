// The changing routes of application errors: the history comment, the merge and the
// five batch changes (set-status, set-type, set-component, assign-developer,
// set-task), which store what they change in Data()["applicationErrors"] the way the
// error routes read it back. Every accepted change is noted, in order, in
// Data()["errorChanges"] as {"step", "ids", "comment" (when sent)}; a merge as
// {"step": "merge", "target", "sources"}. Fake-only tables for failures:
//   "errorChangeFaults": {"<step>": {"status": s} | {"failedCount": n, "errors": [...]}}:
//      the step's request is answered with that problem status or that refusal;
//   "refuseError": {"<error id>": "text"}: a batch names the error as failed with the text;
//   "ignoreChange": {"<error id>": ["<step>", ...]}: the step is accepted for the error
//      but not stored;
//   "mergeErrors": [...]: the merge answers these texts and changes nothing.
// Steps are the path names: "set-status", "set-type", "set-component",
// "assign-developer", "set-task".
#pragma once

#include "fake_portal/fake_portal.h"

namespace fake::error_change {

// The batch changes noted so far: the step names in order.
std::vector<std::string> Steps(FakePortal& portal);

}  // namespace fake::error_change
