#pragma once

#include <string>
#include <string_view>

namespace tessary::platform {

// Whether a file found by a program search may be run by this process: one that
// nobody but the user (the effective user) or root could have put there or changed.
enum class Distrust {
  None,                   // it may run
  Missing,                // nothing of that name (or a component is no directory)
  NotRegular,             // a directory, a device, a FIFO...
  OwnedByOther,           // the file belongs to someone else
  WritableByOthers,       // group or others may write the file
  LinkOwnedByOther,       // a symbolic link on the way belongs to someone else
  DirectoryOwnedByOther,  // a directory on the way belongs to someone else
  DirectoryWritable,      // a directory on the way that group or others may write, not sticky
  TooManyLinks,           // a loop of links, or a chain too long to follow
};

// Judges the file at `path` (absolute, or relative to the process's current
// directory) by walking it from the root one component at a time, never following
// anything unjudged:
// - every directory on the way, those reached through links included, is owned by
//   the user or root and is not writable by group or others unless it is sticky;
// - every symbolic link on the way is owned by the user or root, and so is judged
//   itself as well as what it points to;
// - the file is a regular file owned by the user or root, not writable by group or
//   others.
// A sticky directory that others may write lets them add names but not replace
// this user's files; the file's own owner is what matters there.
Distrust JudgeRunnable(std::string_view path);

// The reason as it is told to an author: "owned by another user", "writable by
// others", "in a directory others can write to"... Empty for None.
std::string_view DescribeDistrust(Distrust distrust);

}  // namespace tessary::platform
