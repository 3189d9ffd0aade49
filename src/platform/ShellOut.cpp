// The shell-out on any system: the first interpreter that can be run here,
// run to its end.
#include "platform/ShellOut.h"

#include "platform/ShellOutSystem.h"

namespace quor {

InterpreterRun RunCommandInterpreter() {
  InterpreterRun run{false, {}, 0};
  for (const std::string& candidate : SysInterpreterCandidates()) {
    if (candidate.empty()) continue;
    run.Program = candidate;
    const std::string path = SysRunnableHere(candidate, run.SysError);
    if (path.empty()) continue;
    const SpawnResult spawned = SwapSpawn(path, "");
    if (spawned.Started) {
      run.Started = true;
      break;
    }
    run.SysError = spawned.SysError;
  }
  return run;
}

}  // namespace quor
