// The command tail as Windows hands it over: the program's own command line after its name, however the name
// was written, read by the rules of the DOS tail and upper-cased whole.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace kestrel {
namespace {

// Runs tail_driver.exe, found in the test program's own directory, with a chosen command line and
// compares its standard output with the expected tail. `tail_of` gives the driver the writing end
// of a pipe, reads until that end is closed, and then waits for the process. The driver's path is
// passed apart from the command line, so the name at the head of the line can be spelled in any
// way.
std::wstring driver_path() {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
    return path.substr(0, path.find_last_of(L'\\') + 1) + L"tail_driver.exe";
}

// Starts the driver with exactly `command_line` and gives back what it wrote.
std::string tail_of(const std::wstring& command_line) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE reading = nullptr;
    HANDLE writing = nullptr;
    if (!CreatePipe(&reading, &writing, &inherited, 0)) return "<no pipe>";
    // Only the writing end is meant for the child; the pipe was created with both ends
    // inheritable.
    SetHandleInformation(reading, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writing;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line it is given, so it gets a copy of its own.
    std::wstring line = command_line;
    const std::wstring driver = driver_path();
    const BOOL started = CreateProcessW(driver.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    // While this process still held a writing end, the read loop below would never see the end of
    // the pipe.
    CloseHandle(writing);
    if (!started) {
        CloseHandle(reading);
        return "<not started>";
    }
    std::string out;
    char bytes[256];
    DWORD count = 0;
    // Read before waiting: a child blocked on a full pipe would never exit.
    while (ReadFile(reading, bytes, sizeof bytes, &count, nullptr) && count > 0)
        out.append(bytes, count);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(reading);
    return out;
}

struct TailCase {
    std::wstring command_line;
    std::string tail;
};

TEST(SystemCommandTail, IsTheCommandLineAfterTheProgramsNameUpperCased) {
    const std::vector<TailCase> cases = {
        {L"kestrel d:\\board hello", "D:\\BOARD HELLO"},
        {L"KESTREL.EXE  d:\\board  two  spaces", "D:\\BOARD  TWO  SPACES"},
        {L"\"C:\\Board Tools\\kestrel.exe\" d:\\board hello", "D:\\BOARD HELLO"},
        {L"\"kestrel.exe\"d:\\board", "D:\\BOARD"},
        {L"\"C:\\unclosed quote d:\\board", ""},
        {L"kestrel", ""},
        {L"kestrel    ", ""},
        {L"kestrel ?", "?"},
        {L"kestrel /?", "/?"},
        {L"kestrel d:\\board \"quotes stay\"", "D:\\BOARD \"QUOTES STAY\""},
        {L"kestrel d:\\board caf\u00e9 \u263a", "D:\\BOARD CAF\xC3\xA9 \xE2\x98\xBA"},
        {L"kestrel d:\\board one\rtwo", "D:\\BOARD ONE"},
    };
    for (const TailCase& c : cases)
        EXPECT_EQ(tail_of(c.command_line), c.tail);
}

}  // namespace
}  // namespace kestrel
