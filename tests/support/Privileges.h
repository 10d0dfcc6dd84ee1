#pragma once

#include <functional>

namespace testenv {

// What runWithoutPrivileges() returns when the attempt could not run as intended.
constexpr int kCannotDropPrivileges = 100;
constexpr int kAbnormalEnd = 101;

// Runs `attempt` where file permissions apply. Root ignores them, so under root
// the attempt runs in a child process that has become the unprivileged user
// "nobody" (which also drops every capability). Returns the attempt's result,
// which must be below kCannotDropPrivileges.
int runWithoutPrivileges(const std::function<int()> &attempt);

} // namespace testenv
