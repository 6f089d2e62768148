// Folder descriptors and whole-file writes: links planted or swapped in
// below a held folder, FIFOs, replaced files, leftovers of a killed run.
#include "foundation/folder.h"
#include "foundation/whole_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> BYTES;

BYTES bytes(const std::string& s) { return BYTES(s.begin(), s.end()); }

// lstat reports a symbolic link as itself, not as its target.
bool is_link(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Permission bits of the file after following links; 0 when it cannot be examined.
mode_t mode_of(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// One full begin, write and commit; -1 leaves the mode to the content, while the given 0600 below
// is applied exactly.
bool write_whole(int dirfd, const char* name, const std::string& text, int mode = -1) {
    WHOLE_FILE f;
    return whole_file_begin(&f, dirfd, name) && whole_file_write(&f, text.data(), text.size()) &&
           whole_file_commit(&f, mode);
}

// Every case runs with unnamed temporary files and with the named form a
// file system without them gets.
class WholeFile : public ::testing::TestWithParam<bool> {
protected:
    // dir receives the writes; outside is where links point, so anything written or made through a
    // link shows up there.
    TEMP_DIR dir;
    TEMP_DIR outside;
    int fd = -1;
    void SetUp() override {
        // The switch is global, so TearDown puts it back to true for tests outside this suite.
        whole_file_try_unnamed = GetParam();
        // With false the folder is opened, not created.
        fd = folder_descriptor_open(dir.path().c_str(), false);
        ASSERT_GE(fd, 0);
    }
    void TearDown() override {
        close(fd);
        whole_file_try_unnamed = true;
    }
};

TEST_P(WholeFile, FoldersBelowAreEnteredWithoutFollowingLinks) {
    // A link inside dir pointing at outside, to check that nothing is entered or made through it.
    ASSERT_EQ(symlink(outside.path().c_str(), dir.file("link").c_str()), 0);
    // Order matters: "a/./b" opens only because the first case made a/b. Links, paths that climb
    // out with .., and absolute paths are refused even when creation is asked; an empty path opens
    // the folder itself.
    struct CASE {
        const char* relative;
        bool create;
        bool opens;
    } cases[] = {
        {"a/b/c", true, true},  {"a/./b", false, true},   {"", false, true},       {"link", true, false},
        {"link/x", true, false}, {"a/../../x", true, false}, {"/tmp", true, false}, {"missing", false, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.relative);
        // With create set, missing folders along the path are made, as a/b/c is here.
        int sub = folder_descriptor_open_beneath(fd, c.relative, c.create);
        EXPECT_EQ(sub >= 0, c.opens);
        if (sub >= 0) close(sub);
    }
    EXPECT_TRUE(names_in(outside.path()).empty()) << "a folder was made through the link";
    // The root itself must not be a link either.
    EXPECT_LT(folder_descriptor_open(dir.file("link").c_str(), false), 0);
    // Opening by full path with create set makes both levels.
    int made = folder_descriptor_open(dir.file("new/deeper").c_str(), true);
    EXPECT_GE(made, 0);
    close(made);
}

TEST_P(WholeFile, AHeldFolderSwappedForALinkStillReceivesTheFile) {
    // The held descriptor refers to the folder itself, not to its name.
    int sub = folder_descriptor_open_beneath(fd, "sub", true);
    ASSERT_GE(sub, 0);
    // Between the check and the use: the folder is moved away and a link to
    // another place takes its name.
    ASSERT_EQ(rename(dir.file("sub").c_str(), dir.file("moved").c_str()), 0);
    ASSERT_EQ(symlink(outside.path().c_str(), dir.file("sub").c_str()), 0);
    // The write goes through the descriptor, so it lands in the renamed folder and not behind the
    // link.
    EXPECT_TRUE(write_whole(sub, "f.txt", "data"));
    close(sub);
    EXPECT_EQ(read_file_text(dir.file("moved/f.txt")), "data");
    EXPECT_TRUE(names_in(outside.path()).empty());
}

TEST_P(WholeFile, WritesReplaceWholeAndTakeTheirModeFromTheContent) {
    // Default modes are 0666 or 0777 with the process umask removed.
    mode_t mask = current_umask();
    EXPECT_TRUE(write_whole(fd, "plain.txt", "text"));
    EXPECT_EQ(mode_of(dir.file("plain.txt")), 0666 & ~mask);
    EXPECT_TRUE(write_whole(fd, "script.sh", "#!/bin/sh\n"));
    EXPECT_EQ(mode_of(dir.file("script.sh")), 0777 & ~mask);
    // A file starting with #! or the ELF magic bytes gets execute bits; the lone "#" is too short
    // to count.
    EXPECT_TRUE(write_whole(fd, "prog", std::string("\x7f" "ELF\x02", 5)));
    EXPECT_EQ(mode_of(dir.file("prog")), 0777 & ~mask);
    EXPECT_TRUE(write_whole(fd, "short", "#"));
    EXPECT_EQ(mode_of(dir.file("short")), 0666 & ~mask);
    // A given mode is applied as it is, without the umask.
    EXPECT_TRUE(write_whole(fd, "given", "x", 0600));
    EXPECT_EQ(mode_of(dir.file("given")), 0600u);

    // An existing file is replaced by name: a hard link to it elsewhere keeps
    // the old bytes, a symbolic link is replaced and never followed.
    ASSERT_TRUE(write_file_bytes(outside.file("victim"), bytes("victim")));
    // A hard link in dir to a file in outside, and a symbolic link to the same file.
    ASSERT_EQ(link(outside.file("victim").c_str(), dir.file("hard").c_str()), 0);
    ASSERT_EQ(symlink(outside.file("victim").c_str(), dir.file("soft").c_str()), 0);
    // A new file takes the name, so the file outside, reached through either link, keeps "victim".
    EXPECT_TRUE(write_whole(fd, "hard", "new"));
    EXPECT_TRUE(write_whole(fd, "soft", "new"));
    EXPECT_EQ(read_file_text(outside.file("victim")), "victim");
    EXPECT_EQ(read_file_text(dir.file("hard")), "new");
    EXPECT_FALSE(is_link(dir.file("soft")));
    EXPECT_EQ(read_file_text(dir.file("soft")), "new");

    // A folder or a FIFO at the name is left alone.
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0700), 0);
    // A FIFO or a folder at the name makes the write fail.
    EXPECT_FALSE(write_whole(fd, "fifo", "x"));
    EXPECT_FALSE(write_whole(fd, "folder", "x"));
    // Empty, dot and dot-dot names and names with a slash are refused as targets.
    for (const char* bad : {"", ".", "..", "a/b"}) EXPECT_FALSE(write_whole(fd, bad, "x")) << bad;

    // Regular files only: a link is refused too, and a new name is taken.
    ASSERT_EQ(symlink(outside.file("victim").c_str(), dir.file("soft2").c_str()), 0);
    // Only hard, a regular file, and the new name succeed; the link, the FIFO and the folder are
    // refused.
    for (const char* name : {"soft2", "fifo", "folder", "hard", "fresh"}) {
        SCOPED_TRACE(name);
        WHOLE_FILE f;
        bool ok = whole_file_begin(&f, fd, name, WHOLE_FILE_REGULAR_ONLY) && whole_file_write(&f, "r", 1) &&
                  whole_file_commit(&f);
        EXPECT_EQ(ok, std::string(name) == "hard" || std::string(name) == "fresh");
    }
    // The refused link stays in place.
    EXPECT_TRUE(is_link(dir.file("soft2")));
    EXPECT_EQ(read_file_text(dir.file("fresh")), "r");
    EXPECT_EQ(read_file_text(outside.file("victim")), "victim");

    // Anything but a folder: a link or a FIFO is replaced, never opened.
    for (const char* name : {"soft2", "fifo", "folder", "hard", "fresh2"}) {
        SCOPED_TRACE(name);
        WHOLE_FILE f;
        // Here the link soft2 and the FIFO are replaced by regular files; only the folder is
        // refused, and its contents stay empty.
        bool ok = whole_file_begin(&f, fd, name, WHOLE_FILE_ANY_BUT_FOLDER) && whole_file_write(&f, "a", 1) &&
                  whole_file_commit(&f);
        EXPECT_EQ(ok, std::string(name) != "folder");
        if (ok) {
            EXPECT_EQ(read_file_text(dir.file(name)), "a");
        }
    }
    EXPECT_FALSE(is_link(dir.file("soft2")));
    EXPECT_EQ(read_file_text(outside.file("victim")), "victim");
    EXPECT_EQ(names_in(dir.file("folder")), std::vector<std::string>{});
    // No write left a temporary file behind.
    for (const std::string& name : names_in(dir.path())) EXPECT_FALSE(is_whole_file_temp_name(name.c_str())) << name;
}

TEST_P(WholeFile, AnAbortedOrFailedWriteLeavesTheTargetAndNoTrace) {
    ASSERT_TRUE(write_file_bytes(dir.file("keep"), bytes("old")));
    {
        // Leaving scope without commit must discard the partial file.
        WHOLE_FILE f;
        ASSERT_TRUE(whole_file_begin(&f, fd, "keep"));
        ASSERT_TRUE(whole_file_write(&f, "partial", 7));
        // Dropped without commit, as when the caller's copy fails half way.
    }
    {
        WHOLE_FILE f;
        ASSERT_TRUE(whole_file_begin(&f, fd, "keep"));
        // With failed set, commit returns false and the target keeps its old bytes.
        f.failed = true;
        EXPECT_FALSE(whole_file_commit(&f));
    }
    EXPECT_EQ(read_file_text(dir.file("keep")), "old");
    // Only the target remains: neither attempt left a temporary file.
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"keep"});

    // A long name still fits: the temporary name is short.
    std::string long_name(250, 'n');
    EXPECT_TRUE(write_whole(fd, long_name.c_str(), "x"));
    std::string too_long(256, 'n');
    // 256 bytes is refused and leaves no file, so the folder holds keep and the 250-byte name
    // only.
    EXPECT_FALSE(write_whole(fd, too_long.c_str(), "x"));
    EXPECT_EQ(names_in(dir.path()).size(), 2u);
}

TEST_P(WholeFile, RangesOfAnotherFileAreCopiedInWithTheirMode) {
    // Two bytes of prefix, then a script; copying from offset 2 makes the written content start
    // with #!.
    std::string source = "xx#!/bin/sh\necho copied\n";
    ASSERT_TRUE(write_file_bytes(outside.file("source"), bytes(source)));
    int from = open(outside.file("source").c_str(), O_RDONLY);
    ASSERT_GE(from, 0);
    WHOLE_FILE f;
    ASSERT_TRUE(whole_file_begin(&f, fd, "script", WHOLE_FILE_REGULAR_ONLY));
    // Offsets 2 to 11 hold "#!/bin/sh\n", then 12 bytes from offset 12 hold "echo copied\n", 22
    // bytes in all.
    EXPECT_TRUE(whole_file_copy_range(&f, from, 2, 10));
    EXPECT_TRUE(whole_file_copy_range(&f, from, 12, source.size() - 12));
    EXPECT_TRUE(whole_file_commit(&f));
    close(from);
    EXPECT_EQ(read_file_text(dir.file("script")), source.substr(2));
    // The mode follows the copied bytes, so the script gets execute bits.
    EXPECT_EQ(mode_of(dir.file("script")), 0777 & ~current_umask());
}

TEST_P(WholeFile, SweepRemovesOnlyLeftoversOfThisService) {
    // A leftover name is a dot, the fixed prefix, twelve lowercase hex digits and .part; each of
    // the other names differs in one of these.
    const char* ours[] = {".vexo-0123456789ab.part", ".vexo-ffffffffffff.part"};
    const char* others[] = {".vexo-0123456789ab.partx", ".vexo-0123456789AB.part", "vexo-0123456789ab.part",
                            ".vexo-0123.part", "user.part"};
    for (const char* n : ours) ASSERT_TRUE(write_file_bytes(dir.file(n), bytes("x")));
    for (const char* n : others) ASSERT_TRUE(write_file_bytes(dir.file(n), bytes("x")));
    // A folder that happens to carry such a name is not ours.
    ASSERT_EQ(mkdir(dir.file(".vexo-aaaaaaaaaaaa.part").c_str(), 0700), 0);
    // Returns the number removed: the two matching regular files.
    EXPECT_EQ(whole_file_sweep(fd), 2);
    // The five other files and the folder remain.
    EXPECT_EQ(names_in(dir.path()).size(), sizeof others / sizeof others[0] + 1);
}

TEST_P(WholeFile, OnlyRegularFilesOpenAndAFifoNeverBlocks) {
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_TRUE(write_file_bytes(dir.file("file"), bytes("abc")));
    for (int flags : {O_RDONLY, O_WRONLY | O_APPEND, O_RDWR}) {
        // A FIFO is refused for every flag set, without waiting for another side to open it.
        EXPECT_LT(open_regular_file_at(fd, "fifo", flags), 0);
        int ok = open_regular_file_at(fd, "file", flags);
        EXPECT_GE(ok, 0);
        // The descriptor blocks again as files normally do.
        EXPECT_EQ(fcntl(ok, F_GETFL) & O_NONBLOCK, 0);
        close(ok);
    }
    FOLDER folder(dir.path().c_str());
    for (const char* mode : {"rb", "r+b", "ab", "wb"}) {
        SCOPED_TRACE(mode);
        // FOLDER::open_file refuses the FIFO for reading, updating, appending and writing alike.
        EXPECT_EQ(folder.open_file("fifo", mode), nullptr);
    }
    FILE* f = folder.open_file("file", "rb");
    ASSERT_NE(f, nullptr);
    fclose(f);
}

INSTANTIATE_TEST_SUITE_P(TemporaryForms, WholeFile, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Names the two runs Unnamed and Named in the test output.
                             return std::string(info.param ? "Unnamed" : "Named");
                         });

TEST(WholeFilePaths, WritesByFolderAndName) {
    TEMP_DIR dir;
    FOLDER folder(dir.path().c_str());
    EXPECT_TRUE(write_file_whole(&folder, "a.txt", "abc", 3));
    EXPECT_EQ(read_file_text(dir.file("a.txt")), "abc");
    // An empty write empties the existing file.
    EXPECT_TRUE(write_file_whole(&folder, "a.txt", "", 0));
    EXPECT_EQ(read_file_text(dir.file("a.txt")), "");
    FOLDER missing((dir.path() + "/missing").c_str());
    EXPECT_FALSE(write_file_whole(&missing, "a.txt", "abc", 3));
    // The failed write into the missing folder created nothing in dir.
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.txt"});
}

} // namespace
