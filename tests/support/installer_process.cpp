/*
 * Gives each test its own executable copy of the installer with a data folder beside it, and runs
 * that copy as a child process under a temporary HOME, failing the test on any sanitizer report in
 * the child's standard error.
 */
#include "installer_process.h"

#include <filesystem>

namespace fs = std::filesystem;

void INSTALLER_PROCESS_TEST::SetUp() {
    exe = program.file("installer");
    std::error_code ec;
    fs::copy_file(VEXO_INSTALLER_EXE, exe, fs::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << "cannot copy " << VEXO_INSTALLER_EXE << ": " << ec.message();
    // Adds owner read, write and execute so the copied file can be started.
    fs::permissions(exe, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::create_directories(data_folder(), ec);
    ASSERT_FALSE(ec);
}

RUN INSTALLER_PROCESS_TEST::run(const std::vector<std::string>& args) {
    std::vector<std::string> argv{exe};
    argv.insert(argv.end(), args.begin(), args.end());
    RUN r;
    r.status = run_process(argv, {"HOME=" + home.path(), "VEXO_HEADLESS=1"}, &r.out, &r.err);
    // Under the sanitizers the child reports to its own standard error.
    for (const char* report : {"Sanitizer", "runtime error:"}) EXPECT_EQ(r.err.find(report), std::string::npos) << r.err;
    return r;
}
