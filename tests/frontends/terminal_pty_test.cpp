// The terminal front end in a pseudo-terminal that answers its queries like a
// terminal would: late, split across reads and mixed with keys.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "console/console.h"
#include "frontends/terminal/terminal_frontend.h"
#include "frontends/terminal/terminal_replies.h"

namespace tarvel {
namespace {

constexpr const char* kMenu = "MENU DRAWN";

// The front end in a child on a pseudo-terminal: it shows kMenu, then reports
// each key it reads as "ch/scan " on a pipe; 'g' shows a graphics page, 'b'
// keeps it busy for half a second (reading nothing), 'q' ends.
class FrontEndInPty {
  public:
    explicit FrontEndInPty(const char* term) {
        int report[2];
        if (pipe(report) != 0) return;
        winsize size{};
        size.ws_col = 80;
        size.ws_row = 25;
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            close(report[0]);
            setenv("TERM", term, 1);
            unsetenv("TMUX");
            unsetenv("STY");
            unsetenv("TARVEL_PICTURES");
            unsetenv("TARVEL_GLYPHS");
            runChild(report[1]);
            _exit(0);
        }
        close(report[1]);
        report_ = report[0];
    }
    ~FrontEndInPty() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        if (report_ >= 0) close(report_);
    }
    FrontEndInPty(const FrontEndInPty&) = delete;
    FrontEndInPty& operator=(const FrontEndInPty&) = delete;

    void send(const std::string& bytes) {
        ssize_t n = write(master_, bytes.data(), bytes.size());
        (void)n;
    }
    // Reads the terminal's output until `text` is in it (or time is up).
    bool waitForOutput(const std::string& text, int ms = 5000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (output_.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end) return false;
            if (!readSome(master_, output_)) return output_.find(text) != std::string::npos;
        }
        return true;
    }
    // Everything the child reported, once it has ended.
    std::string keysAfterExit() {
        std::string out;
        while (readSome(master_, output_)) {
        }
        while (readSome(report_, out)) {
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return out;
    }
    const std::string& output() const { return output_; }
    void terminate() { kill(pid_, SIGTERM); }

  private:
    static bool readSome(int fd, std::string& into) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) return false;
        char buffer[4096];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        into.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    static void runChild(int report) {
        auto front = makeTerminalFrontEnd(FrontEndOptions{});
        Console con(*front);
        printText(con, kMenu, false);
        front->present(con, true);
        for (;;) {
            if (!front->waitForKey(con, 10)) return;
            std::optional<KeyEvent> k = front->readKey();
            if (!k) continue;
            std::string line = std::to_string(k->ch) + "/" + std::to_string(k->scan) + " ";
            ssize_t n = write(report, line.data(), line.size());
            (void)n;
            if (k->ch == 'q') return;
            if (k->ch == 'b') std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (k->ch == 'g') {
                graphicsMode(con, 2);
                fillBox(con, 0, 0, 100, 100, 1);
                front->present(con, true);
            }
        }
    }

    pid_t pid_ = -1;
    int master_ = -1;
    int report_ = -1;
    std::string output_;
};

void pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TEST(TerminalPty, MenuFirstThenLateSplitRepliesNeverBecomeKeys) {
    FrontEndInPty pty("xterm-256color");
    // The menu is drawn while the queries are still unanswered.
    ASSERT_TRUE(pty.waitForOutput(kMenu)) << pty.output();
    EXPECT_NE(pty.output().find("\x1b[c"), std::string::npos);
    EXPECT_NE(pty.output().find("\x1b_Gi=31"), std::string::npos);
    // The replies come long after, in pieces, between keys.
    pause(300);
    pty.send("a\x1b[?6");
    pause(40);
    pty.send("2;4;22cb\x1b[6;16;8t\x1b_Gi=31;ENOTSUPPORTED\x1b");
    pause(40);
    pty.send("\\\x1b[A");
    pause(40);
    pty.send("\x1b");  // a lone Esc, still a key
    pause(200);
    pty.send("g");
    // The sixel reply counts though it came late: the graphics page is a picture.
    EXPECT_TRUE(pty.waitForOutput("\x1bP")) << "no sixel picture";
    pty.send("q");
    EXPECT_EQ(pty.keysAfterExit(), "97/0 98/0 0/72 27/0 103/0 113/0 ");
}

TEST(TerminalPty, ThePaletteIsNeverChanged) {
    for (const char* term : {"xterm-256color", "xterm-direct", "xterm", "linux"}) {
        FrontEndInPty pty(term);
        ASSERT_TRUE(pty.waitForOutput(kMenu)) << term << ": " << pty.output();
        pty.send("\x1b[?1;2cq");
        pty.keysAfterExit();
        for (const char* change : {"\x1b]4;", "\x1b]104", "\x1b]P", "\x1b]R"})
            EXPECT_EQ(pty.output().find(change), std::string::npos) << term << ": " << change;
    }
}

TEST(TerminalPty, AltDigitsAreFunctionKeysAndReportsAreNot) {
    FrontEndInPty pty("xterm-256color");
    ASSERT_TRUE(pty.waitForOutput(kMenu)) << pty.output();
    pty.send(
        "\x1b[?62;4c\x1b"
        "1\x1b[12;5R\x1b"
        "0\x1b[1;2R\x1b]11;rgb:0/0/0\x07\x1b[?7;1$y");
    pause(100);
    pty.send("\x1b[6;16");
    pause(60);
    pty.send(";8tq");
    // F1, F10; Shift-F3 is a key the program has no use for.
    EXPECT_EQ(pty.keysAfterExit(), "0/59 0/68 113/0 ");
}

TEST(TerminalPty, TheCLocaleGetsOnlyAsciiPicturesToo) {
    const char* was = std::getenv("LC_ALL");
    const std::string saved = was ? was : "";
    setenv("LC_ALL", "C", 1);  // for the child
    FrontEndInPty pty("xterm-256color");
    if (was)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
    ASSERT_TRUE(pty.waitForOutput(kMenu)) << pty.output();
    pty.send("\x1b[?1;2cg");  // no pictures; the graphics page
    pause(500);
    pty.send("q");
    pty.keysAfterExit();
    const std::string& out = pty.output();
    EXPECT_NE(out.find("\x1b[48;5;"), std::string::npos) << "no coloured cells";
    EXPECT_TRUE(std::none_of(out.begin(), out.end(),
                             [](char c) { return static_cast<unsigned char>(c) > 0x7F; }));
}

TEST(TerminalPty, MoreColoursWhereTheTerminalSaysItHasThem) {
    struct Case {
        const char* answer;
        const char* grey;  // the menu's light grey text as sent
    };
    const Case cases[] = {
        {"", "\x1b[37m"},
        {"\x1bP>|XTerm(379)\x1b\\", "\x1b[38;2;170;170;170m"},
        {"\x1bP1+r636F6C6F7273=323536\x1b\\", "\x1b[38;5;248m"},
    };
    for (const Case& c : cases) {
        FrontEndInPty pty("xterm");  // 8 colours in its entry
        ASSERT_TRUE(pty.waitForOutput(kMenu)) << pty.output();
        EXPECT_NE(pty.output().find("\x1b[>q\x1bP+q524742\x1b\\"), std::string::npos);
        const std::size_t before = pty.output().size();
        pty.send(std::string(c.answer) + "\x1b[?1;2c");
        pause(300);
        pty.send("q");
        EXPECT_EQ(pty.keysAfterExit(), "113/0 ");
        // The menu drawn again in those colours, or not at all.
        const std::string after = pty.output().substr(before);
        EXPECT_EQ(after.find(kMenu) != std::string::npos, c.answer[0] != 0) << c.answer;
        EXPECT_NE(pty.output().find(c.grey), std::string::npos) << c.answer;
    }
    // The Linux console is not asked: it would show the strings.
    FrontEndInPty console("linux");
    ASSERT_TRUE(console.waitForOutput(kMenu)) << console.output();
    EXPECT_EQ(console.output().find("\x1bP+q"), std::string::npos);
}

std::string repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The front end with its start-up wait over (the terminal has answered).
struct AnsweredPty : FrontEndInPty {
    AnsweredPty() : FrontEndInPty("xterm-256color") {
        ready = waitForOutput(kMenu);
        send("\x1b[?62;4c");
        pause(50);
    }
    bool ready = false;
};

TEST(TerminalPty, KeysWorkAgainAfterAnAnswerCutShort) {
    const std::string down = "\x1b[B", f7 = "\x1b[18~";
    for (const char* cut :
         {"\x1b[12;4", "\x1b[?62;4", "\x1b]11;rgb:0000/0000", "\x1bP1$r", "\x1b_Gi=31;OK"}) {
        AnsweredPty pty;
        ASSERT_TRUE(pty.ready) << pty.output();
        pty.send(cut);
        const bool string = cut[1] != '[';
        pause((string ? kStringGapMs : kSequenceGapMs) + 100);
        pty.send(repeated(down, 60) + f7 + "\r\x1b");
        pause(100);
        pty.send("q");
        EXPECT_EQ(pty.keysAfterExit(), repeated("0/80 ", 60) + "0/65 13/0 27/0 113/0 ") << cut + 1;
    }
}

TEST(TerminalPty, AnAnswerFinishedWhileTheProgramIsBusyIsNoKeys) {
    AnsweredPty pty;
    ASSERT_TRUE(pty.ready) << pty.output();
    pty.send("b\x1b[12");
    pause(50);
    pty.send(";4R\x1b[B");
    pause(600);
    pty.send("q");
    EXPECT_EQ(pty.keysAfterExit(), "98/0 0/80 113/0 ");
}

TEST(TerminalPty, StartUpAnswersSplitAfterTheirEscAreNoKeys) {
    for (int gap : {30, 100, 300}) {
        FrontEndInPty pty("xterm-256color");
        ASSERT_TRUE(pty.waitForOutput(kMenu)) << pty.output();
        for (const char* rest :
             {"[6;16;8t", "[12;4R", "_Gi=31;ENOTSUPPORTED\x1b\\", "[?1036;2$y", "[?62;4c"}) {
            pty.send("\x1b");
            pause(gap);
            pty.send(rest);
        }
        pty.send("q");
        EXPECT_EQ(pty.keysAfterExit(), "113/0 ") << gap << " ms";
    }
}

TEST(TerminalPty, LaterAnEscBeforeAnAnswerIsOnlyAnEsc) {
    for (int gap : {30, 100}) {
        AnsweredPty pty;
        ASSERT_TRUE(pty.ready) << pty.output();
        pty.send("\x1b");
        pause(gap);
        pty.send("[12;4R");
        pause(100);
        pty.send("q");
        // The Esc was let go before the rest came (unless the child, slowed
        // down, read both at once): the Esc key at most, no keys of the report.
        const std::string keys = pty.keysAfterExit();
        EXPECT_TRUE(keys == "27/0 113/0 " || keys == "113/0 ") << gap << " ms: " << keys;
    }
}

TEST(TerminalPty, AnEscTypedDuringTheStartUpWaitIsDelivered) {
    {
        FrontEndInPty pty("xterm-256color");  // a terminal that never answers
        ASSERT_TRUE(pty.waitForOutput(kMenu)) << pty.output();
        pty.send("\x1b");
        pause(kAnswerHoldMs + 200);
        pty.send("q");
        EXPECT_EQ(pty.keysAfterExit(), "27/0 113/0 ");
    }
    {
        FrontEndInPty pty("xterm-256color");  // the answers come after the Esc
        ASSERT_TRUE(pty.waitForOutput(kMenu)) << pty.output();
        pty.send("\x1b");
        pause(200);
        pty.send("\x1b[?62;4cq");
        EXPECT_EQ(pty.keysAfterExit(), "27/0 113/0 ");
    }
}

TEST(TerminalPty, MouseReportsC1ControlsAndPastesAreNoFunctionKeys) {
    AnsweredPty pty;
    ASSERT_TRUE(pty.ready) << pty.output();
    pty.send("\x1b[M167\x1b[M \xc4\x80!\x1b[<0;12;5M");  // X10, UTF-8 and SGR mouse
    pty.send(
        "\xc2\x9b"
        "11~\xc2\x9b"
        "B\xc2\x8fP");  // CSI and SS3 as UTF-8 C1 controls
    pty.send(
        "\x1b[200~a\x1b[11~b\x1bOP\x1b"
        "1\x1b[201~");
    pty.send("q");
    EXPECT_EQ(pty.keysAfterExit(), "97/0 98/0 49/0 113/0 ");
}

// Waits for the menu and gives the Alt mode's answers, then the device
// attributes; true when the menu came.
bool answered(FrontEndInPty& pty, const std::string& altModeAnswers) {
    if (!pty.waitForOutput(kMenu)) return false;
    pty.send(altModeAnswers + "\x1b[?62;4c");
    pause(200);
    return true;
}

TEST(TerminalPty, AltIsAskedForAsEscAndPutBackAtTheEnd) {
    // xterm and mlterm as they come: 8-bit Alt until asked, then Esc.
    const std::string asTheyCome = "\x1b[?1036;2$y\x1b[?1034;1$y\x1b[?1036;1$y";
    {
        FrontEndInPty pty("xterm");
        ASSERT_TRUE(answered(pty, asTheyCome)) << pty.output();
        pty.send(
            "\x1b"
            "1\xc2\xb1q");  // Alt+1, then a typed plus-minus sign
        EXPECT_EQ(pty.keysAfterExit(), "0/59 241/0 113/0 ");
        EXPECT_NE(pty.output().find("\x1b[?1036h"), std::string::npos);
        EXPECT_EQ(pty.output().find("\x1b[?1034h"), std::string::npos) << "meta on";
        EXPECT_NE(pty.output().find("\x1b[?1036l", pty.output().find(kMenu)), std::string::npos)
            << "Alt not put back";
    }
    {
        // Ended by a signal: the mode is put back too.
        FrontEndInPty pty("xterm");
        ASSERT_TRUE(answered(pty, asTheyCome)) << pty.output();
        pty.terminate();
        pty.keysAfterExit();
        EXPECT_NE(pty.output().find("\x1b[?1036l", pty.output().find(kMenu)), std::string::npos)
            << "Alt not put back";
    }
    {
        // A terminal that keeps 8-bit Alt: its 8-bit digits are Alt+digit.
        FrontEndInPty pty("xterm");
        ASSERT_TRUE(answered(pty, "\x1b[?1036;0$y\x1b[?1034;1$y\x1b[?1036;0$y")) << pty.output();
        pty.send("\xc2\xb1\xc2\xb0q");
        EXPECT_EQ(pty.keysAfterExit(), "0/59 0/68 113/0 ");
        EXPECT_EQ(pty.output().find("\x1b[?1036l"), std::string::npos);
    }
}

}  // namespace
}  // namespace tarvel
