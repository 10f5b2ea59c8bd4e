// The folder catalog: with it open, names are found, replaced and added
// without regard to case exactly as the search that lists the folder finds
// them, also after files are created, removed or added in another case.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/file_services.h"
#include "tests/support/temp_dir.h"

namespace tarvel {
namespace {

namespace fs = std::filesystem;

struct Lookup {
    std::optional<fs::path> found, create;
};

Lookup lookUp(const std::string& dosPath) {
    return {findHostPath(dosPath), hostPathForCreate(dosPath)};
}

void expectSame(const Lookup& catalog, const Lookup& listing, const std::string& what) {
    EXPECT_EQ(catalog.found, listing.found) << what;
    EXPECT_EQ(catalog.create, listing.create) << what;
}

TEST(FolderCatalog, FindsReplacesAndAddsNamesAsTheListingDoes) {
    TempDir dir;
    for (const char* name : {"a.map", "A.MAP", "Foo.1", "bar.MOV", "zed.2", "ZED.2x"})
        dir.write(std::string("Maps/") + name, "x");
    dir.write("top.map", "x");

    const std::vector<std::string> kNames = {
        "A.MAP", "a.map", "a.Map", "FOO.1", "foo.1",  "Foo.1", "BAR.mov",
        "zed.2", "ZED.2", "NEW.3", "new.3", "ZED.2X", "q",     "TOP.MAP",
    };
    for (const std::string& prefix : {std::string("maps\\"), std::string("MAPS/"), std::string()}) {
        std::vector<Lookup> listing;
        listing.reserve(kNames.size());
        for (const std::string& name : kNames) listing.push_back(lookUp(prefix + name));
        const FolderCatalog catalog(prefix);
        for (std::size_t i = 0; i < kNames.size(); ++i)
            expectSame(lookUp(prefix + kNames[i]), listing[i], prefix + kNames[i]);
    }
}

TEST(FolderCatalog, KeepsUpWithFilesWrittenAndRemovedDuringTheRun) {
    TempDir dir;
    dir.write("old.1", "x");
    dir.write("sub/first.map", "x");
    const FolderCatalog catalog("");

    // A new name is created as given, then found in any case.
    const std::optional<fs::path> created = hostPathForCreate("Movie.1");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->filename(), "Movie.1");
    dir.write("Movie.1", "frame");
    for (const char* name : {"MOVIE.1", "movie.1", "Movie.1"}) {
        EXPECT_EQ(findHostPath(name), created) << name;
        EXPECT_EQ(hostPathForCreate(name), created) << name;  // replaced, not added twice
    }
    // A name created but never written is not found.
    ASSERT_TRUE(hostPathForCreate("ghost.2"));
    EXPECT_FALSE(findHostPath("GHOST.2"));

    // A file removed during the run is gone, and its name can be made again.
    fs::remove(dir.path() / "old.1");
    EXPECT_FALSE(findHostPath("OLD.1"));
    EXPECT_EQ(hostPathForCreate("OLD.1")->filename(), "OLD.1");

    // Other folders still list themselves: a file added there is found in any case.
    dir.write("sub/Late.map", "x");
    EXPECT_EQ(findHostPath("SUB\\LATE.MAP"), fs::path(".") / "sub" / "Late.map");
}

}  // namespace
}  // namespace tarvel
