/*
 * Times a program in a terminal by polling: both waits hand WaitUntil a condition that remembers
 * when a figure last changed, output size in one and CPU time in the other, and that holds once
 * the change is long enough ago.
 */
#include "pty_answers.h"

#include <optional>

#include "peer_programs.h"

namespace tessary::bench {

Answer WaitForAnswer(e2e::PtyTerminal& terminal, Clock::time_point start, std::size_t before,
                     const std::function<bool()>& ready, int timeoutMs) {
  Answer answer;
  std::size_t seen = before;
  Clock::time_point last = start;
  // Checked after every read of output and after every quiet pause of at most 20 ms.
  answer.complete = terminal.WaitUntil(
      [&] {
        const Clock::time_point now = Clock::now();
        const std::size_t size = terminal.Output().size();
        if (size != seen) {
          seen = size;
          last = now;
          return false;
        }
        // Bytes seen at 3 ms and 12 ms let this hold from 32 ms on, with 12 ms reported. Silence
        // alone never completes an answer, and `ready` is asked only once output is quiet.
        return seen != before && now - last >= kQuiet && (!ready || ready());
      },
      timeoutMs);
  // Without output `last` is still `start`, so a timeout then gives 0 ms and 0 bytes.
  answer.milliseconds = std::chrono::duration<double, std::milli>(last - start).count();
  answer.bytes = seen - before;
  return answer;
}

Answer TypeAndAnswer(e2e::PtyTerminal& terminal, std::string_view keys,
                     const std::function<bool()>& ready, int timeoutMs) {
  // Taken before typing, so that output arriving during Type counts too.
  const std::size_t before = terminal.Output().size();
  const Clock::time_point start = Clock::now();
  terminal.Type(keys);
  return WaitForAnswer(terminal, start, before, ready, timeoutMs);
}

bool WaitUntilIdle(e2e::PtyTerminal& terminal, pid_t pid, const std::function<bool()>& ready,
                   int stillMs, int timeoutMs) {
  std::optional<double> cpu;
  Clock::time_point still = Clock::now();
  return terminal.WaitUntil(
      [&] {
        if (ready && !ready()) return false;
        const std::optional<double> now = CpuSeconds(pid);
        if (!now) return true;  // no figures: ready is all there is to wait for
        // The first reading only sets the baseline, so even an idle process is watched for
        // stillMs.
        if (!cpu || *now != *cpu) {
          cpu = now;
          still = Clock::now();
          return false;
        }
        return Clock::now() - still >= std::chrono::milliseconds(stillMs);
      },
      timeoutMs);
}

}  // namespace tessary::bench
