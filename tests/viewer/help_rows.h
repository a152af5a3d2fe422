#pragma once

#include <string>
#include <vector>

#include "viewer/viewer_state.h"

namespace tessary::viewer {

// The help text as the window shows it, rows 1 to 20 of the text window.
inline const std::vector<std::string> kHelpRows = {
    "",
    std::string(9, ' ') + "Tessary V1.4 " + std::string(17, ' ') + std::string(kMakerNotice),
    "",
    "Links are differentiated from normal text in that they appear in yellow",
    "letters as opposed to cyan. The current link appears on a brown background.",
    "You can change the default colours by invoking the program with command",
    "line switches; invoke the help file TESSHELP.TSY for more details about",
    "this option.",
    "",
    "You can navigate through the links by pressing the arrow keys; <PgUp> will",
    "take you to the first link on the screen, and <PgDn> will take you to the",
    "last link (normally the main menu). If you have a mouse, you can move",
    "through the links simply by moving the mouse. Pressing <ENTER> or the left",
    "mouse button will display the page corresponding to the current link.",
    "Pressing <ESC> or the right mouse button will terminate this Tessary",
    "session. Pressing <F1> will display this help screen.",
    "",
    "Pressing <F10> will enable you to shell out to DOS.",
    "",
    "Press any key or click the mouse to resume Tessary.",
};

}  // namespace tessary::viewer
