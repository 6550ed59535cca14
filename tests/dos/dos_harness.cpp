// The DOS harness: the drive folder, RUN.BAT, the emulator's run with its deadline, and the results read
// back.
#include "dos_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace kestrel::dos_test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Counted afresh by run_bounded at every start, so a DOSBox-X run that crashes late and is
// repeated may take up to three times as long.
constexpr auto DEADLINE = 60s;
// Must agree with the ids written out as text in run_dosbox's setpriv arguments.
constexpr uid_t NOBODY = 65534;
// DOSBox-X in Node sometimes dies itself as a program exits; only such a run is repeated.
constexpr int EMULATOR_CRASHED = 3;
// Repeats on top of the first attempt, so the script is started three times at most.
constexpr int CRASH_REPEATS = 2;

// A file that cannot be opened reads as an empty string. run leans on this for OUT.TXT and
// SEEN.TXT, which not every scenario produces.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, closed as the statement ends, so the bytes are in the file before an
// emulator is started on it.
void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// DOS line ends.
std::string batch(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// The batch: KESTREL, its ERRORLEVEL through an IF ladder (%ERRORLEVEL% is no variable of COMMAND.COM),
// the screen dump, and DONE.TXT last, the mark that the run is over.
std::string run_bat(const Scenario& scenario) {
    std::string command = scenario.program;
    if (!scenario.tail.empty()) command += " " + scenario.tail;
    if (!scenario.console_input) command += " < KEYS.TXT";
    if (scenario.output_to_file) command += " > OUT.TXT";
    std::vector<std::string> lines = {"@ECHO OFF"};
    if (!scenario.setup.empty()) lines.push_back(scenario.setup);
    // The vectors and a cursor shape of the dump's own, as KESTREL finds them.
    // The font by which the DOSBox-X driver reads the running screen.
    if (!scenario.presses.empty()) lines.push_back("DUMP FONT");
    lines.push_back("DUMP SHAPE");
    // The closing DUMP writes SCREEN.DAT again, so the first dump has to be moved aside for
    // parse_before.
    lines.push_back("REN SCREEN.DAT BEFORE.DAT");
    lines.push_back("ECHO X> STARTED.TXT");
    lines.push_back(command);
    // IF ERRORLEVEL n holds for n and everything above it, hence the highest first: in rising
    // order, a status of 255 would already jump at 1.
    for (const char* level : {"255", "2", "1"}) {
        lines.push_back(std::string("IF ERRORLEVEL ") + level + " GOTO S" + level);
    }
    lines.push_back("ECHO 0> STATUS.TXT");
    lines.push_back("GOTO DUMP");
    // Without its GOTO a block would run on into the next one and overwrite STATUS.TXT with a
    // lower level.
    for (const char* level : {"255", "2", "1"}) {
        lines.push_back(std::string(":S") + level);
        lines.push_back(std::string("ECHO ") + level + "> STATUS.TXT");
        lines.push_back("GOTO DUMP");
    }
    lines.push_back(":DUMP");
    lines.push_back("DUMP");
    lines.push_back("ECHO X> DONE.TXT");
    return batch(lines);
}

// DOSBox as a board's DOS: a fast processor, no sound, the video card asked for, nothing else.
std::string dosbox_conf(const std::string& machine) {
    return "[sdl]\nfullscreen=false\n[dosbox]\nmachine=" + machine +
           "\nmemsize=16\n[cpu]\ncore=normal\ncycles=max\n"
           "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[midi]\nmpu401=none\n[dos]\nkeyboardlayout="
           "none\n";
}

// Runs `argv` with the environment `env` (added to none), output into `log`, until it ends or the deadline
// passes, when that process alone is killed. Returns its exit status, or -1.
int run_bounded(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                const fs::path& log, const fs::path& directory) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // Close-on-exec applies to this descriptor but not to the copies that dup2 makes, so the
        // emulator keeps just its standard streams.
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        if (in >= 0) dup2(in, 0);
        // _exit ends the child without running the exit handlers or flushing the stream buffers
        // copied from the test process. 127 is the shell's status for a command that could not be
        // run.
        if (chdir(directory.c_str()) != 0) _exit(127);
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& var : env)
            envp.push_back(const_cast<char*>(var.c_str()));
        envp.push_back(nullptr);
        // Returns only on failure. The program is looked up in the PATH of the calling process,
        // not in the one inside envp.
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + DEADLINE;
    int status = 0;
    for (;;) {
        // WNOHANG gives 0 while the child still runs. Asking before the clock is checked lets a
        // child that ended just in time keep its status.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Collects the killed child, which would otherwise stay behind as a zombie.
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(20ms);
    }
    // Death by a signal also gives -1, so it is not taken for EMULATOR_CRASHED and not repeated.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The child inherits no environment, so PATH has to be handed on for whatever the started program
// looks up itself.
std::string path_variable() {
    const char* path = std::getenv("PATH");
    return std::string("PATH=") + (path ? path : "/usr/bin:/bin");
}

void run_dosbox(const fs::path& drive, const Scenario& scenario, const fs::path& home) {
    const fs::path conf = home / "dosbox.conf";
    write_file(conf, dosbox_conf(scenario.machine));
    std::vector<std::string> argv;
    if (scenario.unprivileged) {
        // Everything the run writes belongs to nobody; BBS.EXE stays root's, and read-only.
        for (const auto& entry : fs::recursive_directory_iterator(drive.parent_path())) {
            if (entry.path().filename() != "BBS.EXE" && chown(entry.path().c_str(), NOBODY, NOBODY) != 0)
                return;
        }
        // The iterator above does not yield the folder it starts from. mkdtemp made that folder
        // for its owner alone, so nobody could not enter it without this. Returning early starts
        // no emulator, and run then finds no DONE.TXT.
        if (chown(drive.parent_path().c_str(), NOBODY, NOBODY) != 0) return;
        argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    const std::vector<std::string> dosbox = {
        "dosbox", "-noconsole", "-conf", conf.string(),  "-c", "mount c " + drive.string(),
        "-c",     "c:",         "-c",    "CALL RUN.BAT", "-c", "exit"};
    // With setpriv in front, DOSBox's command line becomes the command that setpriv turns into.
    // The process id stays the same, so the deadline's kill still reaches the emulator.
    argv.insert(argv.end(), dosbox.begin(), dosbox.end());
    run_bounded(argv,
                {path_variable(), "HOME=" + home.string(), "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"},
                home / "emulator.log", home);
}

void run_dosbox_x(const fs::path& drive, const Scenario& scenario, const fs::path& home) {
    std::string presses;
    for (const std::string& press : scenario.presses)
        presses += press + "\n";
    write_file(home / "presses.txt", presses);
    for (int attempt = 0; attempt <= CRASH_REPEATS; ++attempt) {
        const int status = run_bounded(
            {"node", DOSBOX_X_SCRIPT, drive.string(), (home / "presses.txt").string(), scenario.processor},
            {path_variable(), "HOME=" + home.string(), std::string("KESTREL_EMULATORS=") + EMULATORS_DIR},
            home / "emulator.log", home);
        // A passed deadline gives -1 and is not repeated. The log is truncated at each start, so
        // it tells of the last attempt.
        if (status != EMULATOR_CRASHED) return;
    }
}

constexpr int VECTOR_NUMBERS = 6;

// Leaves the stream at the field after the vectors, where both callers read on. Six numbers come
// back even from a short header, with 0 for those missing.
std::vector<unsigned> read_vectors(std::istringstream& header) {
    std::vector<unsigned> vectors(VECTOR_NUMBERS);
    for (unsigned& number : vectors)
        header >> number;
    return vectors;
}

// Reads the same header layout as parse_screen, skipping the screen size, the cursor position and
// the waiting-key flag.
void parse_before(const std::string& dump, Outcome& outcome) {
    std::istringstream header(dump.substr(0, dump.find("\r\n")));
    int skipped = 0;
    for (int field = 0; field < 4; ++field)
        header >> skipped;
    header >> outcome.shape_before_start >> outcome.shape_before_end;
    outcome.vectors_before = read_vectors(header);
    int ticks = 0;
    header >> skipped >> ticks;
    // Stored negated, as the first half of a subtraction that parse_screen completes, so this must
    // run before it.
    outcome.ticks = -ticks;
}

void parse_screen(const std::string& dump, Outcome& outcome) {
    const std::size_t end = dump.find("\r\n");
    if (end == std::string::npos) return;
    std::istringstream header(dump.substr(0, end));
    int rows = 0;
    int cols = 0;
    header >> rows >> cols >> outcome.cursor_row >> outcome.cursor_col >> outcome.cursor_start >>
        outcome.cursor_end;
    outcome.vectors_after = read_vectors(header);
    int key_left = 0;
    header >> key_left;
    outcome.key_left = key_left != 0;
    int ticks = 0;
    header >> ticks >> outcome.speaker;
    // The difference is taken modulo 65536, in case the count wrapped during the run: 65530 before
    // and 10 after give -65530 + 10 + 65536 = 16 ticks.
    outcome.ticks = (outcome.ticks + ticks + 0x10000) % 0x10000;
    const std::string cells = dump.substr(end + 2);
    // A screen of 25 rows by 80 columns needs 2000 cells. With fewer, `ran` stays false although
    // the cursor and vectors are already filled in.
    if (rows <= 0 || cols <= 0 || cells.size() < static_cast<std::size_t>(rows * cols)) return;
    for (int row = 0; row < rows; ++row)
        outcome.rows.push_back(cells.substr(row * cols, cols));
    outcome.ran = true;
}

}  // namespace

fs::path make_drive() {
    // mkdtemp writes the chosen name over the X's, so it needs a string of its own that may be
    // changed.
    std::string pattern = (fs::temp_directory_path() / "kestrel-dos-XXXXXX").string();
    const fs::path drive = mkdtemp(pattern.data());
    // Drive C: is a subfolder, which leaves room beside it for the emulator's home, out of the DOS
    // program's sight. run and remove_drive therefore work from the drive's parent.
    fs::create_directory(drive / "C");
    fs::copy_file(fs::path(DOS_PROGRAMS) / "KESTREL.COM", drive / "C" / "KESTREL.COM");
    for (const char* program : {"DUMP.COM", "CRIT.COM"})
        fs::copy_file(fs::path(DOS_PROGRAMS) / program, drive / "C" / program);
    return drive / "C";
}

// Deletes the parent of `drive`, so pass only a path that make_drive returned. Errors are dropped,
// so a failed removal does not throw out of a test's TearDown.
void remove_drive(const fs::path& drive) {
    std::error_code ignored;
    fs::remove_all(drive.parent_path(), ignored);
}

// The path starts at the drive's root, without "C:\": "BOARD\BBS.EXE" lands in the subfolder
// BOARD. A file already there is replaced.
fs::path put_file(const fs::path& drive, const std::string& dos_path, const std::string& bytes) {
    fs::path path = drive;
    std::string part;
    std::istringstream parts(dos_path);
    while (std::getline(parts, part, '\\'))
        path /= part;
    fs::create_directories(path.parent_path());
    write_file(path, bytes);
    return path;
}

// Needs a drive that has not been run before: a DONE.TXT left by an earlier run would count as the
// end of this one.
Outcome run(const fs::path& drive, const Scenario& scenario, Emulator emulator) {
    write_file(drive / "RUN.BAT", run_bat(scenario));
    write_file(drive / "KEYS.TXT", scenario.keys);
    const fs::path home = drive.parent_path() / "home";
    fs::create_directories(home);
    if (emulator == Emulator::dosbox) {
        run_dosbox(drive, scenario, home);
    } else {
        run_dosbox_x(drive, scenario, home);
    }
    Outcome outcome;
    // Read before the check for DONE.TXT, so that a run which never finished still brings the
    // emulator's words for show.
    outcome.log = read_file(home / "emulator.log");
    if (!fs::exists(drive / "DONE.TXT")) return outcome;
    outcome.ended = true;
    parse_before(read_file(drive / "BEFORE.DAT"), outcome);
    parse_screen(read_file(drive / "SCREEN.DAT"), outcome);
    const std::string status = read_file(drive / "STATUS.TXT");
    // atoi stops at the line end that ECHO wrote. Without a STATUS.TXT the status stays -1.
    if (!status.empty()) outcome.status = std::atoi(status.c_str());
    outcome.output = read_file(drive / "OUT.TXT");
    std::istringstream seen(read_file(drive / "SEEN.TXT"));
    for (std::string row; std::getline(seen, row);)
        outcome.seen.push_back(row);
    return outcome;
}

std::string show(const Outcome& outcome) {
    if (!outcome.ran) return "the run did not finish; the emulator said:\n" + outcome.log;
    std::string text;
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the row shows as a
    // bare "|".
    for (const std::string& row : outcome.rows)
        text += "|" + row.substr(0, row.find_last_not_of(' ') + 1) + "\n";
    return text + "cursor " + std::to_string(outcome.cursor_row) + "," + std::to_string(outcome.cursor_col) +
           " shape " + std::to_string(outcome.cursor_start) + "-" + std::to_string(outcome.cursor_end) +
           " status " + std::to_string(outcome.status);
}

}  // namespace kestrel::dos_test
