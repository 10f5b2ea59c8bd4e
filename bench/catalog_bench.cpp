// Speed of the catalog of saved movies, as F4 scans it: a folder of movies of
// nearly a thousand frames each, where the catalog lists the folder once and
// looks every name, size and description up in that listing, so its time
// grows with the number of files and no faster.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bench/bench_settings.h"
#include "screens/catalog.h"

namespace {

namespace fs = std::filesystem;

// Frames for the folders measured: one movie in 964 files, 22 in 20,599.
int framesFor(int movies) {
    return movies == 1 ? 962 : movies * 934 + 7;
}

void writeFile(const fs::path& path, std::size_t bytes) {
    std::ofstream(path, std::ios::binary) << std::string(bytes, '\0');
}

// A folder of `movies` movies: NAME.MOV (a screen image's size), NAME.DES and
// the frames NAME.1, NAME.2, ... (empty: the scan reads none of them).
struct MovieFolder {
    fs::path path;
    long files = 0;

    explicit MovieFolder(int movies) {
        std::string pattern = (fs::temp_directory_path() / "tarvel-catalog-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path = pattern;
        const int frames = framesFor(movies);
        for (int m = 0; m < movies; ++m) {
            const std::string name = "MOVIE" + std::to_string(m);
            writeFile(path / (name + ".MOV"), 16391);
            std::ofstream(path / (name + ".DES")) << "Movie " << m << "\r\n\x1a";
            files += 2;
            const int own = frames / movies + (m < frames % movies ? 1 : 0);
            for (int k = 1; k <= own; ++k) writeFile(path / (name + "." + std::to_string(k)), 0);
            files += own;
        }
    }
    ~MovieFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const MovieFolder& folderOf(int movies) {
    static std::map<int, MovieFolder> folders;
    return folders.try_emplace(movies, movies).first->second;
}

void BM_CatalogMovies(benchmark::State& state) {
    const int movies = static_cast<int>(state.range(0));
    const MovieFolder& folder = folderOf(movies);
    tarvel::Settings settings = tarvel::benchSettings(1);
    settings.mapPath = folder.path.string() + "/";
    tarvel::Catalog catalog;
    for (auto _ : state) {
        tarvel::scanCatalog(catalog, tarvel::CatalogKind::Movie, settings);
        benchmark::DoNotOptimize(catalog.count);
    }
    if (catalog.count != movies) state.SkipWithError("the catalog did not list every movie");
    state.SetItemsProcessed(state.iterations() * folder.files);
    state.counters["files"] = static_cast<double>(folder.files);
}

BENCHMARK(BM_CatalogMovies)->Arg(1)->Arg(22)->Unit(benchmark::kMillisecond);

}  // namespace
