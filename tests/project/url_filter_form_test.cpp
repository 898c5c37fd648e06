// URL filter patterns brought to the form the matcher reads.
#include "core/project/url_filter_form.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlFilterForm, PatternsTakeTheFormOfTheAddressParts) {
    const struct {
        CVQUrl typed;
        CVQUrl kept;
    } cases[] = {
        // The directory part of an address has no slash at either end and no "/*".
        {{0, 15, "", "/shop/*", ""}, {0, 15, "", "shop", ""}},
        {{0, 15, "", "/shop/", ""}, {0, 15, "", "shop", ""}},
        {{0, 15, "", "shop/*/", ""}, {0, 15, "", "shop", ""}},
        {{0, 15, "", "\\docs\\guide\\", ""}, {0, 15, "", "docs/guide", ""}},
        {{0, 15, "", " /docs/guide/* ", ""}, {0, 15, "", "docs/guide", ""}},
        // Wildcards inside or alone keep their meaning.
        {{1, 1, "", "/*", ""}, {1, 1, "", "*", ""}},
        {{1, 1, "", "a*/b", ""}, {1, 1, "", "a*/b", ""}},
        {{1, 1, "", "shop*", ""}, {1, 1, "", "shop*", ""}},
        // The server without a protocol prefix or slash; the file without a leading slash.
        {{1, 2, "https://www.x.com/", "", ""}, {1, 2, "www.x.com", "", ""}},
        {{1, 15, "*.x.com", "", "/index.html"}, {1, 15, "*.x.com", "", "index.html"}},
        {{1, 15, "", "", "p.php?a=/b/"}, {1, 15, "", "", "p.php?a=/b/"}},
        // Already in form: unchanged.
        {{0, 4, "f.org", "pub/dir", "*.zip"}, {0, 4, "f.org", "pub/dir", "*.zip"}},
        {{1, 15, "", "", ""}, {1, 15, "", "", ""}},
    };
    for (const auto& c : cases) {
        CVQUrl filter = c.typed;
        EXPECT_TRUE(vq::NormalizeUrlFilter(filter)) << c.typed.directory;
        EXPECT_EQ(filter, c.kept) << c.typed.server << " | " << c.typed.directory << " | "
                                  << c.typed.file;
    }
}

// Read as "any directory", a directory of slashes alone would decide for the whole server.
TEST(UrlFilterForm, ADirectoryOfSlashesAloneIsRefused) {
    for (const char* directory : {"/", "//", " \\ "}) {
        CVQUrl filter{0, 15, "http://x.com/", directory, ""};
        EXPECT_FALSE(vq::NormalizeUrlFilter(filter)) << directory;
        EXPECT_EQ(filter.directory, directory) << "left as it was";
        EXPECT_EQ(filter.server, "http://x.com/");
    }
}

} // namespace
