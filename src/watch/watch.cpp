// The platform-neutral part of the project watcher: the rule that turns what
// a watcher has seen into the page's answer.

#include "watch/watch.h"

namespace quorvel::watch {

TreeChanges tree_changes(std::uint64_t since, const Snapshot& seen, Clock::time_point now) {
  if (seen.generation == 0) return {0, false};
  if (since > seen.generation) return {seen.generation, true};
  if (seen.generation == since) return {seen.generation, false};
  if (now - seen.last_change < kSettleTime) return {since, false};
  return {seen.generation, true};
}

}  // namespace quorvel::watch
