/*
 * Works out where page links and program links lead by calling the viewer's own lookup and search
 * functions, so that tools report what the viewer would do. Nothing is started here.
 */
#include "tools/link_targets.h"

#include <algorithm>

#include "viewer/launch/program_search.h"
#include "viewer/render/document_text.h"
#include "viewer/startup/document_name.h"

namespace tessary::tools {

PageLinkTarget ResolvePageLink(const document::PageLookup& pages, std::string_view text) {
  return PageLinkTarget{pages.Find(text)};
}

ProgramLinkTarget ResolveProgramLink(platform::Machine& machine, std::string_view text) {
  ProgramLinkTarget target;
  if (text.find('\0') != std::string_view::npos) {
    target.holdsNul = true;
    return target;
  }
  platform::DosFiles& files = machine.Files();
  target.found = viewer::FindProgram(files, viewer::WithoutExtension(text),
                                     viewer::ReadSearchList(machine), &target.passedOver);
  // Kept apart from the program's own list, because the interpreter matters only if the found file
  // turns out to be a batch file.
  std::vector<viewer::PassedOver> interpreterPassedOver;
  const std::optional<viewer::CommandInterpreter> interpreter =
      viewer::FindCommandInterpreter(machine, &interpreterPassedOver);
  target.command = viewer::CommandForFound(files, target.found, interpreter);
  if (!target.found.empty() && viewer::IsBatchFile(viewer::FullPath(files, target.found))) {
    for (viewer::PassedOver& passed : interpreterPassedOver) {
      // Both searches can meet the same file; it is listed once, at its place in the program
      // search.
      if (std::find(target.passedOver.begin(), target.passedOver.end(), passed) ==
          target.passedOver.end()) {
        target.passedOver.push_back(std::move(passed));
      }
    }
  }
  return target;
}

// The path is read as UTF-8 whatever the document's encoding, as it names a file on the host.
std::string DescribePassedOver(const viewer::PassedOver& passed) {
  return '"' + viewer::ShownUtf8(text::TextEncoding::Utf8, passed.path) +
         "\": " + std::string(platform::DescribeDistrust(passed.reason));
}

}  // namespace tessary::tools
