#include "viewer/document_name.h"

namespace tessary::viewer {

std::string WithoutExtension(std::string_view name) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t leafStart = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = name.find('.', leafStart);
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

}  // namespace tessary::viewer
