// The named looks of the program's controls, each said once: the report handling gives a field or a row its
// look by one of these names, and the main screen and the dialogs draw it.
#pragma once

namespace kv::style {

// Read-only edits.
inline constexpr char Edit1Style1[] = "Edit1Style1";  // a main-screen value field; the DAB channel field
                                                      // while the device selects on the main screen
inline constexpr char Edit1Style2[] = "Edit1Style2";  // the DAB channel field otherwise
inline constexpr char Edit1Style3[] = "Edit1Style3";  // a dialog row
inline constexpr char Edit1Style4[] = "Edit1Style4";  // the selected dialog row

// The main screen's bar PBWiFi: how full the audio ring is, or (the form's own look) the link quality.
inline constexpr char ProgressBar1Style1[] = "ProgressBar1Style1";
inline constexpr char ProgressBarStyle[] = "progressbarstyle";

}  // namespace kv::style
