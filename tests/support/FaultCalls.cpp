// What both systems' fault tables decide alike: which call a plan fails.
#include "support/FaultCalls.h"

#include <utility>

namespace quor::test {

bool PlanFails(const FaultPlan& plan, FaultCount& count, std::string name, bool transfer, size_t bytes) {
  const uint64_t n = ++count.Calls;
  count.Names.push_back(name);
  if (plan.FailAt == 0 || n < plan.FailAt || (!plan.ForGood && n != plan.FailAt)) return false;
  if (plan.Kind == FaultKind::Short && (!transfer || bytes < 2)) return false;
  ++count.Failed;
  if (count.FirstFailed.empty()) count.FirstFailed = std::move(name);
  return true;
}

}  // namespace quor::test
