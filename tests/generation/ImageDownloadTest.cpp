/*
 * Checks three helpers that a download needs before it touches the network: splitting a URL into
 * host, port and path, encoding a path for a request, and creating a directory with its parents.
 * The first two run through tables of input and expected output, while the third works on a real
 * directory under the system's temporary path, made afresh for each test.
 */
#include "generation/ImageDownload.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

using namespace kelomira;

namespace {

// Brackets that open the host part enclose an IPv6 address and are left off the result; brackets
// later in the path stay. A missing port gives 80, while x, 99999 or a second port makes the split
// fail, as does a URL without a path.
TEST(SplitDownloadUrl, BracketedAndPlainAddresses) {
    struct Row {
        const char* url;
        bool ok;
        const char* host;
        int port;
        const char* path;
    };
    const Row rows[] = {
        {"http://[fe80::2]:8080/pano/a.jpg", true, "fe80::2", 8080, "/pano/a.jpg"},
        {"http://[fe80::2]/pano/a.jpg", true, "fe80::2", 80, "/pano/a.jpg"},
        {"http://[::1]:81/a.jpg", true, "::1", 81, "/a.jpg"},
        {"http://10.0.0.5:80/mnt/pano.jpg", true, "10.0.0.5", 80, "/mnt/pano.jpg"},
        {"http://camera.local/mnt/pano.jpg", true, "camera.local", 80, "/mnt/pano.jpg"},
        {"http://127.0.0.1:5000/kelomira/p.jpg?v=2", true, "127.0.0.1", 5000, "/kelomira/p.jpg?v=2"},
        {"http://10.0.0.5:80/x[evil.example]/a.jpg", true, "10.0.0.5", 80, "/x[evil.example]/a.jpg"},
        {"http://10.0.0.5:8080/pano[1].jpg", true, "10.0.0.5", 8080, "/pano[1].jpg"},
        {"http://[fe80::2]:x/a.jpg", false, "", 0, ""},
        {"http://[fe80::2]:99999/a.jpg", false, "", 0, ""},
        {"http://[]/a.jpg", false, "", 0, ""},
        {"http://[fe80::2]", false, "", 0, ""},
        {"http://10.0.0.5:80:81/a.jpg", false, "", 0, ""},
        {"ftp://10.0.0.5/a.jpg", false, "", 0, ""},
        {"not a url", false, "", 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        DownloadTarget target;
        ASSERT_EQ(SplitDownloadUrl(row.url, target), row.ok);
        // What a failed split leaves in the target is not laid down here, so it goes unchecked.
        if (!row.ok)
            continue;
        EXPECT_EQ(target.host, row.host);
        EXPECT_EQ(target.port, row.port);
        EXPECT_EQ(target.path, row.path);
    }
}

// A percent sign is kept if two hex digits follow, so a path that is already encoded does not
// change; in "/%zz%4.jpg" neither sign qualifies and both become %25. Text beyond ASCII is encoded
// byte by byte: C3 A4 gives %C3%A4. A fragment is dropped from its # on.
TEST(EncodeUrlPath, EncodesWhatAUrlMayNotHoldRaw) {
    const std::pair<const char*, const char*> rows[] = {
        {"/kelomira/panorama-1.jpg", "/kelomira/panorama-1.jpg"},
        {"/my pano.jpg", "/my%20pano.jpg"},
        {"/my%20pano.jpg", "/my%20pano.jpg"},  // already encoded
        {"/100%.jpg", "/100%25.jpg"},
        {"/%zz%4.jpg", "/%25zz%254.jpg"},
        {"/\xc3\xa4\t\"<>\\^`{|}\x7f.jpg", "/%C3%A4%09%22%3C%3E%5C%5E%60%7B%7C%7D%7F.jpg"},
        {"/a.jpg?size=full view&v=2", "/a.jpg?size=full%20view&v=2"},
        {"/x.jpg#part two", "/x.jpg"},
        {"/x#y.jpg", "/x"},
        {"/pano[1](a)+b,c;d=e:f@g!$&'*~.jpg", "/pano[1](a)+b,c;d=e:f@g!$&'*~.jpg"},
    };
    for (const auto& [path, encoded] : rows)
        EXPECT_EQ(EncodeUrlPath(path), encoded) << path;
}

class MakeDirectoriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() / ("kelomira-dirs-" + std::to_string(getpid()));
        // A run that was broken off may have left files behind under the same process number.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    void TearDown() override {
        // A test may have taken the write permission away, and without it the content could not be
        // removed.
        chmod(root_.c_str(), 0755);
        std::filesystem::remove_all(root_);
    }
    std::filesystem::path root_;
};

TEST_F(MakeDirectoriesTest, CreatesEveryLevelAndAcceptsExistingOnes) {
    // The result is 0 for success and an errno value otherwise; an empty path counts as success.
    EXPECT_EQ(MakeDirectories(""), 0);
    EXPECT_EQ(MakeDirectories((root_ / "new/deeper").string()), 0);
    EXPECT_TRUE(std::filesystem::is_directory(root_ / "new/deeper"));
    EXPECT_EQ(MakeDirectories((root_ / "new/deeper").string()), 0) << "existing directories are fine";
    EXPECT_EQ(MakeDirectories((root_ / "trailing/").string()), 0);
    EXPECT_TRUE(std::filesystem::is_directory(root_ / "trailing"));
}

TEST_F(MakeDirectoriesTest, ReportsTheErrorNumber) {
    std::ofstream(root_ / "file") << "x";
    // A file where a directory belongs, along the way or at the end.
    EXPECT_EQ(MakeDirectories((root_ / "file/sub").string()), EEXIST);
    EXPECT_EQ(MakeDirectories((root_ / "file").string()), EEXIST);
    if (geteuid() != 0) {  // root may write anywhere
        chmod(root_.c_str(), 0555);
        EXPECT_EQ(MakeDirectories((root_ / "locked/sub").string()), EACCES);
    }
}

}  // namespace
