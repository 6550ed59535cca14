// CRIT.COM: the target file's critical-error handlers under a DOS whose device fails. fake_dos.S stands in
// front of INT 21h and raises INT 24h for one function, as DOS does for a drive that is not ready or a disk
// that is write-protected; each case then checks what the file layer made of it. One line per case on
// standard output, "ok" or what went wrong; status 0 when every case held.
#include <cstdint>
#include <string>

#include "dos_runtime/dos.h"
#include "target/file.h"
#include "target/file_rules.h"

extern "C" {
extern std::uint32_t fake_dos;
extern std::uint16_t fake_extended;
extern std::uint16_t fake_version;
extern std::uint8_t fake_function;
extern std::uint8_t fake_flags;
extern std::uint8_t fake_code;
extern volatile std::uint8_t fake_answer;
extern volatile std::uint8_t fake_fired;
void fake_int21();
}

namespace {

using namespace kestrel;
using target::Error;

constexpr std::uint8_t IGNORE = 0;
constexpr std::uint8_t FAIL = 3;
// INT 24h's AH: ignore (20h), retry (10h) and, from DOS 3.1, fail (08h) allowed.
constexpr std::uint8_t FAIL_ALLOWED = 0x38;
constexpr std::uint8_t NO_FAIL = 0x30;

struct Case {
    const char* name;
    std::uint8_t function;  // the call whose device fails: 4Eh find first, 3Dh open, 40h write
    std::uint8_t flags;
    std::uint8_t code;       // DI's low byte: 0 write-protected, 2 not ready, 7 unknown medium
    std::uint16_t extended;  // what function 59h says
    std::uint16_t version;   // AX of function 30h, minor in AH; 0: DOS's own
    std::uint8_t answer;     // the handler's answer
    bool exists_test;        // the existence test, else the open and a write
    Error error;             // the error the open or the write reports
};

constexpr Case CASES[] = {
    // A drive with no disk during the existence test: "ignore", and the call's success does not count.
    {"existence test", 0x4E, FAIL_ALLOWED, 2, 21, 0, IGNORE, true, Error::none},
    {"existence test, DOS 2.11", 0x4E, NO_FAIL, 2, 0, 0x0B02, IGNORE, true, Error::none},
    // The target access: "fail" where DOS allows it, and the recorded error decides.
    {"open, not ready", 0x3D, FAIL_ALLOWED, 2, 21, 0, FAIL, false, Error::drive_not_ready},
    {"open, fail not allowed", 0x3D, NO_FAIL, 7, 26, 0, IGNORE, false, Error::unknown_media},
    // Before DOS 3.1 "ignore", whatever AH says; before DOS 3 there is no function 59h, and the code is DI's
    // plus 19.
    {"open, DOS 3.00", 0x3D, FAIL_ALLOWED, 2, 21, 0x0003, IGNORE, false, Error::drive_not_ready},
    {"open, DOS 2.11", 0x3D, FAIL_ALLOWED, 7, 31, 0x0B02, IGNORE, false, Error::unknown_media},
    {"write, write-protected", 0x40, FAIL_ALLOWED, 0, 19, 0, FAIL, false, Error::write_protected},
};

void say(const std::string& line) {
    const std::string text = line + "\r\n";
    dos::Registers r{.ax = dos::ah(0x40),
                     .bx = 1,
                     .cx = static_cast<std::uint16_t>(text.size()),
                     .dx = dos::near(text.data())};
    dos::int21(r);
}

std::string vector_text(dos::Vector v) {
    return std::to_string(v.segment) + ":" + std::to_string(v.offset);
}

// Runs one case; empty when it held, else what went wrong.
std::string run(const Case& c) {
    const dos::Vector handler_before = dos::get_vector(0x24);
    fake_function = c.function;
    fake_flags = c.flags;
    fake_code = c.code;
    fake_extended = c.extended;
    fake_version = c.version;
    fake_answer = 0xFF;
    fake_fired = 0;
    std::string wrong;
    if (c.exists_test) {
        // BBS.EXE is there: only the critical error makes the answer "no".
        if (target::file::kind_of("BBS.EXE") == target::file::Kind::regular) wrong += " found";
        if (vector_text(dos::get_vector(0x24)) != vector_text(handler_before))
            wrong += " handler not put back";
    } else {
        target::Failure failure = target::named(target::file::open("BBS.EXE", {}, true).failure);
        if (c.function == 0x40) {
            if (failure.error != Error::none) wrong += " open failed";
            std::size_t written = 0;
            failure = target::named(target::file::write_at(0, "x", written));
            target::file::close();
        }
        if (failure.error != c.error) wrong += " error " + std::to_string(static_cast<int>(failure.error));
    }
    fake_function = 0;
    fake_version = 0;
    if (fake_answer != c.answer) wrong += " answer " + std::to_string(fake_answer);
    return wrong;
}

}  // namespace

int main(int, char**) {
    const dos::Vector dos_itself = dos::get_vector(0x21);
    fake_dos = static_cast<std::uint32_t>(dos_itself.segment) << 16 | dos_itself.offset;
    dos::set_vector(0x21, dos::vector_to(fake_int21));
    int failed = 0;
    for (const Case& c : CASES) {
        const std::string wrong = run(c);
        say(std::string(c.name) + (wrong.empty() ? ": ok" : ":" + wrong));
        if (!wrong.empty()) ++failed;
    }
    dos::set_vector(0x21, dos_itself);
    return failed == 0 ? 0 : 1;
}
