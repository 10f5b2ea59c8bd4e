// Whole-screen goldens of the forms (characters and attributes): each form as
// it is drawn, and again with every field typed into, so that the place, the
// editor and the shown form of each field are held to the golden files under
// tests/screens/golden/ (TARVEL_UPDATE_GOLDENS=1 writes them anew; see
// tests/support/page_golden.h).
#include <gtest/gtest.h>

#include <string>

#include "screens/defaults_screen.h"
#include "screens/make_map.h"
#include "screens/make_movie.h"
#include "tests/screens/form_fixture.h"
#include "tests/support/page_golden.h"

namespace tarvel {
namespace {

struct ScreenGoldens : FormFixture {
    // The page as the screen next waits for a key, compared with its golden.
    void golden(const std::string& name) {
        fe.check([name](const Console& c) { expectGoldenPage(c, "screens/golden/" + name); });
    }
};

TEST_F(ScreenGoldens, MakeMap) {
    golden("make_map");
    fe.keys("03-04\t0600\t99\tNAMED\tA DESCRIPTION\t");
    golden("make_map_typed");
    fe.key(key::Esc);
    runScreen(makeMap);
}

TEST_F(ScreenGoldens, MakeMovieInEachMode) {
    golden("make_movie_time");
    fe.keys("6\t18\t2.5\t03-04\t99\tNAMED\tA DESCRIPTION\t");
    golden("make_movie_time_typed");
    fe.key(key::PgDn);
    golden("make_movie_date");
    fe.keys("01-02\t11/30\t45\t7\t88\t");
    golden("make_movie_date_typed");
    fe.key(key::PgDn);
    golden("make_movie_flux");
    fe.keys("70\t300\t5\t02-03\t12\t");
    golden("make_movie_flux_typed");
    fe.key(key::PgDn);
    golden("make_movie_time_again");
    fe.key(key::Esc);
    runScreen(makeMovie);
}

TEST_F(ScreenGoldens, SetDefaults) {
    golden("set_defaults");
    // Every field: an unknown zone opens the offset, the colour cells last.
    fe.keys("KANSAS\t-12.5\t100\tXYZ\t3\t5\t10\t20\t99\tFOT\t2\tN\t3\tD:\\X\t");
    golden("set_defaults_typed");
    fe.key(key::Esc);
    runScreen(setDefaults);
}

}  // namespace
}  // namespace tarvel
