#include "tools/link_targets.h"

#include "document/page_record.h"
#include "tools/tool_viewer.h"
#include "viewer/document_name.h"
#include "viewer/link_selection.h"
#include "viewer/program_search.h"

namespace tessary::tools {

PageLinkTarget ResolvePageLink(const document::MemoryFile& index, std::string_view text) {
  PageLinkTarget target;
  target.record = viewer::FindPageRecord(index, text);
  if (target.record) return target;
  const auto records = static_cast<std::uint32_t>(index.RecordCount());
  for (std::uint32_t n = ReachableRecordCount(index); n < records; ++n) {
    if (document::ReadPageRecord(index, n).name == text) {
      target.beyondReach = true;
      break;
    }
  }
  return target;
}

ProgramLinkTarget ResolveProgramLink(platform::Machine& machine, std::string_view text) {
  ProgramLinkTarget target;
  const std::string searchList = viewer::ReadSearchList(machine);
  target.found = viewer::FindProgram(machine.Files(), viewer::WithoutExtension(text), searchList);
  target.command = viewer::ProgramCommand(machine.Files(), text, searchList,
                                          viewer::FindCommandInterpreter(machine));
  return target;
}

}  // namespace tessary::tools
