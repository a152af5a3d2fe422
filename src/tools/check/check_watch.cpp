#include "tools/check/check_watch.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/file_watch.h"
#include "text/terminal_text.h"
#include "tools/check/document_check.h"

namespace tessary::tools {

namespace {

constexpr std::string_view kDocumentExtension = ".tsy";
// A terminal's screen cleared, the cursor at its top.
constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";

// The files a run's names stand for: the file read, and for a name that could not
// be read, the document it would name once it is there too.
std::vector<std::string> FilesToFollow(const ToolContext& context,
                                       const std::vector<std::string>& filesRead) {
  std::vector<std::string> files;
  for (const std::string& read : filesRead) {
    std::string path = context.baseDirectory.empty() || read.starts_with('/')
                           ? read
                           : context.baseDirectory + "/" + read;
    if (!path.ends_with(kDocumentExtension)) {
      files.push_back(path + std::string(kDocumentExtension));
    }
    files.push_back(std::move(path));
  }
  return files;
}

// Ctrl-C as a readable descriptor while the check waits, so that it ends the wait
// and the program ends normally; the signal mask is as before afterwards.
class InterruptDescriptor {
 public:
  InterruptDescriptor() {
    sigemptyset(&interrupt_);
    sigaddset(&interrupt_, SIGINT);
    ::sigprocmask(SIG_BLOCK, &interrupt_, &before_);
    fd_ = ::signalfd(-1, &interrupt_, SFD_CLOEXEC | SFD_NONBLOCK);
  }
  ~InterruptDescriptor() {
    if (fd_ >= 0) ::close(fd_);
    ::sigprocmask(SIG_SETMASK, &before_, nullptr);
  }
  InterruptDescriptor(const InterruptDescriptor&) = delete;
  InterruptDescriptor& operator=(const InterruptDescriptor&) = delete;
  int Descriptor() const { return fd_; }

 private:
  sigset_t interrupt_{};
  sigset_t before_{};
  int fd_ = -1;
};

// Waits until one of the files changed (true), or Ctrl-C came (false), or a file's
// changes cannot be followed (false, with a line on err).
bool WaitForFileChange(const std::vector<std::string>& files, std::ostream& err, int interrupt) {
  std::vector<std::unique_ptr<platform::FileWatch>> watches;
  watches.reserve(files.size());
  for (const std::string& file : files) {
    auto watch = std::make_unique<platform::FileWatch>();
    if (!watch->Watch(file)) {
      err << "tessary: cannot follow changes to " << text::OutsideText(err, file) << ": "
          << watch->Error() << '\n';
      return false;
    }
    watches.push_back(std::move(watch));
  }
  std::vector<pollfd> ready;
  ready.reserve(watches.size() + 1);
  for (const auto& watch : watches) ready.push_back({watch->Descriptor(), POLLIN, 0});
  ready.push_back({interrupt, POLLIN, 0});
  for (;;) {
    std::int64_t now = platform::FileWatch::NowMs();
    int timeout = -1;
    for (const auto& watch : watches) {
      const int left = watch->MsUntilSettled(now);
      if (left >= 0) timeout = timeout < 0 ? left : std::min(timeout, left);
    }
    for (pollfd& entry : ready) entry.revents = 0;
    const int count = ::poll(ready.data(), ready.size(), timeout);
    if (count < 0 && errno != EINTR) return false;
    if (ready.back().revents != 0) {
      // Ctrl-C, taken here: it must not end the program once the mask is restored.
      signalfd_siginfo taken{};
      (void)!::read(interrupt, &taken, sizeof taken);
      return false;
    }
    now = platform::FileWatch::NowMs();
    bool changed = false;
    for (std::size_t i = 0; i < watches.size(); ++i) {
      if (ready[i].revents != 0) watches[i]->ReadEvents(now);
      changed = watches[i]->TakeSettled(now) || changed;
    }
    if (changed) return true;
  }
}

}  // namespace

int RunCheckWatching(const ToolContext& context, const std::vector<std::string>& names,
                     std::ostream& out, std::ostream& err, const ChangeWait& wait) {
  std::vector<std::string> filesRead;
  RunCheck(context, names, out, err, &filesRead);
  for (;;) {
    out.flush();
    const std::vector<std::string> files = FilesToFollow(context, filesRead);
    if (!wait(files, err)) return 0;
    if (text::MessageSinkOf(out) == text::MessageSink::Terminal) out << kClearScreen;
    out << kCheckedAgainLine << '\n';
    filesRead.clear();
    RunCheck(context, names, out, err, &filesRead);
  }
}

int RunCheckUntilInterrupted(const ToolContext& context, const std::vector<std::string>& names,
                             std::ostream& out, std::ostream& err) {
  // Before any thread starts (a large document is read by several), so that every
  // thread holds the signal off too.
  const InterruptDescriptor interrupt;
  return RunCheckWatching(context, names, out, err,
                          [&interrupt](const std::vector<std::string>& files, std::ostream& to) {
                            return WaitForFileChange(files, to, interrupt.Descriptor());
                          });
}

}  // namespace tessary::tools
