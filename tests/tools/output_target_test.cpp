// -o on what a user may name: a link, a private or read-only file, a FIFO, a
// device and standard output by its /dev name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"
#include "tools_testing.h"

namespace tarvel {
namespace {

namespace fs = std::filesystem;
using testing::runTool;
using testing::ToolRun;

// Runs one path command with different -o targets and compares what arrives with the table the
// same command prints without -o. After each write the tests also look at the target itself, since
// a tool that renames a new file into place could turn a link, FIFO or device into a regular file.
const std::string kTable = "path --from 42,71 --to 51,0 --date 6/21 --flux 150 --csv";

// A failed run is recorded but does not stop the caller, which then compares with whatever was
// printed.
std::string expectedTable(const fs::path& scratch) {
    ToolRun run = runTool("tarvel-predict", kTable, scratch);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
}

// lstat looks at a link itself and not at its target. The result holds the type bits as well as
// the permissions, hence the & 07777 in the callers; a missing path gives 0, which is no type at
// all.
mode_t modeOf(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st.st_mode;
}

TEST(OutputTarget, LinksAreWrittenThroughAndAFilesModeIsKept) {
    TempDir dir;
    const std::string table = expectedTable(dir.path());
    dir.write("real.csv", "old");
    fs::create_symlink("real.csv", dir.path() / "link.csv");
    // later.csv does not exist yet, so the write through this link has to create it.
    fs::create_symlink("later.csv", dir.path() / "dangling.csv");
    dir.write("private.csv", "old");
    ::chmod((dir.path() / "private.csv").c_str(), 0600);
    // Another owner can be given only as root; the file keeps it when replaced.
    const bool chowned = ::chown((dir.path() / "private.csv").c_str(), 65534, 65534) == 0;

    for (const char* name : {"link.csv", "dangling.csv", "private.csv"}) {
        ToolRun run = runTool("tarvel-predict", kTable + " -o " + name, dir.path());
        EXPECT_EQ(run.status, 0) << name << run.err;
    }
    EXPECT_TRUE(S_ISLNK(modeOf(dir.path() / "link.csv")));
    EXPECT_TRUE(S_ISLNK(modeOf(dir.path() / "dangling.csv")));
    EXPECT_EQ(dir.read("real.csv"), table);
    EXPECT_EQ(dir.read("later.csv"), table);
    EXPECT_EQ(dir.read("private.csv"), table);
    EXPECT_EQ(modeOf(dir.path() / "private.csv") & 07777, 0600u);
    if (chowned) {
        struct stat st {};
        ::stat((dir.path() / "private.csv").c_str(), &st);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
}

// No exception is made for root, whom mode 0444 does not stop from writing.
TEST(OutputTarget, AReadOnlyFileIsRefusedWithTheReason) {
    TempDir dir;
    dir.write("kept.csv", "old");
    ::chmod((dir.path() / "kept.csv").c_str(), 0444);
    ToolRun run = runTool("tarvel-predict", kTable + " -o kept.csv", dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot write 'kept.csv': the file is read-only"), std::string::npos)
        << run.err;
    EXPECT_EQ(dir.read("kept.csv"), "old");
    EXPECT_EQ(modeOf(dir.path() / "kept.csv") & 07777, 0444u);
}

TEST(OutputTarget, FifosDevicesAndStandardOutputAreWrittenDirectly) {
    TempDir dir;
    const std::string table = expectedTable(dir.path());

    ToolRun toStdout = runTool("tarvel-predict", kTable + " -o /dev/stdout", dir.path());
    EXPECT_EQ(toStdout.status, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out, table);
    ToolRun toNull = runTool("tarvel-predict", kTable + " -o /dev/null", dir.path());
    EXPECT_EQ(toNull.status, 0) << toNull.err;
    // The device must still be there after the write, not a regular file in its place.
    EXPECT_TRUE(S_ISCHR(modeOf("/dev/null")));

    const fs::path fifo = dir.path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opened before the tool runs: a non-blocking read end opens without a writer, and the tool's
    // open for writing then finds a reader and does not block. The table waits in the pipe until
    // the tool has ended.
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ToolRun toFifo = runTool("tarvel-predict", kTable + " -o pipe", dir.path());
    EXPECT_EQ(toFifo.status, 0) << toFifo.err;
    // Room for 16 bytes more than the table, so that surplus output shows as a difference.
    std::string got(table.size() + 16, '\0');
    ssize_t n = ::read(reader, got.data(), got.size());
    ::close(reader);
    // A failed read gives -1 and leaves an empty string, which the comparison reports.
    got.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    EXPECT_EQ(got, table);
    EXPECT_TRUE(S_ISFIFO(modeOf(fifo)));

    // A null device of our own (only root may make one).
    const fs::path null = dir.path() / "mynull";
    std::set<std::string> names = {"pipe"};
    // Fails without the rights to make a device, and then only the FIFO is expected in the folder.
    if (::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        names.insert("mynull");
        ToolRun toDevice = runTool("tarvel-predict", kTable + " -o mynull", dir.path());
        EXPECT_EQ(toDevice.status, 0) << toDevice.err;
        EXPECT_TRUE(S_ISCHR(modeOf(null)));
    }
    EXPECT_EQ(testing::fileNames(dir.path()), names) << "no temporary file is left";
}

}  // namespace
}  // namespace tarvel
