#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace tessary::text {

// Bytes that come from outside the program (file names, paths, the words of a
// command line) in a message on standard output or standard error. A terminal
// would act on the control bytes among them (a name can retitle the window, move
// the cursor or ring the bell), so on a terminal they are written as visible
// escapes, as ls does; to a pipe or a file they go as they are, so that editors
// and scripts read the very names.
//
// The escaped form: every byte of a C0 control (00h-1Fh), DEL (7Fh), a C1 control
// (U+0080-U+009F, two bytes in UTF-8) or a sequence that is no well-formed UTF-8
// is written as "\x" and two lower-case hexadecimal digits; the backslash itself as
// "\\"; every other character as it is. So "e\x1b]2;X\x07f" reads back unambiguously.
std::string EscapedForTerminal(std::string_view bytes);

// Where a message stream goes. The owner of the stream finds out (isatty) and marks
// it; an unmarked stream counts as a file.
enum class MessageSink { File, Terminal };
void MarkMessageSink(std::ostream& stream, MessageSink sink);
MessageSink MessageSinkOf(std::ostream& stream);

// The outside bytes as a message to that sink carries them.
std::string OutsideText(MessageSink sink, std::string_view bytes);
std::string OutsideText(std::ostream& stream, std::string_view bytes);
// Writes them so to the stream.
void WriteOutsideText(std::ostream& stream, std::string_view bytes);

}  // namespace tessary::text
