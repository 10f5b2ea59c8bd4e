// tarvel-serve: the map, the hours and the paths in a browser. One page and a
// small JSON API over HTTP, every figure from the companion tools' own code;
// it reads the settings and the world picture at start and never writes a file.
#include <httplib.h>
#include <pthread.h>
#include <sys/socket.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/data_folders.h"
#include "tools/companion/arguments.h"
#include "tools/companion/current_time.h"
#include "tools/companion/movie_frames.h"
#include "tools/companion/picture_folder.h"
#include "tools/companion/settings_at_path.h"
#include "tools/companion/solar_flux.h"
#include "tools/companion/tool_errors.h"
#include "tools/serve/serve_api.h"
#include "tools/serve/static_files.h"

namespace {

using namespace tarvel;
using namespace tarvel::tools;
namespace fs = std::filesystem;

constexpr const char* kUsage = R"(usage: tarvel-serve [options]

Serves the Tarvel II map page and its JSON API over HTTP: the 741 cells of a
map in your three bands over the program's world picture, a UTC time slider,
the path table and band openings of any place, and the program's own picture
of the frame. Every figure is the one tarvel-predict and tarvel-export give
for the same inputs. Nothing is written; nothing is kept between requests.

Location, UTC offset, flux, chart kind, cutoffs and map colours come from the
settings file: without --settings, TARVELII.DAT in the folder of -C DIR, else
in the current folder, else in ~/.local/share/tarvel2, else the installed copy.

Options:
  --listen ADDR:PORT  where to listen (default 127.0.0.1:8073; port 0: any
                      free one); an address other than loopback is said on
                      standard error
  --settings FILE     read this settings file instead
  -C, --folder DIR    read DIR/TARVELII.DAT
  --pictures DIR      where WORLD1.PIC and WORLD2.PIC are (default the first
                      that holds them of the settings file's folder, the
                      current folder, ~/.local/share/tarvel2 and the
                      installed data folder)
  --cache DIR         the solar bulletins tarvel-solar keeps (default
                      $XDG_CACHE_HOME/tarvel2/solar, else ~/.cache/tarvel2/solar);
                      the latest observed flux, at most 3 days old, is the
                      default flux, else the settings' one
  --web DIR           the page's files (default the installed share/tarvel2/web)
  --connections N     connections served at once, 1 to 1024 (default 128);
                      more wait for a free one
  --now YYYY-MM-DDTHH:MM  take this UTC moment as now (for runs that can be
                      repeated)
  -h, --help          this text
  --version           the version

API (GET): /api/config, /api/cells, /api/frame, /api/grid.geojson, /map.png,
/api/path, /api/openings, /api/solar; see man tarvel-serve.

Exit status: 0 stopped by a signal, 1 a file could not be read or the address
not used, 2 a bad argument.
)";

// The flag says whether an option takes a value, and the last text is its other spelling. The code
// below asks by the first spelling only, so --folder is looked up as "-C" and --help as "-h".
const std::vector<OptionSpec> kOptions = {
    {"--listen", true},   {"--settings", true}, {"-C", true, "--folder"}, {"--pictures", true},
    {"--web", true},      {"--cache", true},    {"--connections", true},  {"-h", false, "--help"},
    {"--version", false}, {"--now", true},
};

struct Listen {
    std::string host;
    int port;
};

// Splits at the last colon, so an IPv6 address keeps its own: "[::1]:8073" gives host "::1" and
// port 8073. Port 0 is let through and means any free port.
Listen listenValue(const std::string& text) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) badValue("--listen", text, "is not ADDRESS:PORT");
    std::string host = text.substr(0, colon);
    // The brackets belong to the option's notation and not to the address, so they are taken off
    // before binding. "[]" has nothing inside and stays as it is.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    return {host, wholeValue("--listen", text.substr(colon + 1), 0, 65535)};
}

// Compares the text as given and looks up no names. The answer decides only whether run prints its
// notice about other hosts.
bool loopback(const std::string& host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

// The settings file as the other tools find it, except that the user's folder
// is only read, never made.
std::optional<std::string> settingsFile(const ParsedArgs& args) {
    if (args.has("--settings") && args.has("-C"))
        throw UsageError{"--settings and -C cannot be used together"};
    // A file named outright is returned without a look at the disk; run reads it next.
    if (auto v = args.value("--settings")) return *v;
    std::error_code ec;
    if (auto dir = args.value("-C")) {
        // The error_code forms of the filesystem calls answer false on a failure instead of
        // throwing, so the user gets this message and not a raw library exception.
        if (!fs::is_directory(*dir, ec))
            throw FileError{"cannot use the folder '" + *dir +
                            "': " + (fs::exists(*dir, ec) ? "not a folder" : "no such folder")};
        fs::path path = fs::path(*dir) / kSettingsFileName;
        if (!fs::exists(path, ec)) throw FileError{"'" + path.string() + "' not found"};
        return path.string();
    }
    // The first folder that holds the file wins. An empty folder path is skipped, since joining
    // the file name to it would look in the current folder again.
    for (const fs::path& folder : {fs::path("."), userDataFolder(), installedDataFolder()})
        if (!folder.empty() && fs::exists(folder / kSettingsFileName, ec))
            return (folder / kSettingsFileName).string();
    // With no file anywhere the server still runs, on the program's start values.
    return std::nullopt;
}

// --web is taken as given. The installed folder counts only if it holds index.html; otherwise the
// path set when the program was built is used.
fs::path webFolder(const ParsedArgs& args) {
    if (auto v = args.value("--web")) return *v;
    std::error_code ec;
    const fs::path installed = installedDataFolder();
    if (!installed.empty() && fs::exists(installed / "web" / "index.html", ec))
        return installed / "web";
    return TARVEL_SERVE_WEB_SOURCE;
}

// Scripts, styles and requests may come from this server only, and images also from data:
// addresses. Inline scripts and styles are refused by the browser too, so page code has to stay in
// its own files, and a resource from another host would need a change here.
constexpr const char* kPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
    "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// Reads and checks everything before a socket is opened: the arguments, the settings, the world
// picture, then the page's files. A bad argument or unreadable file thus ends the run with no port
// taken. After that it sets up the server, binds, starts the thread that waits for signals, and
// stays in listen_after_bind until that thread stops it.
int run(const std::vector<std::string>& argv) {
    ParsedArgs args = parseArguments(argv, kOptions);
    if (args.has("-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.has("--version")) {
        std::fputs(versionLine("tarvel-serve").c_str(), stdout);
        return 0;
    }
    if (!args.positional.empty())
        throw UsageError{"unexpected argument '" + args.positional[0] + "'"};
    Listen listen{"127.0.0.1", 8073};
    if (auto v = args.value("--listen")) listen = listenValue(*v);
    int connections = 128;
    if (auto v = args.value("--connections"))
        connections = wholeValue("--connections", *v, 1, 1024);

    const std::optional<std::string> file = settingsFile(args);
    std::optional<Settings> settings;
    if (file) settings = readSettingsFile(*file);
    // Mode 2 has its own world picture. Every other mode, and a run without settings, takes
    // WORLD1.PIC, the same split by which serveInputs chooses mode 1 or 2.
    const char* pictureName = settings && settings->displayMode == 2 ? "WORLD2.PIC" : "WORLD1.PIC";
    std::string pictures;
    // An empty --pictures value means the current folder.
    if (auto v = args.value("--pictures"))
        pictures = v->empty() ? "." : *v;
    else
        pictures = worldPicturesFolder(file, pictureName);
    const std::string worldPath = (fs::path(pictures) / pictureName).string();
    ServeInputs inputs = serveInputs(settings, readInputFile(worldPath), worldPath);
    // Left unset without --now, so that a long-running server does not hold on to its starting
    // time.
    if (args.has("--now")) inputs.now = currentUtc(args);
    // Without --cache, the user's cache folder when there is one to name.
    if (auto v = args.value("--cache"))
        inputs.solarCache = solarCacheFolder(*v);
    else if (auto folder = solar::defaultCacheFolder())
        inputs.solarCache = *folder;
    const std::map<std::string, StaticFile> files =
        loadStaticFiles(webFolder(args), "/usr/share/javascript/leaflet");

    httplib::Server server;
    // The library owns the pool it gets here and deletes it. A pool thread stays with its
    // connection while that is kept alive, so the number of threads is the number of connections
    // served at once.
    server.new_task_queue = [connections] {
        return new httplib::ThreadPool(static_cast<std::size_t>(connections));
    };
    server.set_payload_max_length(4096);
    server.set_tcp_nodelay(true);
    // The library listens with a backlog of 5, so that clients coming back
    // at once (as after their keep-alive count) lose their first SYN and
    // wait a second: the listening socket is kept to listen again with more.
    int listening = -1;
    // Replaces the library's own socket options. SO_REUSEADDR lets a restarted server take its
    // port again while old connections are still closing. The call comes during the bind below, so
    // the descriptor is known before it is used.
    server.set_socket_options([&listening](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening = sock;
    });
    // With a thread tied to each connection, these limits free one from a client that sends
    // nothing or stops reading: after 5 seconds the connection is given up.
    server.set_read_timeout(5, 0);
    server.set_write_timeout(5, 0);
    server.set_keep_alive_timeout(5);
    server.set_keep_alive_max_count(10000);
    server.set_default_headers({{"Content-Security-Policy", kPolicy},
                                {"X-Content-Type-Options", "nosniff"},
                                {"Referrer-Policy", "no-referrer"},
                                {"Cache-Control", "no-store"}});
    // Runs on several pool threads at once. It holds references to files and inputs, which is
    // sound because both are only read and outlive listen_after_bind. The table of files is looked
    // up first, so a path added there would hide an API path of the same name.
    auto answer = [&](const httplib::Request& request, httplib::Response& response) {
        if (auto it = files.find(request.path); it != files.end()) {
            if (!request.params.empty()) {
                const Reply r = errorReply(400, "this page takes no parameters");
                response.status = r.status;
                response.set_content(r.body, r.type.c_str());
                return;
            }
            response.set_content(it->second.body, it->second.type.c_str());
            return;
        }
        QueryParams params(request.params.begin(), request.params.end());
        const Reply r = apiReply(request.path, params, inputs);
        response.status = r.status;
        response.set_content(r.body, r.type.c_str());
    };
    // The library sends HEAD requests to the Get handlers as well, so both methods are answered
    // here.
    server.Get(".*", answer);
    // Every other method, and errors the library finds itself, in JSON too.
    auto refuse = [](const httplib::Request&, httplib::Response& response) {
        const Reply r = errorReply(405, "only GET and HEAD");
        response.status = r.status;
        response.set_content(r.body, r.type.c_str());
    };
    server.Post(".*", refuse);
    server.Put(".*", refuse);
    server.Delete(".*", refuse);
    server.Patch(".*", refuse);
    server.Options(".*", refuse);
    // Called for error statuses, including those the handlers above set themselves. A reply that
    // already has a body, such as a 400 from apiReply, is left alone; only the library's own bare
    // errors are given one.
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty()) return;
        const Reply r =
            errorReply(response.status, response.status == 404 ? "no such page" : "bad request");
        response.set_content(r.body, r.type.c_str());
    });
    // Port 0: any free port, said below.
    const int port = listen.port == 0
                         ? server.bind_to_any_port(listen.host)
                         : (server.bind_to_port(listen.host, listen.port) ? listen.port : -1);
    // Both ways of binding give -1 on failure, so one test covers them.
    if (port <= 0)
        throw FileError{"cannot listen on " + listen.host + ":" + std::to_string(listen.port)};
    // From here on the messages show the port really in use, which matters when 0 was asked for.
    listen.port = port;
    // Calling listen again on a socket that already listens only changes its backlog, so this has
    // to follow the bind.
    if (listening >= 0) ::listen(listening, SOMAXCONN);
    if (!loopback(listen.host))
        std::fprintf(stderr,
                     "tarvel-serve: listening on %s:%d, which is not loopback: others on the "
                     "network can open the page\n",
                     listen.host.c_str(), listen.port);
    std::fprintf(stderr, "tarvel-serve: serving http://%s:%d/\n", listen.host.c_str(), listen.port);
    std::fflush(stderr);
    // SIGINT and SIGTERM stop the server: blocked in every thread, taken by one.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // A new thread inherits the mask of the one that starts it, so the signals are blocked before
    // the stopper and the server's pool threads exist. Otherwise a signal could reach a thread
    // that does not block it and end the process at once.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::atomic<bool> ended{false};
    std::thread stopper([&] {
        const timespec tick{0, 200'000'000};
        // The wait ends every 0.2 seconds (200,000,000 ns) to look at ended, so the thread also
        // finishes when the server stops without a signal. On a timeout sigtimedwait returns -1,
        // and on a signal its number, which is above 0.
        while (!ended) {
            if (sigtimedwait(&stopSignals, nullptr, &tick) > 0) {
                server.stop();
                return;
            }
        }
    });
    // Blocks until server.stop() is called or the library gives up listening.
    server.listen_after_bind();
    // Set before the join, which would otherwise wait for a signal that may never come. The join
    // itself is needed because destroying a running std::thread ends the program.
    ended = true;
    stopper.join();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The tools' runner takes a command first; this tool has only options.
    std::vector<char*> withCommand = {argv[0], const_cast<char*>("serve")};
    for (int i = 1; i < argc; ++i) withCommand.push_back(argv[i]);
    return runTool("tarvel-serve", kUsage, static_cast<int>(withCommand.size()), withCommand.data(),
                   [](const std::vector<std::string>& a) {
                       // Drops the "serve" put in above, so that run sees only what the user
                       // typed.
                       return run(std::vector<std::string>(a.begin() + 1, a.end()));
                   });
}
