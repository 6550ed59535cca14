// The console on Windows, through the classic console API: the runs of each frame the console presents
// written as glyphs at their place, the cursor placed and shown through the console's own calls, keys read as
// input records and turned into the PC's key codes. The virtual-terminal mode is never used, so no escape
// sequence is sent.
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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/byte_keys.h"
#include "console/cp437.h"
#include "console/encoding.h"
#include "console/screen_text.h"
#include "console/terminal.h"

namespace kestrel::terminal {

namespace {

using keys::Key;

// The PC speaker's bell, as the DOS console sounded it.
constexpr DWORD BELL_HZ = 800;
constexpr DWORD BELL_MS = 200;

// The largest screen the program keeps; a larger window shows it in its top left corner.
constexpr int MAX_ROWS = 256;
constexpr int MAX_COLS = 512;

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
bool after_high_surrogate = false;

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
    const int rows = window_rows(window);
    const int cols = window_cols(window);
    if (rows >= 2 && cols >= 1) return Size{std::min(rows, MAX_ROWS), std::min(cols, MAX_COLS)};
    return Size{};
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

// The PC's codes for a key that gives no character: plain, and with Shift, Ctrl or Alt (Alt before Ctrl
// before Shift, as the PC keyboard takes them). The cursor keys have a Ctrl form only.
struct ExtendedKey {
    WORD virtual_key;
    unsigned char plain, shift, ctrl, alt;
};

constexpr ExtendedKey EXTENDED_KEYS[] = {
    {VK_UP, keys::SCAN_UP, keys::SCAN_UP, keys::SCAN_CTRL_UP, keys::SCAN_UP},
    {VK_DOWN, keys::SCAN_DOWN, keys::SCAN_DOWN, keys::SCAN_CTRL_DOWN, keys::SCAN_DOWN},
    {VK_LEFT, keys::SCAN_LEFT, keys::SCAN_LEFT, keys::SCAN_CTRL_LEFT, keys::SCAN_LEFT},
    {VK_RIGHT, keys::SCAN_RIGHT, keys::SCAN_RIGHT, keys::SCAN_CTRL_RIGHT, keys::SCAN_RIGHT},
    {VK_HOME, keys::SCAN_HOME, keys::SCAN_HOME, keys::SCAN_CTRL_HOME, keys::SCAN_HOME},
    {VK_END, keys::SCAN_END, keys::SCAN_END, keys::SCAN_CTRL_END, keys::SCAN_END},
    {VK_PRIOR, keys::SCAN_PAGE_UP, keys::SCAN_PAGE_UP, keys::SCAN_CTRL_PAGE_UP, keys::SCAN_PAGE_UP},
    {VK_NEXT, keys::SCAN_PAGE_DOWN, keys::SCAN_PAGE_DOWN, keys::SCAN_CTRL_PAGE_DOWN, keys::SCAN_PAGE_DOWN},
    {VK_INSERT, keys::SCAN_INSERT, keys::SCAN_INSERT, keys::SCAN_CTRL_INSERT, keys::SCAN_INSERT},
    {VK_DELETE, keys::SCAN_DELETE, keys::SCAN_DELETE, keys::SCAN_CTRL_DELETE, keys::SCAN_DELETE},
    {VK_F11, keys::SCAN_F11, keys::SCAN_SHIFT_F11, keys::SCAN_CTRL_F11, keys::SCAN_ALT_F11},
    {VK_F12, keys::SCAN_F12, keys::SCAN_SHIFT_F12, keys::SCAN_CTRL_F12, keys::SCAN_ALT_F12},
};

constexpr DWORD ALT_KEYS = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
constexpr DWORD CTRL_KEYS = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;

unsigned char with_modifiers(const ExtendedKey& key, DWORD state) {
    if (state & ALT_KEYS) return key.alt;
    if (state & CTRL_KEYS) return key.ctrl;
    if (state & SHIFT_PRESSED) return key.shift;
    return key.plain;
}

// The key of one key press, if it gives one.
std::optional<Key> pc_key(const KEY_EVENT_RECORD& event) {
    const WORD vk = event.wVirtualKeyCode;
    const DWORD state = event.dwControlKeyState;
    const wchar_t unit = event.uChar.UnicodeChar;
    if (vk >= VK_F1 && vk <= VK_F10) {
        // F2 to F10 follow F1 in each of its four forms.
        constexpr ExtendedKey F1{VK_F1, keys::SCAN_F1, keys::SCAN_SHIFT_F1, keys::SCAN_CTRL_F1,
                                 keys::SCAN_ALT_F1};
        return keys::extended(static_cast<unsigned char>(with_modifiers(F1, state) + (vk - VK_F1)));
    }
    for (const ExtendedKey& key : EXTENDED_KEYS) {
        if (key.virtual_key == vk) return keys::extended(with_modifiers(key, state));
    }
    if (vk == VK_TAB && (state & SHIFT_PRESSED)) return keys::extended(keys::SCAN_SHIFT_TAB);
    // Some consoles give Esc no character.
    if (vk == VK_ESCAPE) return keys::ordinary(keys::ESC);
    if (unit == 0) return std::nullopt;  // Shift, Ctrl, Alt, Caps Lock and their kin
    // A character typed with Alt (AltGr, which is Ctrl and Alt together, types as usual) is no key here,
    // as with a terminal's ESC prefix.
    if ((state & ALT_KEYS) && !(state & CTRL_KEYS)) return std::nullopt;
    if (unit == 127) return keys::ordinary(keys::BACKSPACE);
    if (unit < 32) return keys::ordinary(static_cast<unsigned char>(unit));
    // Code page 437 has no character outside the basic plane; the second half of the pair is dropped.
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        after_high_surrogate = true;
        return keys::extended(keys::SCAN_UNMAPPED);
    }
    const auto byte = cp437::from_unicode(unit);
    // A glyph of the control range would act as that control key (☺ as Ctrl-A), so it is refused.
    if (!byte || *byte < 32) return keys::extended(keys::SCAN_UNMAPPED);
    return keys::ordinary(*byte);
}

void take_record(const INPUT_RECORD& record) {
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        repaint = true;
        return;
    }
    if (record.EventType != KEY_EVENT) return;
    const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
    const wchar_t unit = event.uChar.UnicodeChar;
    if (after_high_surrogate && unit >= 0xDC00 && unit <= 0xDFFF) {
        if (event.bKeyDown) after_high_surrogate = false;
        return;
    }
    // A character composed on the numeric pad with Alt arrives as Alt is let go.
    const bool composed = !event.bKeyDown && event.wVirtualKeyCode == VK_MENU && unit != 0;
    if (!event.bKeyDown && !composed) return;
    KEY_EVENT_RECORD pressed = event;
    if (composed) pressed.dwControlKeyState &= ~ALT_KEYS;
    const std::optional<Key> key = pc_key(pressed);
    if (!key) return;
    for (WORD repeat = 0; repeat < std::max<WORD>(event.wRepeatCount, 1); ++repeat)
        console_keys.push_back(*key);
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
            INPUT_RECORD records[64];
            DWORD count = 0;
            if (!ReadConsoleInputW(input, records, 64, &count)) return false;
            for (DWORD i = 0; i < count; ++i)
                take_record(records[i]);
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
