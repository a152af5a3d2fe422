/*
 * Answers where a link leads by handing its text to the viewer's own lookups, without following
 * the link.
 */
#include "tools/link_targets.h"

#include "viewer/document_name.h"
#include "viewer/program_search.h"

namespace tessary::tools {

PageLinkTarget ResolvePageLink(const document::PageLookup& pages, std::string_view text) {
  return PageLinkTarget{pages.Find(text)};
}

ProgramLinkTarget ResolveProgramLink(platform::Machine& machine, std::string_view text) {
  ProgramLinkTarget target;
  const std::string searchList = viewer::ReadSearchList(machine);
  // The search gets the name without its extension, the command builder the full text; both use
  // the one list read above.
  target.found = viewer::FindProgram(machine.Files(), viewer::WithoutExtension(text), searchList);
  target.command = viewer::ProgramCommand(machine.Files(), text, searchList,
                                          viewer::FindCommandInterpreter(machine));
  return target;
}

}  // namespace tessary::tools
