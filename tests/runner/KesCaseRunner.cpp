// Runs one regression case (tests/cases/*.case) against the shipping programs
// on a fresh machine root. A case is a list of steps, one a line, run in order:
//
//   write PATH TEXT       make a file on drive C: (\n in TEXT is a line feed)
//   fixture PATH NAME     copy tests/fixtures/NAME to PATH
//   copy FROM TO | remove PATH
//   in PATH               the folder the later runs start in (C:\ at first)
//   env NAME VALUE        an environment variable for the later runs
//   run TOOL ARGS...      run kespack, kesinfo, kesmachine, kespe or a host
//                         program; it must succeed
//   run-fails TOOL ARGS   the same, and it must fail
//   run-exits CODE TOOL ARGS  the same, and it must exit with CODE
//   exits N               the last run exited with status N
//   prints TEXT           the last run or setup printed a line containing TEXT
//   prints-not TEXT       no line of the last run or setup contains TEXT
//   ui LINE               one line of the user's script for the next setup
//   setup [COMMANDLINE]   run kessetup headless with the script so far
//   setup-self PATH       the same with the setup program at PATH itself
//                         (a PATH starting with ./ is relative to the start)
//   together CMDLINE...   run one setup per command line, all at once, each
//                         with the script so far; every one must succeed
//   also TOOL ARGS...     the next "together" starts this tool with its
//                         setups; whatever its exit status, it must end by
//                         itself in time
//   interrupt SIG WHEN [COMMANDLINE]
//                         run a setup and send it SIG (KILL, TERM, INT, HUP)
//                         once its transcript has a line containing WHEN, or
//                         after N milliseconds for WHEN "after:N"; killed it
//                         must end by the signal, else exit normally
//   hold-registry until TEXT
//                         another program takes the registry store's write
//                         lock and holds it until the next setup's transcript
//                         has a line containing TEXT, or that setup ended
//   run-interrupted CODE SIG WHEN FILE TOOL ARGS...
//                         run a tool, send it SIG once FILE (a path on C:)
//                         has a line containing WHEN; it must exit with CODE
//   shows TEXT            the transcript has a line TEXT (indent aside) after
//                         the last one found
//   shows-not TEXT        no transcript line contains TEXT
//   file PATH TEXT | same PATH OTHER | absent PATH
//   reg KEY, then "| LINE" lines: the key's export is exactly those lines
//   reg-absent KEY
//   launched PATH         the host launcher was asked to open PATH
//   temp-clean            the machine's temp folder is empty (on a Wine prefix,
//                         every user's Temp folder)
//   changed-only PATH...  the last setup changed files only in these folders
//                         or files, and made no link
//   remember NAME         keep the machine's state: drive C: (files and
//                         folders) and every value of the registry
//   as-remembered NAME [except PATH...]
//                         the machine is as it was then, apart from PATHs
//                         (files or folders, or keys named from their root,
//                         "HKEY_CURRENT_USER\...", with what is below them)
//   as-remembered NAME or OTHER [except PATH...]
//                         the machine is as it was at one of the two
//   table                 the "| CELL..." lines that follow are rows: the
//   | CELL...             steps up to "end" run once for each row, with $1,
//   STEPS...              $2, ... standing for its cells
//   end
//
//   wine-prefix           the machine becomes a hard-linked copy of the Wine
//                         prefix made for the test run (its registry files
//                         copied whole); later runs get WINEPREFIX. Without
//                         one (no Wine) the case is skipped (exit 77). The
//                         prefix's server is stopped when the case ends.
//
// PATH arguments are Windows paths on drive C: or host paths starting with /;
// "quoted" arguments may hold spaces; $SOURCE is the source tree, $WORK the
// case's own host folder (outside the machine, which is $WORK/machine) and
// $ZWORK that folder as the host drive names it. Lines starting with # are
// comments.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "KesCaseMachine.h"
#include "KesProcess.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTimeoutSeconds = 60;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string Unescape(const std::string& text) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            result += '\n';
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

// Splits on blanks; "double quotes" group, without escapes.
std::vector<std::string> Tokens(const std::string& text) {
    std::vector<std::string> tokens;
    std::string token;
    bool quoted = false;
    bool pending = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            pending = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (pending)
                tokens.push_back(token);
            token.clear();
            pending = false;
        } else {
            token += c;
            pending = true;
        }
    }
    if (pending)
        tokens.push_back(token);
    return tokens;
}

// The first token of text and the raw rest after it.
std::pair<std::string, std::string> FirstAndRest(const std::string& text) {
    std::string trimmed = text.substr(std::min(text.find_first_not_of(" \t"), text.size()));
    if (!trimmed.empty() && trimmed[0] == '"') {
        const size_t close = trimmed.find('"', 1);
        if (close != std::string::npos) {
            const size_t rest = trimmed.find_first_not_of(" \t", close + 1);
            return {trimmed.substr(1, close - 1),
                    rest == std::string::npos ? "" : trimmed.substr(rest)};
        }
    }
    const size_t blank = trimmed.find_first_of(" \t");
    if (blank == std::string::npos)
        return {trimmed, ""};
    const size_t rest = trimmed.find_first_not_of(" \t", blank);
    return {trimmed.substr(0, blank), rest == std::string::npos ? "" : trimmed.substr(rest)};
}

class CaseRun {
public:
    CaseRun(fs::path file, fs::path sourceFolder, std::map<std::string, std::string> known,
            fs::path wineTemplate)
        : caseFile(std::move(file)),
          source(std::move(sourceFolder)),
          programs(std::move(known)),
          prefixTemplate(std::move(wineTemplate)) {
        fixtures = source / "tests" / "fixtures";
        std::random_device seed;
        work = fs::temp_directory_path() /
               ("kes-case-" + caseFile.stem().string() + "-" + std::to_string(seed()));
        root = work / "machine";
        drive = root / "C";
        startFolder = drive;
        fs::create_directories(drive);
        // Whatever the programs open goes to the host launcher: it notes it.
        WriteFile(work / "launcher.sh", "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" +
                                            (work / "launched.txt").string() + "'\n");
        fs::permissions(work / "launcher.sh", fs::perms::owner_all);
    }

    ~CaseRun() {
        if (prefix) {
            // Whatever Wine still runs in the prefix ends with the case.
            KesRunProcess({"wineserver", "-k"}, work, Environment(), kTimeoutSeconds);
            KesRunProcess({"wineserver", "-w"}, work, Environment(), kTimeoutSeconds);
        }
        if (!getenv("KES_KEEP_CASE")) {
            std::error_code ignored;
            fs::remove_all(work, ignored);
        } else {
            std::cerr << "case folder kept: " << work << "\n";
        }
    }

    CaseRun(const CaseRun&) = delete;
    CaseRun& operator=(const CaseRun&) = delete;

    // Set when the case needs Wine and the run has none.
    bool skipped = false;

    bool Run() {
        const auto read = Lines(ReadFile(caseFile));
        if (read.empty())
            return Fail("empty or missing case file " + caseFile.string());
        std::vector<CaseLine> lines;
        if (!ExpandTables(read, lines))
            return false;
        for (size_t i = 0; i < lines.size(); ++i) {
            lineNumber = lines[i].number;
            row = lines[i].row;
            const std::string line = WithSource(lines[i].text);
            if (line.empty() || line[0] == '#')
                continue;
            const auto [directive, rest] = FirstAndRest(line);
            if (directive == "reg") {
                std::vector<std::string> expected;
                while (i + 1 < lines.size() && lines[i + 1].text.rfind("|", 0) == 0) {
                    const std::string& expectedLine = lines[++i].text;
                    expected.push_back(expectedLine.size() > 1 ? expectedLine.substr(2) : "");
                }
                if (!CheckRegistry(rest, expected))
                    return false;
            } else if (!Step(directive, rest)) {
                ReleaseHolders();
                return false;
            }
            if (skipped)
                return ReleaseHolders();
        }
        return ReleaseHolders();
    }

private:
    struct CaseLine {
        size_t number;    // in the case file
        std::string row;  // the table row it runs for, if any
        std::string text;
    };

    // The case's lines with every table written out, row after row.
    bool ExpandTables(const std::vector<std::string>& read, std::vector<CaseLine>& lines) {
        for (size_t i = 0; i < read.size(); ++i) {
            if (Tokens(read[i]) != std::vector<std::string>{"table"}) {
                lines.push_back({i + 1, "", read[i]});
                continue;
            }
            lineNumber = i + 1;
            std::vector<std::string> rows;
            while (i + 1 < read.size() && read[i + 1].rfind("|", 0) == 0)
                rows.push_back(read[++i].substr(1));
            const size_t bodyStart = i + 1;
            while (++i < read.size() && Tokens(read[i]) != std::vector<std::string>{"end"}) {
            }
            if (i >= read.size() || rows.empty())
                return Fail("a table needs \"| CELL...\" rows and an \"end\"");
            for (const std::string& cells : rows) {
                const auto values = Tokens(cells);
                std::string shown;
                for (const std::string& value : values)
                    shown += " " + value;
                for (size_t body = bodyStart; body < i; ++body)
                    lines.push_back({body + 1, shown, WithCells(read[body], values)});
            }
        }
        return true;
    }

    // $1 to $9 replaced by the row's cells.
    static std::string WithCells(const std::string& line, const std::vector<std::string>& cells) {
        std::string result;
        for (size_t i = 0; i < line.size(); ++i) {
            const size_t cell = i + 1 < line.size() ? static_cast<size_t>(line[i + 1] - '1') : 9;
            if (line[i] == '$' && cell < 9 && cell < cells.size()) {
                result += cells[cell];
                ++i;
            } else {
                result += line[i];
            }
        }
        return result;
    }

    bool Fail(const std::string& message) {
        std::cerr << caseFile.filename().string() << ":" << lineNumber
                  << (row.empty() ? "" : " (row" + row + ")") << ": " << message << "\n";
        return false;
    }

    fs::path Host(const std::string& path) const {
        return path.rfind('/', 0) == 0 ? fs::path(path) : KesCaseHostPath(drive, path);
    }

    std::string WithSource(std::string line) const {
        std::string zwork = "Z:" + work.string();
        std::replace(zwork.begin(), zwork.end(), '/', '\\');
        const std::pair<std::string, std::string> names[] = {
            {"$SOURCE", source.string()}, {"$ZWORK", zwork}, {"$WORK", work.string()}};
        for (const auto& [name, value] : names)
            for (size_t at = line.find(name); at != std::string::npos;
                 at = line.find(name, at + value.size()))
                line.replace(at, name.size(), value);
        return line;
    }

    std::map<std::string, std::string> Environment(
        const std::string& transcriptName = "transcript.txt") const {
        std::map<std::string, std::string> environment = {
            {"KES_ROOT", root.string()},
            {"KES_UI", "headless"},
            {"KES_UI_SCRIPT", (work / "script.txt").string()},
            {"KES_UI_TRANSCRIPT", (work / transcriptName).string()},
            {"KES_OPEN_WITH", (work / "launcher.sh").string()}};
        if (prefix) {
            environment["WINEPREFIX"] = root.string();
            environment["WINEDEBUG"] = "-all";
        }
        for (const auto& [name, value] : variables)
            environment[name] = value;
        return environment;
    }

    std::vector<std::string> Command(const std::vector<std::string>& arguments) const {
        std::vector<std::string> command = arguments;
        const auto known = programs.find(command[0]);
        if (known != programs.end())
            command[0] = known->second;
        return command;
    }

    KesProcessResult Execute(const std::vector<std::string>& arguments) {
        return KesRunProcess(Command(arguments), startFolder, Environment(), kTimeoutSeconds);
    }

    bool Step(const std::string& directive, const std::string& rest) {
        const auto tokens = Tokens(rest);
        if (directive == "write") {
            const auto [path, text] = FirstAndRest(rest);
            WriteFile(Host(path), Unescape(text));
            return true;
        }
        if (directive == "fixture" && tokens.size() == 2) {
            if (!fs::exists(fixtures / tokens[1]))
                return Fail("no fixture " + tokens[1]);
            fs::create_directories(Host(tokens[0]).parent_path());
            fs::copy_file(fixtures / tokens[1], Host(tokens[0]),
                          fs::copy_options::overwrite_existing);
            return true;
        }
        if (directive == "copy" && tokens.size() == 2) {
            fs::create_directories(Host(tokens[1]).parent_path());
            fs::copy_file(Host(tokens[0]), Host(tokens[1]), fs::copy_options::overwrite_existing);
            return true;
        }
        if (directive == "remove" && tokens.size() == 1) {
            fs::remove_all(Host(tokens[0]));
            return true;
        }
        if (directive == "run-exits" && tokens.size() >= 2 && !tokens[0].empty() &&
            tokens[0].find_first_not_of("0123456789") == std::string::npos) {
            const auto result = Execute({tokens.begin() + 1, tokens.end()});
            lastOutput = Lines(result.output);
            lastExitCode = result.exitCode;
            if (result.exitCode != std::stoi(tokens[0]))
                return Fail(rest + ": exit " + std::to_string(result.exitCode) + ", signal " +
                            std::to_string(result.signal) + "\n" + result.output);
            return true;
        }
        if ((directive == "run" || directive == "run-fails") && !tokens.empty()) {
            const auto result = Execute(tokens);
            lastOutput = Lines(result.output);
            lastExitCode = result.exitCode;
            const bool succeeded = result.exitCode == 0;
            if (succeeded != (directive == "run"))
                return Fail(rest + ": exit " + std::to_string(result.exitCode) + ", signal " +
                            std::to_string(result.signal) + "\n" + result.output);
            return true;
        }
        if (directive == "exits" && tokens.size() == 1) {
            if (std::to_string(lastExitCode) != tokens[0])
                return Fail("the last run exited " + std::to_string(lastExitCode) + ", not " +
                            tokens[0]);
            return true;
        }
        if (directive == "prints" || directive == "prints-not") {
            bool printed = false;
            for (const auto& line : lastOutput)
                printed = printed || line.find(rest) != std::string::npos;
            if (printed != (directive == "prints")) {
                std::string output;
                for (const auto& line : lastOutput)
                    output += line + "\n";
                return Fail((printed ? "printed \"" : "did not print \"") + rest + "\":\n" +
                            output);
            }
            return true;
        }
        if (directive == "env" && tokens.size() == 2) {
            variables[tokens[0]] = tokens[1];
            return true;
        }
        if (directive == "in" && tokens.size() == 1) {
            startFolder = Host(tokens[0]);
            return true;
        }
        if (directive == "ui") {
            script += rest + "\n";
            return true;
        }
        if (directive == "setup")
            return Setup(rest.empty() ? std::vector<std::string>{"kessetup"}
                                      : std::vector<std::string>{"kessetup", rest});
        if (directive == "setup-self" && tokens.size() == 1)
            return Setup({tokens[0].rfind("./", 0) == 0 ? tokens[0] : Host(tokens[0]).string()});
        if (directive == "hold-registry" && tokens.size() == 2 && tokens[0] == "until")
            return HoldRegistry(tokens[1]);
        if (directive == "together" && !tokens.empty())
            return Together(tokens);
        if (directive == "also" && !tokens.empty()) {
            alongside.push_back(tokens);
            return true;
        }
        if (directive == "interrupt" && (tokens.size() == 2 || tokens.size() == 3))
            return Interrupt(tokens);
        if (directive == "run-interrupted" && tokens.size() >= 5)
            return RunInterrupted(tokens);
        if (directive == "shows")
            return Shows(rest);
        if (directive == "shows-not") {
            for (const auto& line : transcript)
                if (line.find(rest) != std::string::npos)
                    return Fail("the transcript shows \"" + line + "\"\n" + TranscriptText());
            return true;
        }
        if (directive == "file") {
            const auto [path, text] = FirstAndRest(rest);
            const fs::path host = Host(path);
            if (!fs::is_regular_file(host))
                return Fail(path + " is missing");
            if (ReadFile(host) != Unescape(text))
                return Fail(path + " holds \"" + ReadFile(host) + "\"");
            return true;
        }
        if (directive == "same" && tokens.size() == 2) {
            if (!fs::is_regular_file(Host(tokens[0])))
                return Fail(tokens[0] + " is missing");
            if (ReadFile(Host(tokens[0])) != ReadFile(Host(tokens[1])))
                return Fail(tokens[0] + " differs from " + tokens[1]);
            return true;
        }
        if (directive == "absent" && tokens.size() == 1) {
            if (fs::exists(fs::symlink_status(Host(tokens[0]))))
                return Fail(tokens[0] + " exists");
            return true;
        }
        if (directive == "reg-absent") {
            const auto result = Execute({"kesmachine", "reg", "export", rest});
            if (result.exitCode == 0 && result.output.find('[') != std::string::npos)
                return Fail("key " + rest + " exists:\n" + result.output);
            return true;
        }
        if (directive == "launched") {
            // The launcher runs on its own and may still be starting.
            const std::string expected = Host(rest).string();
            for (int attempt = 0; attempt < 500; ++attempt) {
                for (const auto& line : Lines(ReadFile(work / "launched.txt")))
                    if (line == expected)
                        return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return Fail("the launcher was not asked to open " + expected + "; calls:\n" +
                        ReadFile(work / "launched.txt"));
        }
        if (directive == "temp-clean") {
            std::vector<fs::path> temps = {Host("C:\\WINDOWS\\TEMP")};
            std::error_code error;
            if (prefix)
                for (const auto& user : fs::directory_iterator(Host("C:\\users"), error))
                    temps.push_back(KesCaseHostPath(user.path(), "Temp"));
            for (const fs::path& temp : temps)
                for (const auto& entry : fs::directory_iterator(temp, error))
                    return Fail("left in the temp folder: " + entry.path().string());
            return true;
        }
        if (directive == "wine-prefix" && tokens.empty())
            return MakePrefix();
        if (directive == "changed-only")
            return ChangedOnly(tokens);
        if (directive == "remember" && tokens.size() == 1) {
            remembered[tokens[0]] = MachineState();
            return true;
        }
        if (directive == "as-remembered" && !tokens.empty()) {
            const bool either = tokens.size() >= 3 && tokens[1] == "or";
            const size_t except = either ? 3 : 1;
            if (tokens.size() == except || tokens[except] == "except")
                return AsRemembered(
                    tokens[0], either ? tokens[2] : tokens[0],
                    {tokens.begin() + std::min(except + 1, tokens.size()), tokens.end()});
        }
        return Fail("unknown or malformed step: " + directive + " " + rest);
    }

    // A hard-linked copy is independent of the template as long as nothing is
    // changed in place: the registry files, which Wine rewrites, are copies.
    bool MakePrefix() {
        std::error_code error;
        if (prefixTemplate.empty() || !fs::is_regular_file(prefixTemplate / "system.reg", error)) {
            std::cout << "skipped: no Wine prefix made for this run (is Wine installed?)\n";
            skipped = true;
            return true;
        }
        fs::remove_all(root, error);
        fs::copy(prefixTemplate, root,
                 fs::copy_options::recursive | fs::copy_options::create_hard_links |
                     fs::copy_options::copy_symlinks,
                 error);
        for (const auto& entry : fs::directory_iterator(prefixTemplate, error)) {
            if (entry.path().extension() == ".reg") {
                fs::remove(root / entry.path().filename(), error);
                fs::copy_file(entry.path(), root / entry.path().filename(), error);
            }
        }
        if (error)
            return Fail("cannot copy the Wine prefix: " + error.message());
        prefix = true;
        drive = root / "drive_c";
        startFolder = drive;
        return true;
    }

    void PrepareSetup() {
        WriteFile(work / "script.txt", script);
        fs::remove(work / "transcript.txt");
        script.clear();
        before = KesSnapshotDrive(drive);
        found = 0;
    }

    bool Together(const std::vector<std::string>& commandLines) {
        PrepareSetup();
        std::vector<KesStartedProcess> tools;
        for (const auto& arguments : alongside)
            tools.push_back(KesStartProcess(Command(arguments), startFolder, Environment()));
        std::vector<KesStartedProcess> started;
        for (size_t i = 0; i < commandLines.size(); ++i)
            started.push_back(KesStartProcess(Command({"kessetup", commandLines[i]}), startFolder,
                                              Environment(TranscriptName(i))));
        bool succeeded = true;
        for (size_t i = 0; i < tools.size(); ++i) {
            const auto result = KesWaitProcess(tools[i], kTimeoutSeconds);
            if (result.timedOut || result.exitCode < 0)
                succeeded = Fail(alongside[i][0] + ": signal " + std::to_string(result.signal) +
                                 (result.timedOut ? ", timed out" : "") + "\n" + result.output);
        }
        alongside.clear();
        transcript.clear();
        for (size_t i = 0; i < started.size(); ++i) {
            const auto result = KesWaitProcess(started[i], kTimeoutSeconds);
            const auto lines = Lines(ReadFile(work / TranscriptName(i)));
            transcript.insert(transcript.end(), lines.begin(), lines.end());
            if (lines.empty() || lines.back().rfind("result: ", 0) != 0)
                succeeded = Fail("kessetup " + commandLines[i] + ": no result line at the end\n" +
                                 ReadFile(work / TranscriptName(i)));
            if (result.timedOut || result.exitCode != 0) {
                succeeded = Fail("kessetup " + commandLines[i] + ": exit " +
                                 std::to_string(result.exitCode) + ", signal " +
                                 std::to_string(result.signal) + "\n" + result.output + "\n" +
                                 ReadFile(work / TranscriptName(i)));
            }
        }
        return succeeded;
    }

    bool HoldRegistry(const std::string& until) {
        static const char* const kHolder =
            "import pathlib, sqlite3, sys, time\n"
            "store = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
            "store.execute('BEGIN IMMEDIATE')\n"
            "pathlib.Path(sys.argv[2]).write_text('held')\n"
            "while not pathlib.Path(sys.argv[3]).exists():\n"
            "    time.sleep(0.005)\n"
            "store.execute('COMMIT')\n";
        const fs::path store = root / "state" / "registry.db";
        const std::string number = std::to_string(holders.size());
        const fs::path marker = work / ("held-" + number);
        if (!fs::exists(store))
            return Fail("no registry store to hold yet");
        releases.push_back({work / ("release-" + number), until});
        holders.push_back(KesStartProcess({"python3", "-c", kHolder, store.string(),
                                           marker.string(), releases.back().file.string()},
                                          work, {}));
        for (int attempt = 0; attempt < 2000 && !fs::exists(marker); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return fs::exists(marker) || Fail("the registry store could not be held");
    }

    // Tells the programs holding the store to let it go.
    void Release() {
        for (const HoldRelease& release : releases)
            WriteFile(release.file, "");
        releases.clear();
    }

    // Lets the programs holding the store finish; false when one failed.
    bool ReleaseHolders() {
        Release();
        bool released = true;
        for (const auto& holder : holders) {
            const auto result = KesWaitProcess(holder, kTimeoutSeconds);
            if (result.exitCode != 0)
                released = Fail("holding the registry failed:\n" + result.output);
        }
        holders.clear();
        return released;
    }

    static std::string TranscriptName(size_t index) {
        return "transcript-" + std::to_string(index) + ".txt";
    }

    bool Interrupt(const std::vector<std::string>& tokens) {
        static const std::map<std::string, int> kSignals = {
            {"KILL", SIGKILL}, {"TERM", SIGTERM}, {"INT", SIGINT}, {"HUP", SIGHUP}};
        const auto named = kSignals.find(tokens[0]);
        if (named == kSignals.end())
            return Fail("no such signal: " + tokens[0]);
        const std::string& when = tokens[1];
        PrepareSetup();
        const auto started = KesStartProcess(
            Command(tokens.size() == 3 ? std::vector<std::string>{"kessetup", tokens[2]}
                                       : std::vector<std::string>{"kessetup"}),
            startFolder, Environment());
        if (!SignalWhen(started.pid, named->second, when, work / "transcript.txt"))
            return Fail("the setup ended before \"" + when + "\"\n" +
                        ReadFile(work / "transcript.txt"));
        const auto result = KesWaitProcess(started, kTimeoutSeconds);
        transcript = Lines(ReadFile(work / "transcript.txt"));
        const bool killed = named->second == SIGKILL;
        if (result.timedOut || (killed ? result.signal != SIGKILL : result.exitCode != 0))
            return Fail("kessetup: exit " + std::to_string(result.exitCode) + ", signal " +
                        std::to_string(result.signal) + (result.timedOut ? ", timed out" : "") +
                        "\n" + result.output + "\n" + TranscriptText());
        return killed || EndsWithResult();
    }

    bool RunInterrupted(const std::vector<std::string>& tokens) {
        static const std::map<std::string, int> kSignals = {
            {"TERM", SIGTERM}, {"INT", SIGINT}, {"HUP", SIGHUP}};
        const auto named = kSignals.find(tokens[1]);
        if (named == kSignals.end() || tokens[0].empty() ||
            tokens[0].find_first_not_of("0123456789") != std::string::npos)
            return Fail("expected run-interrupted CODE TERM|INT|HUP WHEN FILE TOOL ARGS...");
        const auto started = KesStartProcess(Command({tokens.begin() + 4, tokens.end()}),
                                             startFolder, Environment());
        if (!SignalWhen(started.pid, named->second, tokens[2], Host(tokens[3])))
            return Fail("the tool ended before \"" + tokens[2] + "\" showed in " + tokens[3]);
        const auto result = KesWaitProcess(started, kTimeoutSeconds);
        lastOutput = Lines(result.output);
        if (result.timedOut || result.exitCode != std::stoi(tokens[0]))
            return Fail("exit " + std::to_string(result.exitCode) + ", signal " +
                        std::to_string(result.signal) + "\n" + result.output);
        return true;
    }

    // Sends the signal once the moment has come; false when the process
    // ended before.
    bool SignalWhen(pid_t process, int signal, const std::string& when, const fs::path& file) {
        return AwaitLine(process, when, file) && kill(process, signal) == 0;
    }

    // True once file has a line containing when (or, for "after:N", N
    // milliseconds have passed); false when the process ended first.
    static bool AwaitLine(pid_t process, const std::string& when, const fs::path& file) {
        const auto start = std::chrono::steady_clock::now();
        const bool timed = when.rfind("after:", 0) == 0;
        const auto delay = std::chrono::milliseconds(timed ? std::stoi(when.substr(6)) : 0);
        for (;;) {
            siginfo_t ended{};
            if (waitid(P_PID, static_cast<id_t>(process), &ended, WEXITED | WNOHANG | WNOWAIT) !=
                    0 ||
                ended.si_pid != 0)
                return false;
            if (timed ? std::chrono::steady_clock::now() - start >= delay
                      : ReadFile(file).find(when) != std::string::npos)
                return true;
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(kTimeoutSeconds))
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    bool Setup(const std::vector<std::string>& command) {
        PrepareSetup();
        KesProcessResult result;
        if (releases.empty()) {
            result = Execute(command);
        } else {
            // The store is let go once the setup shows what the case waits
            // for, or has ended.
            const auto started = KesStartProcess(Command(command), startFolder, Environment());
            AwaitLine(started.pid, releases.front().when, work / "transcript.txt");
            Release();
            result = KesWaitProcess(started, kTimeoutSeconds);
        }
        lastOutput = Lines(result.output);
        transcript = Lines(ReadFile(work / "transcript.txt"));
        if (result.timedOut || result.exitCode != 0)
            return Fail("kessetup: exit " + std::to_string(result.exitCode) + ", signal " +
                        std::to_string(result.signal) + (result.timedOut ? ", timed out" : "") +
                        "\n" + result.output + "\n" + TranscriptText());
        return EndsWithResult();
    }

    // Every way out of the program ends the transcript with its result.
    bool EndsWithResult() {
        if (transcript.empty() || transcript.back().rfind("result: ", 0) != 0)
            return Fail("the transcript does not end with a result line\n" + TranscriptText());
        return true;
    }

    std::string TranscriptText() const {
        std::string text = "transcript:\n";
        for (const auto& line : transcript)
            text += "  " + line + "\n";
        return text;
    }

    bool Shows(const std::string& expected) {
        for (size_t i = found; i < transcript.size(); ++i) {
            const std::string& line = transcript[i];
            if (line.substr(std::min(line.find_first_not_of(' '), line.size())) == expected) {
                found = i + 1;
                return true;
            }
        }
        return Fail("the transcript does not show, after line " + std::to_string(found) + ": \"" +
                    expected + "\"\n" + TranscriptText());
    }

    bool CheckRegistry(const std::string& key, const std::vector<std::string>& expected) {
        const auto result = Execute({"kesmachine", "reg", "export", key});
        if (result.exitCode != 0)
            return Fail("kesmachine reg export " + key + " failed:\n" + result.output);
        std::vector<std::string> actual;
        for (const auto& line : Lines(result.output))
            if (!line.empty() && line != "REGEDIT4")
                actual.push_back(line);
        if (actual != expected) {
            std::string message = "the export of " + key + " differs; it is:\n";
            for (const auto& line : actual)
                message += "| " + line + "\n";
            return Fail(message);
        }
        return true;
    }

    bool ChangedOnly(const std::vector<std::string>& folders) {
        const auto after = KesSnapshotDrive(drive);
        for (const auto& path : KesChangedPaths(before, after)) {
            if (after.count(path) && after.at(path).rfind("->", 0) == 0)
                return Fail("a link was made: " + path);
            // The first run makes the machine's standard folders.
            const auto made = after.find(path);
            if (made != after.end() && made->second == "folder")
                continue;
            bool allowed = false;
            for (const auto& folder : folders)
                allowed = allowed || KesIsUnder(path, folder);
            if (!allowed)
                return Fail("changed outside the expected folders: " + path);
        }
        return true;
    }

    // The drive, and the registry as "[key]" and "[key] value" lines, so that
    // the order in which values were written does not count.
    struct State {
        KesDriveSnapshot drive;
        std::set<std::string> registry;
    };

    State MachineState() {
        State state{KesSnapshotDrive(drive), {}};
        for (const char* rootKey :
             {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER", "HKEY_CLASSES_ROOT", "HKEY_USERS"}) {
            std::string key;
            for (const auto& line :
                 Lines(Execute({"kesmachine", "reg", "export", rootKey}).output)) {
                if (line.rfind("[", 0) == 0)
                    state.registry.insert(key = line);
                else if (!line.empty() && line != "REGEDIT4")
                    state.registry.insert(key + " " + line);
            }
        }
        return state;
    }

    // The machine is as remembered as one, or as other, apart from exceptions.
    bool AsRemembered(const std::string& one, const std::string& other,
                      const std::vector<std::string>& exceptions) {
        if (!remembered.count(one) || !remembered.count(other))
            return Fail("nothing remembered as " + (remembered.count(one) ? other : one));
        const State now = MachineState();
        const std::string fromOne = Differences(one, exceptions, now);
        if (fromOne.empty())
            return true;
        if (other == one)
            return Fail("the machine differs from " + one + ":\n" + fromOne);
        const std::string fromOther = Differences(other, exceptions, now);
        if (fromOther.empty())
            return true;
        return Fail("the machine differs from " + one + ":\n" + fromOne + "and from " + other +
                    ":\n" + fromOther);
    }

    // What differs between the machine now and as remembered as name, apart
    // from the exceptions; empty when nothing does.
    std::string Differences(const std::string& name, const std::vector<std::string>& exceptions,
                            const State& now) {
        const auto then = remembered.find(name);
        std::string differences;
        for (const auto& path : KesChangedPaths(then->second.drive, now.drive)) {
            bool excepted = false;
            for (const std::string& exception : exceptions)
                excepted = excepted || KesIsUnder(path, exception);
            if (!excepted)
                differences += "  file " + path + (now.drive.count(path) ? "" : " (gone)") + "\n";
        }
        const auto exceptedKey = [&exceptions](const std::string& line) {
            for (const std::string& exception : exceptions) {
                const std::string key = "[" + exception;
                if (line.rfind(key, 0) == 0 &&
                    (line[key.size()] == ']' || line[key.size()] == '\\'))
                    return true;
            }
            return false;
        };
        for (const auto& line : now.registry)
            if (!then->second.registry.count(line) && !exceptedKey(line))
                differences += "  + " + line + "\n";
        for (const auto& line : then->second.registry)
            if (!now.registry.count(line) && !exceptedKey(line))
                differences += "  - " + line + "\n";
        return differences;
    }

    fs::path caseFile;
    fs::path source;
    fs::path fixtures;
    std::map<std::string, std::string> programs;
    fs::path prefixTemplate;
    fs::path work;
    fs::path root;
    fs::path drive;  // the host folder of C:
    bool prefix = false;
    fs::path startFolder;
    std::map<std::string, std::string> variables;
    size_t lineNumber = 0;
    std::string row;
    std::string script;
    std::vector<std::string> transcript;
    std::vector<std::string> lastOutput;
    std::vector<std::vector<std::string>> alongside;  // tools for the next "together"
    int lastExitCode = 0;
    size_t found = 0;
    KesDriveSnapshot before;
    std::map<std::string, State> remembered;
    std::vector<KesStartedProcess> holders;  // programs holding the registry store
    struct HoldRelease {
        fs::path file;     // made to let the store go
        std::string when;  // the transcript text that lets it go
    };
    std::vector<HoldRelease> releases;
};

}  // namespace

// What CTest counts as a skipped case.
constexpr int kSkipped = 77;

int main(int argc, char** argv) {
    std::map<std::string, std::string> programs;
    fs::path source;
    fs::path caseFile;
    fs::path wineTemplate;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--source" && i + 1 < argc) {
            source = argv[++i];
        } else if (argument == "--wine-template" && i + 1 < argc) {
            wineTemplate = argv[++i];
        } else if (argument == "--program" && i + 1 < argc) {
            const std::string pair = argv[++i];
            const size_t equals = pair.find('=');
            programs[pair.substr(0, equals)] = pair.substr(equals + 1);
        } else {
            caseFile = argument;
        }
    }
    if (caseFile.empty()) {
        std::cerr << "usage: kes_case_runner [--source DIR] [--program NAME=PATH]... "
                     "[--wine-template DIR] CASE\n";
        return 2;
    }
    CaseRun run(caseFile, source, programs, wineTemplate);
    const bool passed = run.Run();
    return run.skipped ? kSkipped : passed ? 0 : 1;
}
