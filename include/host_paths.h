// Where the user's folders are on this machine: HOME and the XDG variables.
#ifndef VEXO_HOST_PATHS_H
#define VEXO_HOST_PATHS_H

#include <string>

// Drops trailing '/' except the root's.
void host_trim_trailing(std::string& s);
// $HOME when absolute, else the password entry's home; no trailing '/'.
bool host_home_folder(std::string* out);
// The XDG variable when it holds an absolute path, else HOME/below_home.
bool host_xdg_folder(const char* variable, const char* below_home, std::string* out);

#endif
