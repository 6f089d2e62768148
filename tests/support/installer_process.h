// A copy of the built installer in a temporary program folder with its
// "data" folder beside it, run as a process with HOME in a temporary folder.
#ifndef VEXO_INSTALLER_PROCESS_H
#define VEXO_INSTALLER_PROCESS_H

#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct RUN {
    int status = -1;
    std::string out;
    std::string err;
};

class INSTALLER_PROCESS_TEST : public ::testing::Test {
protected:
    TEMP_HOME home;
    TEMP_DIR program;
    std::string exe;

    void SetUp() override;
    // "$APPDATA" of the copy: where it looks for "installer.pkg".
    std::string data_folder() const { return program.file("data"); }
    // Runs the copy with the arguments; a sanitizer report of the child fails
    // the test.
    RUN run(const std::vector<std::string>& args);
};

#endif
