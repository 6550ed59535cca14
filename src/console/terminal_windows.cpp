// The Windows console edge, through the classic console API: the glyphs of each frame's runs written at their
// place, the cursor placed and shown through the console's own calls, input read as records, every record
// that waits at once, their fields handed to the core, which maps them to keys. The virtual-terminal mode is
// never used, so no escape sequence is sent.
//
// Ctrl-C is a key here, as on the DOS console: processed input is off, and a control handler keeps the
// program alive and passes Ctrl-C on as the key (some consoles still raise it as an event) and Ctrl-Break as
// the break key, zero and zero.
//
// Without a console on standard input, its bytes are handed over as they come, for the core to decode as on a
// POSIX terminal. With the console on standard input and standard output redirected, the dialogue is drawn on
// the console's own screen (CONOUT$), and standard output gets the transcript.
//
// Text for standard output and error goes to the console as UTF-16, whatever its code page; to a file or a
// pipe in the bytes that the core made of it.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal_edge_records.h"

namespace kestrel::terminal_edge {

namespace {

// The PC speaker's bell, as the DOS console sounded it.
constexpr DWORD BELL_HZ = 800;
constexpr DWORD BELL_MS = 200;

HANDLE input_handle = INVALID_HANDLE_VALUE;
HANDLE screen_handle = INVALID_HANDLE_VALUE;  // standard output's, or the console's screen opened for the run
bool input_console = false;
bool output_console = false;
bool screen_opened = false;  // screen_handle is CONOUT$, closed when the console is given back

// The dialogue is drawn on the console.
bool drawn() {
    return output_console || screen_opened;
}

// The console as the program found it; put back by restore().
DWORD saved_input_mode = 0;
CONSOLE_CURSOR_INFO saved_cursor{};
bool cursor_saved = false;
std::atomic<bool> finished{false};
// Held while the console is given back, so that the control handler's thread and the end of the run never
// give it back at the same time, nor the run end while the other is half way.
SRWLOCK handing_back = SRWLOCK_INIT;

bool cursor_shown = true;
presentation::CursorShape cursor_shape = presentation::CursorShape::underline;

// Ctrl-C and Ctrl-Break from the control handler's thread.
std::atomic<int> ctrl_c_events{0};
std::atomic<int> break_events{0};
HANDLE control_event = nullptr;  // set by the control handler, so a wait for a key wakes

// Bytes from a redirected standard input, read by a thread of their own so that a wait can time out.
CRITICAL_SECTION arrived_lock;
std::string arrived;       // read by the thread, not yet fed to the decoder
bool arrived_end = false;  // the thread saw the end of the input
HANDLE bytes_event = nullptr;

void restore() {
    if (cursor_saved) {
        CONSOLE_CURSOR_INFO shown_cursor = saved_cursor;
        shown_cursor.bVisible = TRUE;
        SetConsoleCursorInfo(screen_handle, &shown_cursor);
    }
    if (input_console) SetConsoleMode(input_handle, saved_input_mode);
    if (screen_opened) CloseHandle(screen_handle);
}

void restore_once() {
    AcquireSRWLockExclusive(&handing_back);
    if (!finished.exchange(true)) restore();
    ReleaseSRWLockExclusive(&handing_back);
}

// A crash on the thread that holds the lock already is giving the console back: waiting would hang it.
void restore_once_after_crash() {
    if (!TryAcquireSRWLockExclusive(&handing_back)) return;
    if (!finished.exchange(true)) restore();
    ReleaseSRWLockExclusive(&handing_back);
}

BOOL WINAPI on_control(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
            ++ctrl_c_events;
            SetEvent(control_event);
            return TRUE;
        case CTRL_BREAK_EVENT:
            ++break_events;
            SetEvent(control_event);
            return TRUE;
        default:
            // The console is closing or the session ends: give the console back, then let the system end us.
            restore_once();
            return FALSE;
    }
}

LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
    restore_once_after_crash();
    return EXCEPTION_CONTINUE_SEARCH;
}

DWORD WINAPI read_redirected_input(void*) {
    char bytes[256];
    for (;;) {
        DWORD count = 0;
        const BOOL read = ReadFile(input_handle, bytes, sizeof bytes, &count, nullptr);
        EnterCriticalSection(&arrived_lock);
        if (read && count > 0) {
            arrived.append(bytes, count);
        } else {
            arrived_end = true;
        }
        LeaveCriticalSection(&arrived_lock);
        SetEvent(bytes_event);
        if (!read || count == 0) return 0;
    }
}

SMALL_RECT console_window() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(screen_handle, &info)) return SMALL_RECT{0, 0, 79, 24};
    return info.srWindow;
}

int window_rows(const SMALL_RECT& window) {
    return window.Bottom - window.Top + 1;
}
int window_cols(const SMALL_RECT& window) {
    return window.Right - window.Left + 1;
}

Size read_size() {
    const SMALL_RECT window = console_window();
    return Size{window_rows(window), window_cols(window)};
}

void erase_window(const SMALL_RECT& window, int cols) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(screen_handle, &info);
    for (SHORT row = window.Top; row <= window.Bottom; ++row) {
        DWORD done = 0;
        const COORD start{window.Left, row};
        FillConsoleOutputCharacterW(screen_handle, L' ', static_cast<DWORD>(cols), start, &done);
        FillConsoleOutputAttribute(screen_handle, info.wAttributes, static_cast<DWORD>(cols), start, &done);
    }
}

// Each run as its glyphs at its place in the console's window, cut at the window's edges: after the window
// shrank, the screen's top left corner shows, and nothing runs on into the next row.
void write_runs(const std::vector<presentation::Run>& runs, const std::vector<std::u16string>& run_glyphs,
                const SMALL_RECT& window) {
    std::wstring glyphs;
    for (std::size_t index = 0; index < runs.size() && index < run_glyphs.size(); ++index) {
        const presentation::Run& run = runs[index];
        if (run.row > window_rows(window) || run.col > window_cols(window)) continue;
        const auto seen = static_cast<std::size_t>(window_cols(window) - run.col + 1);
        const std::u16string_view units = std::u16string_view(run_glyphs[index]).substr(0, seen);
        glyphs.assign(units.begin(), units.end());
        DWORD written = 0;
        const COORD place{static_cast<SHORT>(window.Left + run.col - 1),
                          static_cast<SHORT>(window.Top + run.row - 1)};
        WriteConsoleOutputCharacterW(screen_handle, glyphs.data(), static_cast<DWORD>(glyphs.size()), place,
                                     &written);
    }
}

// The cursor's height in percent of a cell: the console's own underline, and a full block for insert.
constexpr DWORD UNDERLINE_SIZE = 25;
constexpr DWORD BLOCK_SIZE = 100;

void show_console_cursor(bool visible, presentation::CursorShape shape) {
    CONSOLE_CURSOR_INFO cursor = saved_cursor;
    cursor.dwSize = shape == presentation::CursorShape::block ? BLOCK_SIZE : UNDERLINE_SIZE;
    cursor.bVisible = visible ? TRUE : FALSE;
    SetConsoleCursorInfo(screen_handle, &cursor);
    cursor_shown = visible;
    cursor_shape = shape;
}

// Every record waiting in the console's input; false on a read error.
bool read_waiting_records(std::vector<INPUT_RECORD>& records) {
    DWORD waiting = 0;
    do {
        INPUT_RECORD batch[64];
        DWORD count = 0;
        if (!ReadConsoleInputW(input_handle, batch, 64, &count)) return false;
        records.insert(records.end(), batch, batch + count);
        if (!GetNumberOfConsoleInputEvents(input_handle, &waiting)) waiting = 0;
    } while (waiting > 0);
    return true;
}

// The Ctrl-C and Ctrl-Break events that the control handler saw since the last look.
void take_control_events(Input& got) {
    ResetEvent(control_event);
    got.ctrl_c += ctrl_c_events.exchange(0);
    got.breaks += break_events.exchange(0);
}

// The records read together: a resize, and the fields of each key record.
void take_records(const std::vector<INPUT_RECORD>& records, Input& got) {
    for (const INPUT_RECORD& record : records) {
        if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) got.resized = true;
        if (record.EventType != KEY_EVENT) continue;
        const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
        got.records.push_back({.key_down = event.bKeyDown != FALSE,
                               .repeat_count = event.wRepeatCount,
                               .virtual_key = event.wVirtualKeyCode,
                               .unit = static_cast<char16_t>(event.uChar.UnicodeChar),
                               .control_state = event.dwControlKeyState});
    }
}

DWORD milliseconds(int wait_ms) {
    return wait_ms < 0 ? INFINITE : static_cast<DWORD>(wait_ms);
}

Input wait_for_console(int wait_ms) {
    Input got;
    take_control_events(got);
    if (got.ctrl_c > 0 || got.breaks > 0) return got;
    const HANDLE waited[] = {input_handle, control_event};
    const DWORD ready = WaitForMultipleObjects(2, waited, FALSE, milliseconds(wait_ms));
    if (ready == WAIT_OBJECT_0) {
        std::vector<INPUT_RECORD> records;
        if (!read_waiting_records(records)) {
            got.ended = true;
            return got;
        }
        take_records(records, got);
    } else if (ready == WAIT_OBJECT_0 + 1) {
        take_control_events(got);
    } else if (ready != WAIT_TIMEOUT) {
        got.ended = true;
    }
    if (got.resized) got.size = read_size();
    return got;
}

// Waits for the thread that reads the redirected standard input; hands on what it read.
Input wait_for_bytes(int wait_ms) {
    Input got;
    WaitForSingleObject(bytes_event, milliseconds(wait_ms));
    EnterCriticalSection(&arrived_lock);
    ResetEvent(bytes_event);
    got.bytes.swap(arrived);
    got.ended = arrived_end;
    LeaveCriticalSection(&arrived_lock);
    return got;
}

// False, with the last error set, when the bytes could not all be written.
bool write_all(HANDLE handle, const char* data, std::size_t size) {
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(handle, data, static_cast<DWORD>(size), &written, nullptr)) return false;
        if (written == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// UTF-8 text to the console as its UTF-16, whatever its code page.
bool write_console(HANDLE console, std::string_view text) {
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring units(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, units.data(), length);
    DWORD written = 0;
    return WriteConsoleW(console, units.data(), static_cast<DWORD>(units.size()), &written, nullptr) != 0;
}

// A standard stream: the console as UTF-16, a file or a pipe as the bytes are.
bool write_stream(HANDLE stream, std::string_view bytes) {
    DWORD mode = 0;
    if (GetConsoleMode(stream, &mode)) return write_console(stream, bytes);
    return write_all(stream, bytes.data(), bytes.size());
}

// Standard output as a script reads it (--show, --help, --version, the transcript): the first error a write
// to it met.
DWORD output_error = ERROR_SUCCESS;

}  // namespace

Streams find() {
    input_handle = GetStdHandle(STD_INPUT_HANDLE);
    screen_handle = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    input_console = GetConsoleMode(input_handle, &saved_input_mode) != 0;
    output_console = GetConsoleMode(screen_handle, &mode) != 0;
    if (input_console && !output_console) {
        // Read as well as written: the screen's size and the cursor are asked of it.
        screen_handle = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        screen_opened = screen_handle != INVALID_HANDLE_VALUE;
    }
    Streams streams;
    streams.input_terminal = input_console;
    streams.output_terminal = output_console;
    streams.drawn = drawn();
    if (streams.drawn) streams.size = read_size();
    return streams;
}

void take(const Modes&) {
    control_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(on_control, TRUE);
    SetUnhandledExceptionFilter(on_crash);
    if (drawn()) cursor_saved = GetConsoleCursorInfo(screen_handle, &saved_cursor) != 0;
    if (input_console) {
        // No processed input (Ctrl-C is a key), no line input, no echo; a resize comes as an input record.
        SetConsoleMode(input_handle, ENABLE_WINDOW_INPUT);
    } else {
        InitializeCriticalSection(&arrived_lock);
        bytes_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        CloseHandle(CreateThread(nullptr, 0, read_redirected_input, nullptr, 0, nullptr));
    }
}

void write_cells(const presentation::Frame& frame, const std::vector<std::u16string>& glyphs) {
    if (!drawn() || finished) return;
    const SMALL_RECT window = console_window();
    if (frame.cleared) erase_window(window, window_cols(window));
    write_runs(frame.runs, glyphs, window);
    for (int bell = 0; bell < frame.bells; ++bell)
        Beep(BELL_HZ, BELL_MS);
    if (frame.cursor_visible) {
        const int col = std::min(frame.cursor_col, window_cols(window));
        const int row = std::min(frame.cursor_row, window_rows(window));
        const COORD place{static_cast<SHORT>(window.Left + col - 1),
                          static_cast<SHORT>(window.Top + row - 1)};
        SetConsoleCursorPosition(screen_handle, place);
    }
    if (frame.cursor_visible != cursor_shown || (frame.cursor_visible && frame.cursor_shape != cursor_shape))
        show_console_cursor(frame.cursor_visible, frame.cursor_shape);
}

Input wait(int wait_ms) {
    return input_console ? wait_for_console(wait_ms) : wait_for_bytes(wait_ms);
}

std::int64_t now_ms() {
    return static_cast<std::int64_t>(GetTickCount64());
}

void drop_input() {
    if (input_console) FlushConsoleInputBuffer(input_handle);
    ResetEvent(control_event);
    ctrl_c_events = 0;
    break_events = 0;
}

void pause(int ms) {
    Sleep(static_cast<DWORD>(ms));
}

void give_back() {
    restore_once();
}

bool console_alone() {
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1;
}

unsigned stream_code_page(bool error) {
    DWORD mode = 0;
    if (GetConsoleMode(GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE), &mode)) return 0;
    const UINT code_page = GetConsoleOutputCP();
    return code_page != 0 ? code_page : CP_UTF8;
}

std::string in_code_page(unsigned code_page, char32_t code_point) {
    wchar_t units[2];
    int count = 1;
    if (code_point > 0xFFFF) {
        units[0] = static_cast<wchar_t>(0xD800 + ((code_point - 0x10000) >> 10));
        units[1] = static_cast<wchar_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF));
        count = 2;
    } else {
        units[0] = static_cast<wchar_t>(code_point);
    }
    char bytes[8];
    BOOL defaulted = FALSE;
    // Only the character itself: no best fit, no default character.
    const int length = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, units, count, bytes, sizeof bytes,
                                           nullptr, &defaulted);
    if (length <= 0 || defaulted) return {};
    return std::string(bytes, static_cast<std::size_t>(length));
}

void write_output(std::string_view bytes) {
    // Asked anew at each write: --help and --version write before find().
    if (!write_stream(GetStdHandle(STD_OUTPUT_HANDLE), bytes) && output_error == ERROR_SUCCESS)
        output_error = GetLastError();
}

void write_error(std::string_view bytes) {
    write_stream(GetStdHandle(STD_ERROR_HANDLE), bytes);
}

std::string close_output() {
    if (output_error == ERROR_SUCCESS) return {};
    char name[256] = {};
    const DWORD size = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      output_error, 0, name, sizeof name, nullptr);
    std::string text(name, size);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.'))
        text.pop_back();
    return text.empty() ? "error " + std::to_string(output_error) : text;
}

}  // namespace kestrel::terminal_edge
