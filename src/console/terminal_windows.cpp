// The console on Windows, through the classic console API: the runs of each frame the console presents
// written as glyphs at their place, the cursor placed and shown through the console's own calls, keys read as
// input records, every record that waits at once, and handed to the core's mapping and paste rule. The
// virtual-terminal mode is never used, so no escape sequence is sent.
//
// Ctrl-C is a key here, as on the DOS console: processed input is off, and a control handler keeps the
// program alive and passes Ctrl-C on as the key (some consoles still raise it as an event) and Ctrl-Break as
// the break key, zero and zero.
//
// Without a console on standard input, bytes are read from it and decoded as on a POSIX terminal; without one
// on standard output, the screen lives in memory and is written as text rows when the program ends.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/byte_keys.h"
#include "console/cp437.h"
#include "console/encoding.h"
#include "console/key_records.h"
#include "console/record_paste.h"
#include "console/screen_text.h"
#include "console/terminal.h"

namespace kestrel::terminal {

namespace {

using keys::Key;

// The PC speaker's bell, as the DOS console sounded it.
constexpr DWORD BELL_HZ = 800;
constexpr DWORD BELL_MS = 200;

HANDLE input = INVALID_HANDLE_VALUE;
HANDLE output = INVALID_HANDLE_VALUE;
bool input_console = false;
bool output_console = false;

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
bool repaint = false;  // a resize was seen and the console has not been told yet

// Keys from the console's input records, and from the control handler's thread.
std::deque<Key> console_keys;
std::atomic<int> ctrl_c_events{0};
std::atomic<int> break_events{0};
HANDLE control_event = nullptr;  // set by the control handler, so a wait for a key wakes

// Bytes from a redirected standard input, read by a thread of their own so that a wait can time out.
byte_keys::Input redirected;
CRITICAL_SECTION arrived_lock;
std::string arrived;       // read by the thread, not yet fed to the decoder
bool arrived_end = false;  // the thread saw the end of the input
HANDLE bytes_event = nullptr;

void restore() {
    if (cursor_saved) {
        CONSOLE_CURSOR_INFO shown_cursor = saved_cursor;
        shown_cursor.bVisible = TRUE;
        SetConsoleCursorInfo(output, &shown_cursor);
    }
    if (input_console) SetConsoleMode(input, saved_input_mode);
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
        const BOOL read = ReadFile(input, bytes, sizeof bytes, &count, nullptr);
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
    if (!GetConsoleScreenBufferInfo(output, &info)) return SMALL_RECT{0, 0, 79, 24};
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
    GetConsoleScreenBufferInfo(output, &info);
    for (SHORT row = window.Top; row <= window.Bottom; ++row) {
        DWORD done = 0;
        const COORD start{window.Left, row};
        FillConsoleOutputCharacterW(output, L' ', static_cast<DWORD>(cols), start, &done);
        FillConsoleOutputAttribute(output, info.wAttributes, static_cast<DWORD>(cols), start, &done);
    }
}

// Each run as its glyphs at its place in the console's window, cut at the window's edges: after the window
// shrank, the screen's top left corner shows, and nothing runs on into the next row.
void write_runs(const std::vector<presentation::Run>& runs, const SMALL_RECT& window) {
    std::wstring glyphs;
    for (const presentation::Run& run : runs) {
        if (run.row > window_rows(window) || run.col > window_cols(window)) continue;
        const auto seen = static_cast<std::size_t>(window_cols(window) - run.col + 1);
        glyphs.clear();
        for (const char byte : std::string_view(run.cells).substr(0, seen))
            glyphs += static_cast<wchar_t>(cp437::to_unicode(static_cast<unsigned char>(byte)));
        DWORD written = 0;
        const COORD place{static_cast<SHORT>(window.Left + run.col - 1),
                          static_cast<SHORT>(window.Top + run.row - 1)};
        WriteConsoleOutputCharacterW(output, glyphs.data(), static_cast<DWORD>(glyphs.size()), place,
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
    SetConsoleCursorInfo(output, &cursor);
    cursor_shown = visible;
    cursor_shape = shape;
}

// The virtual keys and control-key bits that the mapping names are the console's own.
static_assert(key_records::virtual_key::TAB == VK_TAB && key_records::virtual_key::ALT == VK_MENU &&
              key_records::virtual_key::ESCAPE == VK_ESCAPE &&
              key_records::virtual_key::PAGE_UP == VK_PRIOR &&
              key_records::virtual_key::PAGE_DOWN == VK_NEXT && key_records::virtual_key::END == VK_END &&
              key_records::virtual_key::HOME == VK_HOME && key_records::virtual_key::LEFT == VK_LEFT &&
              key_records::virtual_key::UP == VK_UP && key_records::virtual_key::RIGHT == VK_RIGHT &&
              key_records::virtual_key::DOWN == VK_DOWN && key_records::virtual_key::INSERT == VK_INSERT &&
              key_records::virtual_key::DEL == VK_DELETE && key_records::virtual_key::F1 == VK_F1 &&
              key_records::virtual_key::F10 == VK_F10 && key_records::virtual_key::F11 == VK_F11 &&
              key_records::virtual_key::F12 == VK_F12);
static_assert(key_records::control_key::RIGHT_ALT == RIGHT_ALT_PRESSED &&
              key_records::control_key::LEFT_ALT == LEFT_ALT_PRESSED &&
              key_records::control_key::RIGHT_CTRL == RIGHT_CTRL_PRESSED &&
              key_records::control_key::LEFT_CTRL == LEFT_CTRL_PRESSED &&
              key_records::control_key::SHIFT == SHIFT_PRESSED);

key_records::Mapping mapping;

// The records read together: a resize asks for a repaint, the key records go to the mapping and the paste
// rule as one batch.
void take_records(const std::vector<INPUT_RECORD>& records) {
    std::vector<key_records::KeyRecord> key_events;
    for (const INPUT_RECORD& record : records) {
        if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) repaint = true;
        if (record.EventType != KEY_EVENT) continue;
        const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
        key_events.push_back({.key_down = event.bKeyDown != FALSE,
                              .repeat_count = event.wRepeatCount,
                              .virtual_key = event.wVirtualKeyCode,
                              .unit = static_cast<char16_t>(event.uChar.UnicodeChar),
                              .control_state = event.dwControlKeyState});
    }
    for (Key& key : record_paste::keys_of(mapping, key_events))
        console_keys.push_back(std::move(key));
}

// Every record waiting in the console's input; false on a read error.
bool read_waiting_records(std::vector<INPUT_RECORD>& records) {
    DWORD waiting = 0;
    do {
        INPUT_RECORD batch[64];
        DWORD count = 0;
        if (!ReadConsoleInputW(input, batch, 64, &count)) return false;
        records.insert(records.end(), batch, batch + count);
        if (!GetNumberOfConsoleInputEvents(input, &waiting)) waiting = 0;
    } while (waiting > 0);
    return true;
}

void take_control_events() {
    ResetEvent(control_event);
    for (int count = ctrl_c_events.exchange(0); count > 0; --count)
        console_keys.push_back(keys::ordinary(keys::CTRL_C));
    for (int count = break_events.exchange(0); count > 0; --count)
        console_keys.push_back(keys::extended(keys::SCAN_BREAK));
}

DWORD milliseconds_left(int wait_ms, std::chrono::steady_clock::time_point deadline) {
    if (wait_ms < 0) return INFINITE;
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<DWORD>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

bool read_console_key(Key& key, int wait_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(wait_ms, 0));
    for (;;) {
        take_control_events();
        if (!console_keys.empty()) {
            key = console_keys.front();
            console_keys.pop_front();
            return true;
        }
        const HANDLE waited[] = {input, control_event};
        const DWORD ready = WaitForMultipleObjects(2, waited, FALSE, milliseconds_left(wait_ms, deadline));
        if (ready == WAIT_TIMEOUT) {
            key.clear();
            return true;
        }
        if (ready == WAIT_OBJECT_0) {
            std::vector<INPUT_RECORD> records;
            if (!read_waiting_records(records)) return false;
            take_records(records);
            // The wait ends so that the console can answer the resize with the whole screen.
            if (repaint && console_keys.empty()) {
                key.clear();
                return true;
            }
        } else if (ready != WAIT_OBJECT_0 + 1) {
            return false;
        }
    }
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

// Standard output as a script reads it (--show, --help, --version, the transcript): the first error a write
// to it met.
DWORD output_error = ERROR_SUCCESS;

void write_standard_output(std::string_view bytes) {
    if (!write_all(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), bytes.size()) &&
        output_error == ERROR_SUCCESS)
        output_error = GetLastError();
}

}  // namespace

Size start() {
    input = GetStdHandle(STD_INPUT_HANDLE);
    output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    input_console = GetConsoleMode(input, &saved_input_mode) != 0;
    output_console = GetConsoleMode(output, &mode) != 0;
    control_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(on_control, TRUE);
    SetUnhandledExceptionFilter(on_crash);
    if (output_console) cursor_saved = GetConsoleCursorInfo(output, &saved_cursor) != 0;
    if (input_console) {
        // No processed input (Ctrl-C is a key), no line input, no echo; a resize comes as an input record.
        SetConsoleMode(input, ENABLE_WINDOW_INPUT);
    } else {
        InitializeCriticalSection(&arrived_lock);
        bytes_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        CloseHandle(CreateThread(nullptr, 0, read_redirected_input, nullptr, 0, nullptr));
    }
    return output_console ? read_size() : Size{};
}

bool output_is_terminal() {
    return output_console;
}
bool input_is_terminal() {
    return input_console;
}
bool drawn_on_terminal() {
    return output_console;
}

void present(const presentation::Frame& frame) {
    if (!output_console) return;
    const SMALL_RECT window = console_window();
    if (frame.cleared) erase_window(window, window_cols(window));
    write_runs(frame.runs, window);
    for (int bell = 0; bell < frame.bells; ++bell)
        Beep(BELL_HZ, BELL_MS);
    if (frame.cursor_visible) {
        const int col = std::min(frame.cursor_col, window_cols(window));
        const int row = std::min(frame.cursor_row, window_rows(window));
        const COORD place{static_cast<SHORT>(window.Left + col - 1),
                          static_cast<SHORT>(window.Top + row - 1)};
        SetConsoleCursorPosition(output, place);
    }
    if (frame.cursor_visible != cursor_shown || (frame.cursor_visible && frame.cursor_shape != cursor_shape))
        show_console_cursor(frame.cursor_visible, frame.cursor_shape);
}

bool repaint_wanted() {
    const bool wanted = repaint;
    repaint = false;
    return wanted;
}

bool read_key(Key& key, int wait_ms) {
    return input_console ? read_console_key(key, wait_ms) : byte_keys::read_key(redirected, key, wait_ms);
}

void drop_input() {
    if (input_console) FlushConsoleInputBuffer(input);
    take_control_events();
    console_keys.clear();
    redirected.decoder.pending.clear();
}

void pause_ms(int ms) {
    Sleep(static_cast<DWORD>(ms));
}

void finish(const screen::Screen& s) {
    AcquireSRWLockExclusive(&handing_back);
    if (!finished.exchange(true)) {
        if (!output_console) {
            // Text rows as a Windows text file has them: CR LF at each end.
            write_standard_output(screen_text::plain_rows(s, encoding::system_conversion().shown, "\r\n"));
        }
        restore();
    }
    ReleaseSRWLockExclusive(&handing_back);
}

void write_raw(std::string_view bytes) {
    write_standard_output(bytes);
}

void write_error(std::string_view bytes) {
    const HANDLE error_output = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    WriteFile(error_output, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void write_output(std::string_view bytes) {
    write_standard_output(bytes);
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

}  // namespace kestrel::terminal

namespace kestrel::byte_keys {

// Waits for the thread that reads the redirected standard input; hands on what it read.
void wait_for_bytes(Input& input, int timeout_ms) {
    WaitForSingleObject(terminal::bytes_event, timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms));
    EnterCriticalSection(&terminal::arrived_lock);
    ResetEvent(terminal::bytes_event);
    std::string bytes;
    bytes.swap(terminal::arrived);
    const bool ended = terminal::arrived_end;
    LeaveCriticalSection(&terminal::arrived_lock);
    if (!bytes.empty()) arrived(input, bytes);
    if (ended) input.ended = true;
}

}  // namespace kestrel::byte_keys
