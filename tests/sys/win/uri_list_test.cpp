/*
 * Converts between uri-list text and local file paths, in both directions. Reading skips comments,
 * blank lines and entries that name no absolute local path; writing ends each entry with CR LF.
 */
#include "sys/win/uri_list.hpp"

#include <gtest/gtest.h>

namespace hvn::sys::win {
namespace uri_list_test {

using Paths = std::vector<std::string>;

TEST(UriList, LocalFilesAreReadInOrder) {
    // An escape that is not two hex digits stays as written: %zz and a final %4 survive, while %2f
    // becomes a slash.
    const struct {
        const char* list;
        Paths paths;
    } cases[] = {
        {"file:///a/b.txt\r\nfile:///c/\r\n", {"/a/b.txt", "/c/"}},
        {"file:///no/final/break", {"/no/final/break"}},
        {"file:///lf/only\nfile:/short/form\n", {"/lf/only", "/short/form"}},
        {"file://localhost/local%20host", {"/local host"}},
        {"# a comment\r\n\r\nfile:///kept", {"/kept"}},
        {"file://other.host/etc/passwd\r\nhttp://example.org/x\r\nfile:relative\r\nfile://\r\n", {}},
        {"file:///%E3%81%82%2f%25", {"/\xE3\x81\x82/%"}},
        {"file:///bad%zzescape%4", {"/bad%zzescape%4"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(FilePathsFromUriList(c.list), c.paths) << c.list;
}

TEST(UriList, PathsAreWrittenPercentEncoded) {
    EXPECT_EQ(UriListFromFilePaths({"/a b/%.txt", "/dir/", "/\xE3\x81\x82~-._"}),
              "file:///a%20b/%25.txt\r\nfile:///dir/\r\nfile:///%E3%81%82~-._\r\n");
    EXPECT_EQ(UriListFromFilePaths({}), "");
    const Paths odd{"/line\r\nbreak#?", "/x"};
    // The CR LF inside the first name has to be escaped, or it would read back as two entries.
    EXPECT_EQ(FilePathsFromUriList(UriListFromFilePaths(odd)), odd);
}

} // namespace uri_list_test
} // namespace hvn::sys::win
