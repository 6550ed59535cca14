// Reads the console's cells for the cases: starts the program in the console the reader shares, and each time
// a file REQUESTS\N.req (N = 1, 2, ...) appears, writes the rows of the console's window, as the console
// holds them, to REQUESTS\N.txt in UTF-8, blanks at the ends of the rows cut, and removes the request. When
// the program has ended, the rows once more to REQUESTS\end.txt. Ends with the program's exit status.
//   cell_reader [--alone] REQUESTS COMMAND_LINE
// COMMAND_LINE is handed to the system as it is: the program is looked for on the search path (cmd), and
// cmd's own redirections and quotes stay as written.
// --alone leaves the console to the program, the only process on it, as in a window of its own, and joins it
// only for each read (no end.txt then: the console goes with the program). Sharing the console, the reader
// outlives a Ctrl-C or Ctrl-Break that the console raises as an event, as cmd does on Windows.
#include <windows.h>

#include <string>
#include <string_view>

namespace {

std::string utf8(std::wstring_view text) {
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string converted(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, converted.data(), length, nullptr, nullptr);
    return converted;
}

// The window's rows, one a line.
std::string window_rows() {
    const HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (output == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(output, &info)) return "<no console>\n";
    std::string rows;
    const SMALL_RECT window = info.srWindow;
    for (SHORT row = window.Top; row <= window.Bottom; ++row) {
        std::wstring cells(static_cast<std::size_t>(window.Right - window.Left + 1), L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(output, cells.data(), static_cast<DWORD>(cells.size()),
                                    COORD{window.Left, row}, &read);
        cells.resize(read);
        cells.erase(cells.find_last_not_of(L' ') + 1);
        rows += utf8(cells) + "\n";
    }
    CloseHandle(output);
    return rows;
}

// Written under another name first, so that a reader never sees half of it.
void write_rows(const std::wstring& path, const std::string& rows) {
    const std::wstring part = path + L".part";
    const HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, rows.data(), static_cast<DWORD>(rows.size()), &written, nullptr);
    CloseHandle(file);
    MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

BOOL WINAPI outlive_control(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const bool alone = argc > 1 && std::wstring_view(argv[1]) == L"--alone";
    const int first = alone ? 2 : 1;
    if (argc != first + 2) return 125;
    const std::wstring requests = argv[first];
    std::wstring line = argv[first + 1];
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process))
        return 126;
    CloseHandle(process.hThread);
    if (alone) {
        FreeConsole();
    } else {
        SetConsoleCtrlHandler(outlive_control, TRUE);
    }
    for (int next = 1; WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT;) {
        const std::wstring request = requests + L"\\" + std::to_wstring(next);
        if (!exists(request + L".req")) continue;
        if (alone && !AttachConsole(process.dwProcessId)) continue;
        write_rows(request + L".txt", window_rows());
        if (alone) FreeConsole();
        DeleteFileW((request + L".req").c_str());
        ++next;
    }
    if (!alone) write_rows(requests + L"\\end.txt", window_rows());
    DWORD status = 125;
    GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}
