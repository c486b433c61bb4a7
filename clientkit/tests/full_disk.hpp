#pragma once
// Real full disks for the tests of what the app does on one: the test runs again in a user and mount
// namespace of its own (`unshare -rm`, no privileges needed where the kernel allows them), over two small
// tmpfs file systems, one to fill and one mounted read-only. Where the machine has no such namespaces the
// test is skipped, saying why. A test reads:
//     if (const auto disk = FullDisk::inside()) { … the checks, on disk->full and disk->readOnly … }
//     else { FullDisk::runInside(); }
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>

namespace velmorin::testing {

struct FullDisk {
    // What the file system to fill holds: enough for a few files and their folders.
    static constexpr int kilobytes = 512;
    static constexpr const char* variable = "VELMORIN_FULL_DISK";

    std::string full;
    std::string readOnly;

    // Inside the namespace: the folders of the two file systems.
    static std::optional<FullDisk> inside() {
        const char* at = std::getenv(variable);
        if (at == nullptr) {
            return std::nullopt;
        }
        return FullDisk{.full = std::string(at) + "/full", .readOnly = std::string(at) + "/read-only"};
    }

    // Runs the current test again inside the namespace, and fails with its output when it fails there.
    static void runInside() {
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        for (const char* name : {"full", "read-only"}) {
            std::filesystem::create_directory(root.filePath(name).toStdString());
        }
        // Both mounts, or the reason they can't be made, which tells a machine without namespaces.
        const QString mounts = QStringLiteral("mount -t tmpfs -o size=%1k tmpfs \"$0/full\" && mount -t "
                                              "tmpfs -o ro,size=64k tmpfs \"$0/read-only\" && "
                                              "exec \"$@\"")
                                   .arg(kilobytes);
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(variable, root.path());
        run.setProcessEnvironment(environment);
        run.start("unshare",
                  {"-rm", "sh", "-c", mounts, root.path(),
                   QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string()),
                   QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
        if (!run.waitForStarted(20'000)) {
            GTEST_SKIP() << "no unshare here to mount a small file system: "
                         << run.errorString().toStdString();
        }
        ASSERT_TRUE(run.waitForFinished(180'000)) << "the test on a full disk didn't end";
        const std::string output = run.readAll().toStdString();
        // Only a namespace or mount the machine refuses skips: any failure of the test itself fails it.
        if (output.find("unshare: ") != std::string::npos || output.find("mount: ") != std::string::npos) {
            GTEST_SKIP() << "this machine gives no user and mount namespace for a small file system: "
                         << output;
        }
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 0) << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    }

    // Fills the file system of `folder` to the last byte, leaving `spare` pages free in a file that
    // spare() removes: a write that needs more than those fails with ENOSPC.
    static void fill(const std::string& folder, int sparePages = 0) {
        writeUntilFull(folder + "/filler");
        if (sparePages > 0) {
            // Taken back from the filler: its last pages become the spare file's.
            const auto size = std::filesystem::file_size(folder + "/filler");
            std::filesystem::resize_file(folder + "/filler",
                                         size - static_cast<std::uintmax_t>(sparePages) * 4096);
            writeUntilFull(folder + "/spare");
        }
    }
    // A file's bytes, to compare with what it held before.
    static std::string contents(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void spare(const std::string& folder) { std::filesystem::remove(folder + "/spare"); }
    static void makeRoom(const std::string& folder) {
        std::filesystem::remove(folder + "/filler");
        std::filesystem::remove(folder + "/spare");
    }

private:
    static void writeUntilFull(const std::string& path) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ASSERT_GE(fd, 0);
        std::string block(65536, 'x');
        for (std::size_t size = block.size(); size > 0; size /= 2) {
            while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
            }
        }
        ::close(fd);
    }
};

} // namespace velmorin::testing
