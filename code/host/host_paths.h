// Where the user's folders and the program itself are on this machine: HOME,
// the XDG variables and the program's own file.
#ifndef VEXO_HOST_PATHS_H
#define VEXO_HOST_PATHS_H

#include <string>

// Drops trailing '/' except the root's.
void host_trim_trailing(std::string& s);
// $HOME when absolute, else the password entry's home; no trailing '/'.
bool host_home_folder(std::string* out);
// The running program's own file (/proc/self/exe).
bool host_program_path(std::string* out);
// The XDG variable when it holds an absolute path, else HOME/below_home.
bool host_xdg_folder(const char* variable, const char* below_home, std::string* out);

#endif
