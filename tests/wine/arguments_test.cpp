// The arguments as Windows hands them over: the program's own command line split by the rules of
// CommandLineToArgvW, however the name was written, then read as options, the directory and the message.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace kestrel {
namespace {

std::wstring driver_path() {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
    return path.substr(0, path.find_last_of(L'\\') + 1) + L"request_driver.exe";
}

// Starts the driver with exactly `command_line` and gives back what it wrote.
std::string request_of(const std::wstring& command_line) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE reading = nullptr;
    HANDLE writing = nullptr;
    if (!CreatePipe(&reading, &writing, &inherited, 0)) return "<no pipe>";
    SetHandleInformation(reading, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writing;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    std::wstring line = command_line;
    const std::wstring driver = driver_path();
    const BOOL started = CreateProcessW(driver.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    CloseHandle(writing);
    if (!started) {
        CloseHandle(reading);
        return "<not started>";
    }
    std::string out;
    char bytes[256];
    DWORD count = 0;
    while (ReadFile(reading, bytes, sizeof bytes, &count, nullptr) && count > 0)
        out.append(bytes, count);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(reading);
    return out;
}

struct RequestCase {
    std::wstring command_line;
    std::string request;  // the mode, the directory and the message, one a line
};

TEST(SystemArguments, AreSplitByTheWindowsRules) {
    const std::vector<RequestCase> cases = {
        {L"kestrel d:\\board hello", "dialogue\nd:\\board\nhello\n"},
        // A directory with a space is one argument when quoted, and keeps its letter case.
        {L"kestrel \"C:\\My Board\" HELLO", "dialogue\nC:\\My Board\nHELLO\n"},
        {L"KESTREL.EXE  d:\\board  two  spaces", "dialogue\nd:\\board\ntwo spaces\n"},
        {L"kestrel d:\\board \"  two\"  spaces", "dialogue\nd:\\board\n  two spaces\n"},
        {L"\"C:\\Board Tools\\kestrel.exe\" d:\\board hello", "dialogue\nd:\\board\nhello\n"},
        {L"kestrel d:\\board say\\\"hi\\\"", "dialogue\nd:\\board\nsay\"hi\"\n"},
        // The backslash before a closing quote keeps the quote in the directory, which ends there: the rest
        // of the line, its spaces as typed, is the message.
        {L"kestrel \"D:\\my board\\\" hello  there", "dialogue\nD:\\my board\nhello  there\n"},
        {L"kestrel --set \"D:\\my board\\\"\" Golden Haven", "set\nD:\\my board\nGolden Haven\n"},
        {L"kestrel --show \"D:\\my board\\\" hello", "usage_error\n\n\n"},
        {L"kestrel d:\\board caf\u00e9", "dialogue\nd:\\board\ncaf\xC3\xA9\n"},
        {L"kestrel", "dialogue\n\n\n"},
        {L"kestrel ?", "help_screen\n?\n\n"},
        {L"kestrel /?", "help_screen\n/?\n\n"},
        {L"kestrel \"?\" x", "dialogue\n?\nx\n"},
        {L"kestrel -- -board", "dialogue\n-board\n\n"},
        {L"kestrel --show \"D:\\My Board\"", "show\nD:\\My Board\n\n"},
        {L"kestrel --set d:\\board Golden Haven", "set\nd:\\board\nGolden Haven\n"},
        {L"kestrel --help", "usage\n\n\n"},
        {L"kestrel -V", "version\n\n\n"},
        {L"kestrel --frobnicate", "usage_error\n\n\n"},
    };
    for (const RequestCase& c : cases)
        EXPECT_EQ(request_of(c.command_line), c.request);
}

}  // namespace
}  // namespace kestrel
