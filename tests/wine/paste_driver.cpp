// Pastes into kestrel.exe as the Windows console delivers a paste: the driver starts the program in its own
// console, then, each time a file PASTES\N.txt (N = 1, 2, ...) appears, writes that file's text into the
// console's input as key records, a press and a release for each character, all in one WriteConsoleInputW
// call, so that the program finds them waiting together, and removes the file. Ends with the program's exit
// status.
//   paste_driver PASTES PROGRAM [ARGUMENTS...]
#include <windows.h>

#include <string>
#include <vector>

namespace {

// The command line of the program: its arguments quoted, as the program's own parsing reads them back.
std::wstring command_line(int argc, wchar_t** argv) {
    std::wstring line;
    for (int i = 2; i < argc; ++i) {
        if (!line.empty()) line += L' ';
        line += L'"';
        line += argv[i];
        line += L'"';
    }
    return line;
}

// The text of a file, from UTF-8; false while it is not there.
bool read_text(const std::wstring& path, std::wstring& text) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::string bytes;
    char buffer[512];
    DWORD count = 0;
    while (ReadFile(file, buffer, sizeof buffer, &count, nullptr) && count > 0)
        bytes.append(buffer, count);
    CloseHandle(file);
    const int units =
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    text.assign(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), units);
    return true;
}

KEY_EVENT_RECORD key_event(wchar_t unit, bool down) {
    KEY_EVENT_RECORD event{};
    event.bKeyDown = down ? TRUE : FALSE;
    event.wRepeatCount = 1;
    const SHORT scanned = VkKeyScanW(unit);
    event.wVirtualKeyCode = unit == L'\r' ? VK_RETURN : scanned == -1 ? 0 : static_cast<WORD>(scanned & 0xFF);
    event.uChar.UnicodeChar = unit;
    return event;
}

bool paste(HANDLE console_input, const std::wstring& text) {
    std::vector<INPUT_RECORD> records;
    for (const wchar_t unit : text) {
        for (const bool down : {true, false}) {
            INPUT_RECORD record{};
            record.EventType = KEY_EVENT;
            record.Event.KeyEvent = key_event(unit, down);
            records.push_back(record);
        }
    }
    DWORD written = 0;
    return WriteConsoleInputW(console_input, records.data(), static_cast<DWORD>(records.size()), &written) &&
           written == records.size();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 125;
    const std::wstring pastes = argv[1];
    const HANDLE console_input =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    if (console_input == INVALID_HANDLE_VALUE) return 125;
    std::wstring line = command_line(argc, argv);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(argv[2], line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process))
        return 126;
    CloseHandle(process.hThread);
    for (int next = 1; WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT;) {
        std::wstring text;
        if (read_text(pastes + L"\\" + std::to_wstring(next) + L".txt", text)) {
            if (!paste(console_input, text)) return 125;
            DeleteFileW((pastes + L"\\" + std::to_wstring(next) + L".txt").c_str());
            ++next;
        }
    }
    DWORD status = 125;
    GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}
