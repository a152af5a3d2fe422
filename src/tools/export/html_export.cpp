/*
 * Renders a loaded document as linked HTML pages and writes them to a directory. RunHtml loads the
 * document, BuildSite outlines it once and makes one file per outlined page, and the helpers work
 * downwards from page to line to link. The whole site is in memory as name and content pairs
 * before the first file is written. Links lead to the right files because both sides take their
 * names from PageFileName.
 */
#include "tools/export/html_export.h"

#include <filesystem>
#include <optional>

#include "document/document_format.h"
#include "platform/whole_new_file.h"
#include "text/terminal_text.h"
#include "tools/check/document_outline.h"
#include "tools/export/html_text.h"
#include "tools/link_targets.h"
#include "viewer/render/document_text.h"

namespace tessary::tools {

namespace {

// The document's name: UTF-8, as file names mostly are, shows as its characters.
std::string DocumentNameHtml(std::string_view name) {
  // The encoding is chosen from the file name itself, not from the document, whose text may be in
  // another one.
  const text::TextEncoding encoding = viewer::FileNameEncoding(name);
  return HtmlText(encoding, viewer::ShownName(encoding, name, TextLine::kCapacity));
}

// A page name or link text kept in 40 bytes, as it shows.
std::string NameHtml(const ToolViewer& viewer, std::string_view name) {
  const text::TextEncoding encoding = viewer.state.documentEncoding;
  return HtmlText(encoding, viewer::ShownName(encoding, name, PageName::kCapacity));
}

// Looks up the cut text, not the full one, so a long link finds the page that its entry in the
// link table would find. The cut form is also what shows, whether or not a page is found.
std::string PageLink(ToolViewer& viewer, std::string_view text) {
  const PageName stored(text);  // the link table keeps 40 characters
  const PageLinkTarget target = ResolvePageLink(viewer.state.Pages, stored.View());
  if (!target.record) {
    // The viewer shows the home page for a name it does not find.
    return "<a class=\"missing\" href=\"index.html\" title=\"no such page: the home page\">" +
           NameHtml(viewer, stored.View()) + "</a>";
  }
  // Made from the found record and that page's own name, not from the link's spelling, because it
  // must equal the name BuildSite gives the file. It holds only ASCII letters, digits, hyphens and
  // a dot, so it goes into the attribute without escaping.
  const std::string file = PageFileName(*target.record, viewer.Page(*target.record).name.View());
  return "<a href=\"" + file + "\">" + NameHtml(viewer, stored.View()) + "</a>";
}

// Each segment is escaped on its own before the tags go round it; escaping the joined line instead
// would turn the tags into visible text.
std::string LineHtml(ToolViewer& viewer, std::string_view line) {
  std::string html;
  for (const document::LineSegment& segment : document::SplitLine(line)) {
    switch (segment.kind) {
      case document::SegmentKind::PlainText:
        html += HtmlText(viewer.state.documentEncoding, segment.text);
        break;
      case document::SegmentKind::PageLink:
        html += PageLink(viewer, segment.text);
        break;
      case document::SegmentKind::ProgramLink:
        // The PageName is a temporary that cuts the text. Its view stays valid until the end of
        // this statement, by when NameHtml has returned a string of its own.
        html += "<code class=\"program\">" + NameHtml(viewer, PageName(segment.text).View()) +
                "</code>";
        break;
    }
  }
  return html;
}

std::string PageHtml(ToolViewer& viewer, const DocumentOutline& outline, const DocumentPage& page) {
  const std::string name = NameHtml(viewer, page.index.name.View());
  std::string html = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + name +
                     " - " + DocumentNameHtml(viewer.state.DocumentName.View()) +
                     "</title>\n<link rel=\"stylesheet\" href=\"" + std::string(kStyleSheetName) +
                     "\">\n</head>\n<body>\n<main>\n<h1>" + name + "</h1>\n<pre>";
  // endText is one past the last line, so a page whose firstText equals endText gets an empty pre
  // element.
  for (std::size_t n = page.firstText; n < page.endText; ++n) {
    // The empty line that a final end-of-file mark forms is no text of the author's.
    if (outline.lines[n].endOfFileLine) continue;
    html += LineHtml(viewer, outline.lines[n].text) + '\n';
  }
  html += "</pre>\n";
  if (page.index.name != viewer.state.HomePageName) {
    html += "<p class=\"home\"><a href=\"index.html\">" +
            NameHtml(viewer, viewer.state.HomePageName.View()) + "</a></p>\n";
  }
  return html + "</main>\n</body>\n</html>\n";
}

}  // namespace

std::vector<SiteFile> BuildSite(ToolViewer& viewer) {
  const DocumentOutline outline = OutlineDocument(viewer);
  std::vector<SiteFile> files;
  for (const DocumentPage& page : outline.pages) {
    // The record number in the file name keeps pages of the same name apart, e.g.
    // page-2-notes.html and page-5-notes.html.
    files.push_back(
        {PageFileName(page.record, page.index.name.View()), PageHtml(viewer, outline, page)});
  }
  files.push_back({std::string(kStyleSheetName), StyleSheet(viewer.state.Colours)});
  return files;
}

int RunHtml(const ToolContext& context, std::string_view name, std::string_view directory,
            std::ostream& err) {
  ToolViewer viewer(context, 25);
  // Loading comes before any work on the directory, so a document that fails here leaves no new
  // directory behind.
  if (const std::optional<int> status = LoadPagesOrSay(viewer, name, err)) return *status;
  std::filesystem::path site(directory);
  if (site.is_relative() && !context.baseDirectory.empty()) {
    site = std::filesystem::path(context.baseDirectory) / site;
  }
  std::error_code error;
  std::filesystem::create_directories(site, error);
  // A directory that already exists is no error. The second test catches a name that is no
  // directory although no error was set, and the message then uses its fixed text.
  if (error || !std::filesystem::is_directory(site)) {
    err << "tessary: cannot make the directory " << text::OutsideText(err, directory) << ": "
        << (error ? error.message() : "a file has that name") << '\n';
    return 2;
  }
  // The directory may be shared: each file is a new one of ours, renamed into place,
  // so that nothing planted at its name is written through.
  for (const SiteFile& file : BuildSite(viewer)) {
    const std::string path = (std::filesystem::path(directory) / file.name).string();
    // The first failure ends the run. Files written before it stay, so a status of 2 can leave
    // part of a site in the directory.
    if (!platform::WriteWholeNewFile(viewer.machine.Files(), path, file.content)) {
      err << "tessary: cannot write " << text::OutsideText(err, path) << '\n';
      return 2;
    }
  }
  return 0;
}

}  // namespace tessary::tools
