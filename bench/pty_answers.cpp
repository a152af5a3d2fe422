/*
 * Times a program's answer on a pseudo-terminal by watching its output grow and then fall quiet.
 * TypeAndAnswer notes the output size and the time before it types, so that even an immediate
 * reply is counted in full.
 */
#include "pty_answers.h"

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
        // New output restarts the quiet period, and `ready` is asked only once that period has
        // passed.
        if (size != seen) {
          seen = size;
          last = now;
          return false;
        }
        return seen != before && now - last >= kQuiet && (!ready || ready());
      },
      timeoutMs);
  // Runs to the last growth seen: output at 3 ms and 8 ms gives 8, though the wait lasts until at
  // least 28 ms. After a timeout it covers what had come by then.
  answer.milliseconds = std::chrono::duration<double, std::milli>(last - start).count();
  answer.bytes = seen - before;
  return answer;
}

Answer TypeAndAnswer(e2e::PtyTerminal& terminal, std::string_view keys,
                     const std::function<bool()>& ready, int timeoutMs) {
  const std::size_t before = terminal.Output().size();
  const Clock::time_point start = Clock::now();
  terminal.Type(keys);
  return WaitForAnswer(terminal, start, before, ready, timeoutMs);
}

}  // namespace tessary::bench
