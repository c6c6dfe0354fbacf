// The FILE argument of `colvaro FILE`, as the desktop passes it when the user opens a bank export
// with Colvaro from the file manager.
#include "app/launch_argument.h"

#include <gtest/gtest.h>

namespace {

struct LaunchCase {
    const char *argument;
    const char *file; // "" when the argument names no file on this computer
};

class LaunchArgument : public testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchArgument, NamesTheLocalFile) {
    const LaunchCase &c = GetParam();
    EXPECT_EQ(std::filesystem::path(c.file), tv::app::fileFromLaunchArgument(QString::fromUtf8(c.argument)))
        << c.argument;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, LaunchArgument,
    testing::Values(LaunchCase{"/home/ann/Downloads/checking.csv", "/home/ann/Downloads/checking.csv"},
                    LaunchCase{"relative/card export.xlsx", "relative/card export.xlsx"},
                    // characters a URL would treat specially stay as written in a path
                    LaunchCase{"/tmp/statement #3 100%.csv", "/tmp/statement #3 100%.csv"},
                    LaunchCase{"report:2024.csv", "report:2024.csv"},
                    LaunchCase{"file:///home/ann/My%20Bank/Kontoausz%C3%BCge.csv", "/home/ann/My Bank/Kontoauszüge.csv"},
                    LaunchCase{"FILE:///tmp/a.csv", "/tmp/a.csv"},
                    LaunchCase{"file:/tmp/a%23b.csv", "/tmp/a#b.csv"},
                    LaunchCase{"file://localhost/tmp/a.csv", "/tmp/a.csv"},
                    LaunchCase{"file://fileserver/share/a.csv", ""},
                    LaunchCase{"https://bank.example/export.csv", ""},
                    LaunchCase{"smb://fileserver/share/a.csv", ""}));

} // namespace
