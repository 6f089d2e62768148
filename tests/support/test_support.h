// Helpers shared by the test suites.
#ifndef VEXO_TEST_SUPPORT_H
#define VEXO_TEST_SUPPORT_H

#include "foundation/memory_device.h"

#include <string>
#include <sys/types.h>
#include <vector>

// A data device over bytes in memory whose reads and writes can be made to
// fail after a number of bytes, for failure paths.
class MEMORY_DEVICE : public MEMORY_DATA_DEVICE {
public:
    // Reads and writes fail once this many bytes have moved (-1: never).
    long limit = -1;
    // The largest length one read asked for.
    INT_S32 largest_read = 0;

    MEMORY_DEVICE() = default;
    explicit MEMORY_DEVICE(std::vector<unsigned char> b) : MEMORY_DATA_DEVICE(std::move(b)) {}

    INT_S32 read(void* buffer, INT_S32 length) override;
    INT_S32 write(const void* buffer, INT_S32 length) override;

private:
    long moved = 0;
    INT_S32 allowed(INT_S32 length);
};

// A temporary folder that is removed with everything in it.
class TEMP_DIR {
public:
    TEMP_DIR();
    ~TEMP_DIR();
    const std::string& path() const { return dir; }
    std::string file(const std::string& name) const { return dir + "/" + name; }

private:
    std::string dir;
};

// Points HOME and the XDG variables at a temporary folder for the life of
// the object, so nothing outside it is touched.
class TEMP_HOME {
public:
    TEMP_HOME();
    ~TEMP_HOME();
    const std::string& path() const { return home.path(); }

private:
    TEMP_DIR home;
    std::vector<std::pair<std::string, std::string>> saved;
};

std::vector<unsigned char> read_file_bytes(const std::string& path);
bool write_file_bytes(const std::string& path, const std::vector<unsigned char>& bytes);
std::string read_file_text(const std::string& path);
// Every character of text spelled as one wide-character run, as stored
// text may spell it (a hostile package spelling "..", "/" and the rest).
std::string escaped(const std::string& text);
// The names in a folder, without "." and "..", in the folder's own order.
std::vector<std::string> names_in(const std::string& dir);

// Starts a program with arguments and the given extra environment, its
// standard input empty and its output into the two files; -1 when it could
// not start.
pid_t start_process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::string& out_path, const std::string& err_path);
// The same, its standard output onto out_fd (a pipe's end, say).
pid_t start_process(const std::vector<std::string>& argv, const std::vector<std::string>& env, int out_fd,
                    const std::string& err_path);
// Waits for the started program to end; its wait status.
int wait_process(pid_t pid);
// Runs a program with arguments and the given extra environment; returns its
// exit status (-1 when it could not run; 128 + the signal that ended it) and
// fills its output.
int run_process(const std::vector<std::string>& argv, const std::vector<std::string>& env, std::string* out,
                std::string* err);

#endif
