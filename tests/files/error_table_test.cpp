// The platform's table of error codes, checked for what it promises: every code it names gives the error of
// its row at every step (a code named twice, with two errors, would give only the first), and none names an
// error that says nothing. Built for this system's table, for Windows' under wine, and for DOS's, which is
// plain data, on this system.
#include <gtest/gtest.h>

#include "target/errors.h"
#include "target/file_rules.h"

namespace kestrel::target {
namespace {

constexpr Step STEPS[] = {Step::open, Step::seek, Step::read, Step::write, Step::flush, Step::close};

TEST(ErrorTable, MapsEveryCodeItNamesToTheErrorOfItsRow) {
    ASSERT_FALSE(error_table().meanings.empty());
    for (const CodeMeaning& row : error_table().meanings) {
        EXPECT_NE(row.error, Error::none) << "code " << row.code;
        EXPECT_NE(row.error, Error::other) << "code " << row.code;
        for (const Step step : STEPS)
            EXPECT_EQ(error_for(error_table(), row.code, step), row.error)
                << "code " << row.code << " at step " << static_cast<int>(step);
    }
}

}  // namespace
}  // namespace kestrel::target
