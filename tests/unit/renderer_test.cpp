// The renderer alone: each case draws a screen, then the next one, and the bytes of the second frame are fed
// to libvterm, whose screen (cells, cursor, bells) must then be the second screen; where the shortest form
// matters, the bytes are bounded too.
#include "console/renderer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/screen.h"
#include "console/shadow.h"

namespace kestrel::renderer {
namespace {

// The emulator's size, and the screen's too except in the clipping test. FULL_ROW and the
// positions and byte bounds in the tables hold for this size.
constexpr int ROWS = 6;
constexpr int COLS = 20;

// A terminal emulator of the screen's size, with what its screen reports beside the cells.
struct Emulator {
    // Owned here. The screen below belongs to it and goes when vt is freed.
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    // This and the next two fields follow the terminal through settermprop; they start as libvterm
    // does after a reset, with a visible, blinking block.
    bool cursor_visible = true;
    int cursor_shape = VTERM_PROP_CURSORSHAPE_BLOCK;
    bool cursor_blinks = true;
    // Counted over the emulator's whole life, so a bell rung by a first frame also shows up in the
    // check after the second.
    int bells = 0;

    Emulator() {
        // Static because libvterm keeps the pointer and does not copy the table.
        static const VTermScreenCallbacks callbacks = [] {
            VTermScreenCallbacks c{};
            // A lambda without captures converts to the C function pointer libvterm wants; the
            // emulator itself arrives through user.
            c.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
                Emulator& emulator = *static_cast<Emulator*>(user);
                if (prop == VTERM_PROP_CURSORVISIBLE) emulator.cursor_visible = value->boolean != 0;
                if (prop == VTERM_PROP_CURSORSHAPE) emulator.cursor_shape = value->number;
                if (prop == VTERM_PROP_CURSORBLINK) emulator.cursor_blinks = value->boolean != 0;
                return 1;
            };
            c.bell = [](void* user) {
                ++static_cast<Emulator*>(user)->bells;
                return 1;
            };
            return c;
        }();
        vt = vterm_new(ROWS, COLS);
        // Without this the bytes of a multibyte glyph would be read as separate characters.
        vterm_set_utf8(vt, 1);
        screen = vterm_obtain_screen(vt);
        vterm_screen_set_callbacks(screen, &callbacks, this);
        // Comes after the callbacks are set, so that the properties announced by the reset reach
        // this object.
        vterm_screen_reset(screen, 1);
    }
    ~Emulator() { vterm_free(vt); }
    // A copy would free vt a second time, and libvterm holds this object's address as user, so it
    // has to stay where it was built.
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // The bytes as the terminal's output takes them: with a line feed turned into CR LF when it does so.
    void feed(const std::string& bytes, bool newline_returns) {
        std::string taken;
        for (const char byte : bytes) {
            // libvterm's own line feed keeps the column. The carriage return added here takes the
            // cursor to column 1, so a renderer that assumes the wrong setting draws in the wrong
            // place.
            if (byte == '\n' && newline_returns) taken += '\r';
            taken += byte;
        }
        vterm_input_write(vt, taken.data(), taken.size());
    }

    // Row and col count from 1, as on the screen, while libvterm counts from 0. A cell never
    // written or erased holds 0 and is read as a space, so erasing and writing spaces compare
    // equal.
    char32_t cell(int row, int col) const {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen, VTermPos{row - 1, col - 1}, &c);
        return c.chars[0] == 0 ? U' ' : c.chars[0];
    }

    // Counts from 0, unlike cell; expect_shows adds the 1.
    VTermPos cursor() const {
        VTermPos pos{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
        return pos;
    }
};

// Every byte's glyph as UTF-8, for a terminal in a UTF-8 locale.
const encoding::Glyphs& utf8_glyphs() {
    // Static because Terminal is given only a pointer to the table, which must outlive it.
    static const encoding::Conversion utf8 = encoding::own_conversion(encoding::Kind::utf8);
    return utf8.shown;
}

// Counts from 1. A hidden cursor still has a place on the screen, but expect_shows does not check
// where the terminal left it.
struct Cursor {
    int row;
    int col;
    bool visible;
};

struct RenderCase {
    const char* name;
    std::vector<std::string> before;  // code page 437 rows from the top; rows not given are blank
    Cursor before_cursor;
    std::vector<std::string> after;
    Cursor after_cursor;
    bool cleared = false;  // the screen is cleared before the second screen is written
    int bells = 0;
    std::size_t most_bytes = 0;  // the bound on the second frame's bytes; 0 for none
};

// Blanks the whole screen first, so a shorter row leaves nothing of a longer one behind. The rows
// must fit the screen, and the cursor and bells stay as they are.
void show_rows(screen::Screen& s, const std::vector<std::string>& rows) {
    std::fill(s.cells.begin(), s.cells.end(), ' ');
    for (int row = 1; row <= static_cast<int>(rows.size()); ++row) {
        for (int col = 1; col <= static_cast<int>(rows[row - 1].size()); ++col)
            screen::set_cell(s, row, col, static_cast<unsigned char>(rows[row - 1][col - 1]));
    }
}

// COLS characters, all different, so a cell drawn in the wrong column shows.
const std::string FULL_ROW = "abcdefghijklmnopqrst";

// The bounds follow from short control sequences. ESC [ 4 ; 6 H and the X make 7 of the 8 bytes
// allowed for the far cell; with a shown cursor, ESC [ H to return makes 10 of 12. ESC [ K erases
// to the row's end in 3. ESC [ 10 X blanks the ten cells from e to n in 5 and leaves the cursor in
// place, where spaces would take 10 and a move back. The sum 4 + 4 + 2 + 6 is the erase, the move
// to the top, "hi" and the sequence that shows the cursor.
const RenderCase CASES[] = {
    {"a key typed at the prompt", {"? ab"}, {1, 5, true}, {"? abc"}, {1, 6, true}, false, 0, 1},
    {"a key typed over the middle of a line",
     {"? abcdef"},
     {1, 4, true},
     {"? aXcdef"},
     {1, 5, true},
     false,
     0,
     1},
    {"one cell far from the cursor, the cursor hidden",
     {"", "", "", "row four"},
     {1, 1, false},
     {"", "", "", "row fXur"},
     {1, 1, false},
     false,
     0,
     8},
    {"one cell far from a shown cursor that returns",
     {"", "", "", "row four"},
     {1, 1, true},
     {"", "", "", "row fXur"},
     {1, 1, true},
     false,
     0,
     12},
    {"the cursor along a row over unchanged cells",
     {"", FULL_ROW},
     {2, 5, true},
     {"", FULL_ROW},
     {2, 9, true},
     false,
     0,
     4},
    {"the cursor back along a row", {"", FULL_ROW}, {2, 15, true}, {"", FULL_ROW}, {2, 3, true}, false, 0, 5},
    {"the cursor up three rows", {}, {5, 3, true}, {}, {2, 3, true}, false, 0, 4},
    {"the cursor down to the last row", {}, {3, 7, true}, {}, {6, 7, true}, false, 0, 4},
    {"the cursor to the top left", {}, {5, 12, true}, {}, {1, 1, true}, false, 0, 4},
    {"the cursor to column 1 of the next row", {}, {3, 12, true}, {}, {4, 1, true}, false, 0, 2},
    {"a row erased to its end", {"", FULL_ROW}, {2, 1, true}, {}, {2, 1, true}, false, 0, 3},
    {"the end of a row erased", {"", FULL_ROW}, {2, 5, true}, {"", "abcd"}, {2, 5, true}, false, 0, 3},
    {"a blank run erased inside a row",
     {"", FULL_ROW},
     {2, 5, true},
     {"", "abcd          opqrst"},
     {2, 5, true},
     false,
     0,
     5},
    {"a short blank run written as spaces",
     {"", FULL_ROW},
     {2, 5, true},
     {"", "abcd fghijklmnopqrst"},
     {2, 6, true},
     false,
     0,
     1},
    {"a clear with one short line after it",
     {FULL_ROW, FULL_ROW, FULL_ROW, FULL_ROW, FULL_ROW, FULL_ROW},
     {6, 20, false},
     {"hi"},
     {1, 3, true},
     true,
     0,
     4 + 4 + 2 + 6},
    {"a clear of a blank screen sends no erase", {}, {1, 1, true}, {"hi"}, {1, 3, true}, true, 0, 2},
    {"two bells", {"x"}, {1, 2, true}, {"x"}, {1, 2, true}, false, 2, 2},
    {"the cursor hidden", {"x"}, {1, 2, true}, {"x"}, {1, 2, false}, false, 0, 6},
    {"the cursor shown where it stands", {"x"}, {1, 2, false}, {"x"}, {1, 2, true}, false, 0, 6},
    {"the last column written, then the next row",
     {},
     {1, 1, false},
     {"                   Z"},
     {2, 1, true},
     false,
     0,
     0},
    {"the last row's last cell written",
     {},
     {1, 1, false},
     {"", "", "", "", "", "                   Z"},
     {6, 20, true},
     false,
     0,
     0},
    {"changes on several rows",
     {"one", "two", "three", "four", "five", "six"},
     {1, 1, false},
     {"ONE", "two", "thrEE", "", "five!", "six"},
     {6, 4, true},
     false,
     0,
     0},
    {"glyphs of code page 437",
     {},
     {1, 1, true},
     {"\xc9\xcd\xbb \x82\x01 \xdb\xb0"},
     {1, 9, true},
     false,
     0,
     0},
};

// A picture of the terminal for failure messages. Glyphs outside ASCII become '#', which keeps one
// character to a cell and the columns aligned.
std::string dump(const Emulator& emulator) {
    std::string text;
    for (int row = 1; row <= ROWS; ++row) {
        text += '|';
        for (int col = 1; col <= COLS; ++col) {
            const char32_t c = emulator.cell(row, col);
            text += c < 128 ? static_cast<char>(c) : '#';
        }
        text += "|\n";
    }
    return text;
}

// What libvterm shows must be the screen, the cursor and the bells of the second frame.
void expect_shows(const Emulator& emulator, const std::vector<std::string>& rows, const Cursor& cursor) {
    // Goes over the whole terminal, not just the rows given: cells past a row's end or below the
    // last row must be blank, which catches remains of the earlier screen.
    for (int row = 1; row <= ROWS; ++row) {
        // The choice yields a temporary string, which the reference keeps alive until the end of
        // the loop body.
        const std::string& text = row <= static_cast<int>(rows.size()) ? rows[row - 1] : std::string();
        for (int col = 1; col <= COLS; ++col) {
            const auto byte = col <= static_cast<int>(text.size()) ? static_cast<unsigned char>(text[col - 1])
                                                                   : static_cast<unsigned char>(' ');
            // Stops at the first wrong cell, so one fault does not print up to 120 pictures. This
            // leaves only expect_shows, and a caller that must stop as well has to check for the
            // failure itself.
            ASSERT_EQ(emulator.cell(row, col), cp437::to_unicode(byte))
                << "row " << row << ", column " << col << "\n"
                << dump(emulator);
        }
    }
    EXPECT_EQ(emulator.cursor_visible, cursor.visible);
    // The renderer may leave a hidden cursor anywhere, which saves the move back: hence 8 bytes
    // for the far cell with the cursor hidden and 12 with it shown.
    if (cursor.visible) {
        EXPECT_EQ(emulator.cursor().row + 1, cursor.row);
        EXPECT_EQ(emulator.cursor().col + 1, cursor.col);
    }
}

// The first frame builds the "before" screen and is checked but not bounded; the second is the
// change under test. The cases that write column 20 matter because a terminal puts off the wrap
// until the next character, so the cursor's place after that cell cannot be taken for granted.
TEST(Renderer, BringsTheTerminalInLineWithTheFewestBytes) {
    for (const RenderCase& c : CASES) {
        // Both meanings of a line feed must lead to the same screen within the same bound.
        for (const bool newline_returns : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (newline_returns ? ", LF returns" : ", LF only"));
            Emulator emulator;
            Terminal terminal;
            terminal.glyphs = &utf8_glyphs();
            terminal.newline_returns = newline_returns;
            // The cursor's shape has tests of its own: here the terminal already shows the frames' shape.
            terminal.shape_shown = presentation::CursorShape::underline;
            // Used with the same terminal for both frames, so that the second is worked out as a
            // change from the first. A new pair would bring a full repaint and break the bounds.
            shadow::Shadow handed;
            screen::Screen s = screen::make_screen(ROWS, COLS);

            show_rows(s, c.before);
            screen::move_to(s, c.before_cursor.row, c.before_cursor.col);
            emulator.feed(render(terminal, shadow::next_frame(handed, s, c.before_cursor.visible, false)),
                          newline_returns);
            // If the starting screen is wrong, the second frame proves nothing, so a wrong cell
            // here ends the test.
            ASSERT_NO_FATAL_FAILURE(expect_shows(emulator, c.before, c.before_cursor));

            // Has to come before show_rows, or it would wipe the rows just written.
            if (c.cleared) screen::clear(s);
            show_rows(s, c.after);
            screen::move_to(s, c.after_cursor.row, c.after_cursor.col);
            // One byte for each bell: the case with two bells allows 2 bytes and so leaves no room
            // for anything else.
            s.bells = c.bells;
            const std::string bytes =
                render(terminal, shadow::next_frame(handed, s, c.after_cursor.visible, false));
            emulator.feed(bytes, newline_returns);
            expect_shows(emulator, c.after, c.after_cursor);
            EXPECT_EQ(emulator.bells, c.bells);
            if (c.most_bytes > 0) {
                // PrintToString makes the escape bytes readable in the failure message.
                EXPECT_LE(bytes.size(), c.most_bytes) << testing::PrintToString(bytes);
            }
        }
    }
}

// Compares the bytes directly, without an emulator. The first render's bytes are dropped; the
// second must be empty, so not even a cursor move or a sequence to show the cursor may be
// repeated.
TEST(Renderer, AFrameWithNoChangeSendsNothing) {
    Terminal terminal;
    shadow::Shadow handed;
    screen::Screen s = screen::make_screen(ROWS, COLS);
    show_rows(s, {"abc"});
    screen::move_to(s, 1, 4);
    render(terminal, shadow::next_frame(handed, s, true, false));
    EXPECT_EQ(render(terminal, shadow::next_frame(handed, s, true, false)), "");
}

// After a resize the terminal may show anything anywhere: the whole screen is erased and drawn again.
TEST(Renderer, AfterForgettingTheWholeFrameRepaintsWhatTheTerminalLost) {
    Emulator emulator;
    Terminal terminal;
    terminal.glyphs = &utf8_glyphs();
    shadow::Shadow handed;
    screen::Screen s = screen::make_screen(ROWS, COLS);
    const std::vector<std::string> rows = {"", "  banner", "? x"};
    show_rows(s, rows);
    screen::move_to(s, 3, 4);
    emulator.feed(render(terminal, shadow::next_frame(handed, s, true, false)), false);
    // Written behind the renderer's back: rows 1 and 2 now hold junk and the cursor stands at row
    // 5, column 9, while terminal and handed still describe the old picture.
    emulator.feed("\x1b[Hjunk\r\nmore junk\x1b[5;9H", false);

    // Both steps are needed. This drops what terminal takes to be on show, and the final true
    // below asks next_frame for the whole screen, since the screen itself has not changed.
    forget(terminal);
    const std::string bytes = render(terminal, shadow::next_frame(handed, s, true, true));
    emulator.feed(bytes, false);
    // With a start of 0, rfind can match only at the beginning: the erase must come first, or it
    // would wipe cells already drawn.
    EXPECT_EQ(bytes.rfind("\x1b[2J", 0), 0u) << testing::PrintToString(bytes);
    expect_shows(emulator, rows, {3, 4, true});
}

// A terminal smaller than the screen (after a resize) shows the screen's top left corner: nothing wraps or
// scrolls, the cursor stays in sight, and changes out of sight cost nothing.
TEST(Renderer, AFrameLargerThanTheTerminalIsClippedToIt) {
    struct Step {
        const char* what;
        std::vector<std::string> rows;  // of the larger screen
        Cursor cursor;                  // on the larger screen
        Cursor shown;                   // where the terminal shows it
        std::size_t most_bytes;         // 0 for no bound
    };
    const std::string wide = FULL_ROW + "0123456789";  // 30 cells, past the terminal's 20
    // Each step starts from the picture the one before it left, so their order matters. A cursor
    // out of sight is held at the nearest edge: row 7 is shown as row 6, and column 28 as column
    // 20. Of the 25 letters typed, 18 fit in columns 3 to 20, leaving 12 of the 30 bytes for the
    // rest. The last step can do with 13 of its 14: ESC [ H, "TOP" and ESC [ 3 ; 20 H.
    const std::vector<Step> steps = {
        {"the whole screen",
         {"top", wide, "", "", "", "sixth", "seventh", "eighth"},
         {7, 8, true},
         {6, 8, true},
         0},
        {"a change out of sight",
         {"top", wide + "", "", "", "", "sixth", "seventh", "eighth!"},
         {7, 8, true},
         {6, 8, true},
         0},
        {"typing past the edge",
         {"top", wide, "? ", "", "", "sixth", "seventh", "eighth!"},
         {3, 3, true},
         {3, 3, true},
         0},
        {"typed on",
         {"top", wide, "? " + std::string(25, 'y'), "", "", "sixth", "seventh", "eighth!"},
         {3, 28, true},
         {3, 20, true},
         30},
        {"a change in sight",
         {"TOP", wide, "? " + std::string(25, 'y'), "", "", "sixth", "seventh", "eighth!"},
         {3, 28, true},
         {3, 20, true},
         14},
    };
    for (const bool newline_returns : {false, true}) {
        Emulator emulator;
        Terminal terminal;
        terminal.glyphs = &utf8_glyphs();
        terminal.newline_returns = newline_returns;
        // The view tells the renderer the terminal's size, 6 by 20, apart from the screen's 8 by
        // 30.
        terminal.view_rows = ROWS;
        terminal.view_cols = COLS;
        shadow::Shadow handed;
        screen::Screen s = screen::make_screen(ROWS + 2, COLS + 10);
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(step.what) + (newline_returns ? ", LF returns" : ", LF only"));
            show_rows(s, step.rows);
            screen::move_to(s, step.cursor.row, step.cursor.col);
            const std::string bytes =
                render(terminal, shadow::next_frame(handed, s, step.cursor.visible, false));
            emulator.feed(bytes, newline_returns);
            // The part in sight: the first six rows, each cut to 20 cells. A shorter row is taken
            // whole.
            std::vector<std::string> seen;
            for (std::size_t row = 0; row < ROWS && row < step.rows.size(); ++row)
                seen.push_back(step.rows[row].substr(0, COLS));
            expect_shows(emulator, seen, step.shown);
            if (step.most_bytes > 0) {
                EXPECT_LE(bytes.size(), step.most_bytes) << testing::PrintToString(bytes);
            }
            // In most_bytes a 0 means no bound, so "no bytes at all" is asked for by the step's
            // name; the two texts must stay the same. The step changes only row 8, below the
            // terminal's six rows.
            if (std::string(step.what) == "a change out of sight") {
                EXPECT_EQ(bytes, "");
            }
        }
    }
}

struct ShapeStep {
    bool visible;
    presentation::CursorShape shape;
    std::string sent;    // the shape sequence the frame sends, if any
    int emulator_shape;  // what libvterm then shows (the steady shapes: no blinking)
};

// The shape goes out when a shown cursor changes it, and only then; a hidden cursor keeps the shape it had.
TEST(Renderer, SendsTheCursorShapeWhenItChanges) {
    using presentation::CursorShape;
    // One terminal goes through all the frames. The fifth asks for an underline under a hidden
    // cursor, and nothing is sent; the sixth shows the block again, which the terminal still has,
    // so again nothing; the seventh sends the underline at last.
    const std::vector<ShapeStep> steps = {
        {false, CursorShape::underline, "", VTERM_PROP_CURSORSHAPE_BLOCK},
        {true, CursorShape::underline, "\x1b[4 q", VTERM_PROP_CURSORSHAPE_UNDERLINE},
        {true, CursorShape::underline, "", VTERM_PROP_CURSORSHAPE_UNDERLINE},
        {true, CursorShape::block, "\x1b[2 q", VTERM_PROP_CURSORSHAPE_BLOCK},
        {false, CursorShape::underline, "", VTERM_PROP_CURSORSHAPE_BLOCK},
        {true, CursorShape::block, "", VTERM_PROP_CURSORSHAPE_BLOCK},
        {true, CursorShape::underline, "\x1b[4 q", VTERM_PROP_CURSORSHAPE_UNDERLINE},
    };
    Emulator emulator;
    Terminal terminal;
    shadow::Shadow handed;
    screen::Screen s = screen::make_screen(ROWS, COLS);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        presentation::Frame frame = shadow::next_frame(handed, s, steps[i].visible, false);
        // Set after next_frame, so that the step and not the shadow decides the shape.
        frame.cursor_shape = steps[i].shape;
        const std::string bytes = render(terminal, frame);
        // A space and q end a shape sequence. No text is put on this screen, so nothing else can
        // match.
        const bool sends_a_shape = bytes.find(" q") != std::string::npos;
        EXPECT_EQ(sends_a_shape, !steps[i].sent.empty()) << testing::PrintToString(bytes);
        if (!steps[i].sent.empty()) {
            EXPECT_NE(bytes.find(steps[i].sent), std::string::npos);
        }
        emulator.feed(bytes, false);
        EXPECT_EQ(emulator.cursor_shape, steps[i].emulator_shape);
        // Blinking is checked only once a shape has gone out, since the emulator blinks from its
        // reset until then.
        if (sends_a_shape) {
            EXPECT_FALSE(emulator.cursor_blinks);
        }
    }
    // Hands the cursor back to the terminal, which here means the blinking block of a fresh
    // emulator.
    emulator.feed(own_shape(terminal.shape_form), false);
    EXPECT_EQ(emulator.cursor_shape, VTERM_PROP_CURSORSHAPE_BLOCK);
    EXPECT_TRUE(emulator.cursor_blinks) << "the terminal's own shape back";
}

// The Linux console's own form of the shapes; the emulator shows nothing of them and answers nothing.
TEST(Renderer, ShapesTheLinuxConsoleCursorInItsOwnForm) {
    using presentation::CursorShape;
    Emulator emulator;
    Terminal terminal;
    terminal.shape_form = ShapeForm::linux_console;
    shadow::Shadow handed;
    screen::Screen s = screen::make_screen(ROWS, COLS);
    std::string sent;
    for (const CursorShape shape : {CursorShape::underline, CursorShape::block, CursorShape::block}) {
        presentation::Frame frame = shadow::next_frame(handed, s, true, false);
        frame.cursor_shape = shape;
        sent += render(terminal, frame);
    }
    // The erase and the move to the top belong to the first frame, followed by the underline and
    // the block. The third frame repeats the block and adds nothing. No sequence shows the cursor,
    // since a new terminal already counts it as shown.
    EXPECT_EQ(sent, "\x1b[2J\x1b[1H\x1b[?2c\x1b[?6c") << testing::PrintToString(sent);
    EXPECT_EQ(std::string(own_shape(terminal.shape_form)), "\x1b[?0c");
    // The emulator must swallow these sequences whole: if any part were taken as text, a cell
    // would no longer be blank.
    emulator.feed(sent + own_shape(terminal.shape_form), false);
    for (int row = 1; row <= ROWS; ++row)
        for (int col = 1; col <= COLS; ++col)
            EXPECT_EQ(emulator.cell(row, col), U' ') << row << "," << col;
}

}  // namespace
}  // namespace kestrel::renderer
