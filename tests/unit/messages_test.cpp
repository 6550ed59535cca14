// Each error's message in the words of a DOS board, and the report's row that holds it: a pure table.
#include "target/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "target/target.h"

namespace kestrel::target {
namespace {

struct MessageCase {
    Error error;
    std::string_view message;
};

constexpr MessageCase MESSAGES[] = {
    {Error::not_found, "File not found"},          {Error::path_not_found, "Path not found"},
    {Error::too_many_files, "Too many files"},     {Error::access_denied, "Path/File access error"},
    {Error::sharing, "Permission denied"},         {Error::disk_full, "Disk full"},
    {Error::seek_refused, "Bad record number"},    {Error::drive_not_ready, "Disk not ready"},
    {Error::write_protected, "Permission denied"}, {Error::unknown_media, "Disk-media error"},
    {Error::unknown_unit, "Device unavailable"},   {Error::write_fault, "Device fault"},
    {Error::device_io, "Device I/O error"},        {Error::other, "Path/File access error"},
};

TEST(MessageFor, SaysWhatWentWrongInTheWordsOfADosBoard) {
    for (const MessageCase& c : MESSAGES)
        EXPECT_EQ(message_for(c.error), c.message) << "error " << static_cast<int>(c.error);
}

// Every error after none, up to `other`, the last, is one the table above names: an error added without its
// message fails here.
TEST(MessageFor, NamesEveryError) {
    for (int code = static_cast<int>(Error::none) + 1; code <= static_cast<int>(Error::other); ++code) {
        const auto named = [code](const MessageCase& c) { return static_cast<int>(c.error) == code; };
        EXPECT_TRUE(std::ranges::any_of(MESSAGES, named))
            << "error " << code << " has no message in the table";
        EXPECT_FALSE(message_for(static_cast<Error>(code)).empty()) << "error " << code;
    }
}

// The report's row, "<message> in module KESTREL  at address SSSS:OOOO", stays within the 80 columns of the
// board's screen, so that no message wraps the report onto a second row.
TEST(MessageFor, FitsTheReportsRow) {
    constexpr std::size_t SCREEN_COLUMNS = 80;
    constexpr std::string_view AFTER_MESSAGE = " in module KESTREL  at address 1000:0100";
    for (int code = static_cast<int>(Error::none) + 1; code <= static_cast<int>(Error::other); ++code) {
        const std::string_view message = message_for(static_cast<Error>(code));
        EXPECT_LE(message.size() + AFTER_MESSAGE.size(), SCREEN_COLUMNS) << message;
    }
}

}  // namespace
}  // namespace kestrel::target
