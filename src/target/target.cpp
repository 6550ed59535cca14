// BBS.EXE and the saver-line field: the existence test, one positioned read or write per open, the close, and
// the report that ends the run when any of them fails. What the system calls are lives in the platform's file
// layer; this file only decides what happens and where it failed, with the rules of file_rules.h.
#include "target/target.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "target/file.h"
#include "target/file_rules.h"
#include "target/messages.h"
#include "text/hex.h"

namespace kestrel::target {

namespace {

// The module's name as the report shows it: a field of eight characters.
constexpr std::string_view MODULE_NAME = "KESTREL ";
constexpr int PAUSE_BEFORE_KEY_MS = 250;
constexpr int FAILED_RUN_STATUS = 255;

// Where a file operation failed: the segment names the operation, the offset the step within it. Fixed, so
// the same failure shows the same address in every run.
constexpr std::uint16_t READING = 0x1000;
constexpr std::uint16_t WRITING = 0x2000;
constexpr std::uint16_t CLOSING = 0x3000;
constexpr std::uint16_t AT_OPEN = 0x0100;
constexpr std::uint16_t AT_SEEK = 0x0150;
constexpr std::uint16_t AT_TRANSFER = 0x0200;
constexpr std::uint16_t AT_FLUSH = 0x0300;
constexpr std::uint16_t AT_CLOSE = 0x0400;

// What the run's read found in the field: the bytes the file held there (fewer than the field's width when
// the file ended inside or before it) and, only then, the file's size. A write that stops short puts them
// back.
std::string field_as_read;
std::optional<std::int64_t> size_as_read;
// The refusal that made the open settle for a weaker access.
Error open_weakened_by = Error::none;
// Which file the read took, at which name.
std::optional<file::FileId> id_as_read;
std::string path_as_read;
// The last existence test found no file because the system refused to look.
bool last_look_refused = false;

// How the directory of a name was looked through for the name in another letter case.
enum class Search { listed, missing_directory, refused };

// The directory part of `path` with its end, "" when it names none.
std::string directory_of(const std::string& path) {
    const std::size_t end = path.rfind(DIRECTORY_END);
    return end == std::string::npos ? "" : path.substr(0, end + 1);
}

// The regular file in the directory of `path` whose name differs from its last component only in letter
// case, where the system keeps letter case apart; `search` tells whether the directory could be listed.
std::optional<std::string> other_case_file(const std::string& path, Search& search) {
    search = Search::listed;
    if (file::names_ignore_case()) return std::nullopt;
    const std::string directory = directory_of(path);
    const std::string_view name = std::string_view(path).substr(directory.size());
    const file::Listing listing = file::names_in(directory);
    if (listing.missing) search = Search::missing_directory;
    if (listing.refused) search = Search::refused;
    std::string best;
    for (const file::Entry& entry : listing.entries) {
        if (entry.kind == file::Kind::regular && better_other_case(entry.name, name, best)) best = entry.name;
    }
    if (best.empty()) return std::nullopt;
    return directory + best;
}

// The file that the open is to take, looked at before anything is opened: the name it is found at (for a
// superuser's run, where the links it may follow lead), what the look saw there, and whether the open may
// follow a link.
struct Sighting {
    std::string path;
    file::Look look;
    bool follow_links = true;
};

// The look at `name`, with its failure named.
file::Look looked_at(const std::string& name, bool follow_links) {
    file::Look look = file::look_at(name, follow_links);
    look.failure = named(look.failure);
    return look;
}

// As many links as the system itself follows in one path.
constexpr int LINK_LIMIT = 40;

// Who may change `directory`, in the words of the distrust line.
std::string changer_words(Changer changer, const file::Look& directory) {
    if (changer == Changer::owner) return file::account_name(directory.owner);
    if (changer == Changer::group) return "the group " + file::group_name(directory.group);
    return "any account";
}

// The end of a superuser's run on a file that it does not trust, before anything is opened: a script is told
// why on standard error, the dialogue reports a failed open.
[[noreturn]] void refuse(const std::string& line, Operation operation) {
    if (console::dialogue_started()) fatal_error_report({Error::access_denied, Step::open}, operation);
    console::write_error_line("kestrel: " + line);
    console::end_program(FAILED_RUN_STATUS);
}

// A superuser's run follows a link only in a directory that no other account may change, and looks at the
// file it leads to by the same rule in that file's own directory: the board's account could otherwise point
// BBS.EXE at any file of the system and have the superuser write the line into it. A file it does not trust
// ends the run.
Sighting sight(const std::string& path, Operation operation) {
    Sighting sighting{path, {}, !file::as_superuser()};
    if (sighting.follow_links) {
        sighting.look = looked_at(path, true);
        return sighting;
    }
    for (int links = 0;; ++links) {
        const std::string directory = directory_of(sighting.path);
        file::Place taken = file::look_in(directory.empty() ? "." : directory, sighting.path);
        taken.file.failure = named(taken.file.failure);
        const file::Look& place = taken.directory;
        sighting.look = taken.file;
        const file::Look& look = sighting.look;
        const Changer changer = who_may_change(place.owner, place.group_writes, place.others_write);
        const Sighted sighted{look.link, look.kind == file::Kind::regular, look.names,
                              look.owner == place.owner, look.owner == 0};
        if (const Distrust held = distrust(changer, sighted); held != Distrust::none)
            refuse(distrust_line(held, sighting.path, changer_words(changer, place),
                                 file::account_name(look.owner)),
                   operation);
        if (!look.link) return sighting;
        const std::optional<std::string> leads_to = file::link_target(sighting.path);
        if (!leads_to || links == LINK_LIMIT) {
            sighting.look.failure = {Error::other, Step::open};
            return sighting;
        }
        sighting.path = leads_to->starts_with(DIRECTORY_END) ? *leads_to : directory + *leads_to;
    }
}

// Whether the file that the write opened, `id`, is another than the read took at the same name, with a field
// that no longer holds what the read found: a swap, which a file system that numbers its files anew at each
// open looks like too, is written only where the sysop saw what is overwritten.
bool changed_since_read(const std::string& path, const file::FileId& id) {
    if (!id_as_read || *id_as_read == id || path != path_as_read) return false;
    std::string field(SAVER_LINE_WIDTH, '\0');
    std::size_t count = 0;
    return failed(file::read_at(SAVER_LINE_OFFSET, field, count)) || field.substr(0, count) != field_as_read;
}

// Opens BBS.EXE by its exact name or, when that is missing or a directory, in another letter case; only a
// regular file is opened, and for the write only the file that the read took, or one that holds the same
// field.
Failure open_target(const std::string& path, Operation operation) {
    Sighting sighting = sight(path, operation);
    const file::Look& look = sighting.look;
    if (look.failure.error == Error::not_found || look.kind == file::Kind::directory) {
        Search search = Search::listed;
        if (const std::optional<std::string> found = other_case_file(path, search))
            sighting = sight(*found, operation);
        else if (search == Search::missing_directory)
            return {Error::path_not_found, Step::open};
        else if (search == Search::refused)
            return {Error::access_denied, Step::open};
    }
    if (failed(look.failure)) return look.failure;
    // A directory is refused as DOS refuses to open one; a device, FIFO or socket is no longer the board
    // that the existence test found.
    if (look.kind == file::Kind::directory) return {Error::access_denied, Step::open};
    if (look.kind != file::Kind::regular) return {Error::not_found, Step::open};
    const file::Opened opened = file::open(sighting.path, look, sighting.follow_links);
    open_weakened_by =
        opened.weakened_by != 0 ? error_for(error_table(), opened.weakened_by, Step::open) : Error::none;
    if (failed(opened.failure)) return opened.failure;
    if (operation == Operation::reading) {
        id_as_read = opened.id;
        if (opened.id) path_as_read = path;
    } else if (opened.id && changed_since_read(path, *opened.id)) {
        return {Error::not_found, Step::open};
    }
    return {};
}

// A write's failure, as the disk's refusal where the open settled for less on a write-protected disk.
Failure write_failure(Failure failure) {
    failure = named(failure);
    if (failure.step == Step::write) failure.error = write_refusal(failure.error, open_weakened_by);
    return failure;
}

void end_if_failed(Failure failure, Operation operation);
void end_if_write_failed(Failure failure);
void put_back_field(std::size_t written);
std::uint16_t segment_of(Operation operation);
std::uint16_t offset_of(Step step);

}  // namespace

short file_exists(const std::string& name) {
    last_look_refused = false;
    // A wildcard names no one board: none is there, as for a missing directory.
    if (file::takes_wildcards() && holds_wildcard(name)) return FALSE_VALUE;
    switch (file::kind_of(name)) {
        case file::Kind::regular:
            return TRUE_VALUE;
        // A directory named BBS.EXE does not hide a bbs.exe beside it; a device, FIFO or socket does, as it
        // is what the open would take.
        case file::Kind::missing:
        case file::Kind::directory: {
            Search search = Search::listed;
            if (other_case_file(name, search)) return TRUE_VALUE;
            // A directory that may be searched but not read: a name in another letter case cannot be looked
            // for.
            last_look_refused = search == Search::refused;
            return FALSE_VALUE;
        }
        case file::Kind::refused:
            last_look_refused = true;
            break;
        case file::Kind::other:
            break;
    }
    return FALSE_VALUE;
}

Board look_for_board(const std::string& directory) {
    Board board;
    board.path = directory;
    if (directory.empty() || directory.back() != DIRECTORY_END) board.path += DIRECTORY_END;
    board.path += BOARD_FILE;
    board.found = file_exists(board.path);
    return board;
}

bool board_unreachable() {
    return last_look_refused;
}

std::size_t read_saver_line(const std::string& path, std::string& line) {
    end_if_failed(open_target(path, Operation::reading), Operation::reading);
    std::size_t count = 0;
    end_if_failed(file::read_at(SAVER_LINE_OFFSET, line, count), Operation::reading);
    field_as_read = line.substr(0, count);
    size_as_read.reset();
    if (count < line.size()) {
        // The file ends inside or before the field; a write that stops short must cut it back to this size.
        std::int64_t bytes = 0;
        end_if_failed(file::size(bytes), Operation::reading);
        size_as_read = bytes;
    }
    // A file that ends before the field's end gives zero bytes for what it lacks.
    std::fill(line.begin() + static_cast<std::ptrdiff_t>(count), line.end(), '\0');
    return count;
}

void write_saver_line(const std::string& path, const std::string& line) {
    end_if_failed(open_target(path, Operation::writing), Operation::writing);
    if (line.empty()) return;
    std::size_t written = 0;
    const Failure failure = write_failure(file::write_at(SAVER_LINE_OFFSET, line, written));
    if (failed(failure) && written > 0) put_back_field(written);
    end_if_write_failed(failure);
    // On the disk before the sysop is told that the line is saved.
    end_if_write_failed(file::flush());
}

void close_target_file() {
    end_if_failed(file::close(), Operation::closing);
}

void fatal_error_report(Failure failure, Operation operation) {
    std::string report = "\r\n";
    report += message_for(failure.error);
    report += " in module ";
    report += MODULE_NAME;
    report += " at address ";
    text::append_hex(report, segment_of(operation), 4);
    report += ':';
    text::append_hex(report, offset_of(failure.step), 4);
    report += "\r\n";
    console::write_report(report);
    file::close();  // the run is ending on a failure already; a failing close adds nothing to tell
    if (console::is_interactive()) {
        console::write_report("\r\nHit any key to return to system");
        console::pause(PAUSE_BEFORE_KEY_MS);
        console::discard_typed_ahead();
        if (console::await_key()) console::poll_key();
        console::discard_typed_ahead();
        console::write_report("\r\n");
    }
    console::end_program(FAILED_RUN_STATUS);
}

namespace {

void end_if_failed(Failure failure, Operation operation) {
    if (failed(failure)) fatal_error_report(named(failure), operation);
}

// A full disk is reported with the file already closed.
void end_if_write_failed(Failure failure) {
    failure = named(failure);
    if (failure.error == Error::disk_full) file::close();
    end_if_failed(failure, Operation::writing);
}

// The first `written` bytes of the field are the new line's, the rest are as they were: the bytes the read
// found go back over them, and what the write added past the file's old end is cut off again. The run is
// ending on "Disk full" already, so a failure here adds nothing to tell.
void put_back_field(std::size_t written) {
    const std::size_t known = std::min(written, field_as_read.size());
    std::size_t put_back = 0;
    if (known > 0)
        file::write_at(SAVER_LINE_OFFSET, std::string_view(field_as_read).substr(0, known), put_back);
    if (size_as_read && *size_as_read < SAVER_LINE_OFFSET + static_cast<std::int64_t>(written))
        file::resize(*size_as_read);
}

std::uint16_t segment_of(Operation operation) {
    switch (operation) {
        case Operation::reading:
            return READING;
        case Operation::writing:
            return WRITING;
        case Operation::closing:
            return CLOSING;
    }
    return CLOSING;
}

std::uint16_t offset_of(Step step) {
    switch (step) {
        case Step::open:
            return AT_OPEN;
        case Step::seek:
            return AT_SEEK;
        case Step::read:
        case Step::write:
            return AT_TRANSFER;
        case Step::flush:
            return AT_FLUSH;
        case Step::close:
            return AT_CLOSE;
    }
    return AT_CLOSE;
}

}  // namespace

}  // namespace kestrel::target
