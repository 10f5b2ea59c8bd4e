// Where tarvel-predict map takes the world picture from when --pictures is not
// given: the settings file's folder, the current folder, then the user's
// folder. Each case puts the picture in the one place that must be used and a
// broken copy in every place after it, so a wrong choice fails the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools_testing.h"

namespace tarvel {
namespace {

namespace fs = std::filesystem;
using testing::runTool;
using testing::ToolRun;

TEST(PredictPictures, FirstFolderHoldingThePictureIsUsed) {
    const std::string map =
        "map --from 42,71 --date 6/21 --flux 150 --time 1200 --kind MUF --cutoffs 7,14,21 "
        "--mode 1 -o OUT.MAP";
    struct Case {
        std::string name, extra, environment;
        std::vector<std::string> places;  // the first gets the picture, the rest broken copies
    };
    const Case cases[] = {
        {"settings folder",
         "--settings conf/TARVELII.DAT",
         "",
         {"conf", ".", ".local/share/tarvel2"}},
        {"current folder", "--settings conf/TARVELII.DAT", "", {".", ".local/share/tarvel2"}},
        {"user folder", "", "", {".local/share/tarvel2"}},
        {"XDG_DATA_HOME",
         "",
         "XDG_DATA_HOME=\"$PWD/xdg\"",
         {"xdg/tarvel2", ".local/share/tarvel2"}},
        {"--pictures", "--pictures given", "", {"given", "."}},
    };
    const std::string picture = fileBytes(fs::path(TARVEL_SOURCE_DIR) / "install/WORLD1.PIC");
    for (const Case& c : cases) {
        TempDir dir;
        fs::create_directories(dir / "conf");
        fs::copy_file(fs::path(TARVEL_SOURCE_DIR) / "install/TARVELII.DAT",
                      dir / "conf/TARVELII.DAT");
        for (std::size_t i = 0; i < c.places.size(); ++i) {
            fs::create_directories(dir / c.places[i]);
            dir.write(c.places[i] + "/WORLD1.PIC", i == 0 ? picture : "not a picture");
        }
        ToolRun run = runTool("tarvel-predict", map + " " + c.extra, dir.path(), c.environment);
        EXPECT_EQ(run.status, 0) << c.name << "\n" << run.err;
        EXPECT_EQ(fs::file_size(dir / "OUT.MAP"), 16391u) << c.name;
    }
}

TEST(PredictPictures, MissingEverywhereNamesWhereItLooked) {
    TempDir dir;
    fs::create_directories(dir / "conf");
    fs::copy_file(fs::path(TARVEL_SOURCE_DIR) / "install/TARVELII.DAT", dir / "conf/TARVELII.DAT");
    ToolRun run = runTool("tarvel-predict",
                          "map --settings conf/TARVELII.DAT --date 6/21 --time 1200 --mode 2 "
                          "-o OUT.MAP",
                          dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tarvel-predict: 'conf/WORLD2.PIC' not found, nor in '.', '" +
                           (dir / ".local/share/tarvel2").string() + "' (give --pictures DIR)\n");
    EXPECT_FALSE(fs::exists(dir / "OUT.MAP"));
}

}  // namespace
}  // namespace tarvel
