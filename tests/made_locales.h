// Locales that the machine lacks, made for the tests without root by localedef into a directory of their own,
// for LOCPATH.
#pragma once

#include <string>

namespace kestrel::made_locales {

// The directory that holds the locale `name` (e.g. "zh_CN.GB18030"), made once for every test process of
// this user and kept; empty, with `refusal` set, when localedef cannot make it here.
std::string locale_directory(const std::string& name, std::string& refusal);

}  // namespace kestrel::made_locales
