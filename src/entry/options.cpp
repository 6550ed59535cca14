// Reading the arguments: the options one by one up to the first operand or "--", then the operands.
#include "entry/options.h"

#include <string_view>

#include "text/printable.h"

namespace kestrel::options {

namespace {

Request only(Mode mode) {
    Request request;
    request.mode = mode;
    return request;
}

// The error line, in the words GNU tools use.
Request usage_error(std::string error) {
    Request request = only(Mode::usage_error);
    request.error = "kestrel: " + std::move(error);
    return request;
}

std::string quoted(std::string_view text) {
    std::string shown = "'";
    shown += text::printable(text);
    shown += '\'';
    return shown;
}

// Takes the mode that an option asks for; false when another mode was asked for already.
bool take_mode(Request& request, Mode mode) {
    if (request.mode != Mode::dialogue && request.mode != mode) return false;
    request.mode = mode;
    return true;
}

std::string joined_words(std::span<const std::string> words) {
    std::string message;
    for (const std::string& word : words) {
        if (&word != &words.front()) message += ' ';
        message += word;
    }
    return message;
}

// The operands as the mode wants them: the dialogue takes what it is given, --show exactly a directory,
// --set a directory and at least one word.
Request with_operands(Request request, std::span<const std::string> operands) {
    if (request.force && request.mode != Mode::set) return usage_error("--force goes only with --set");
    const bool show = request.mode == Mode::show;
    const bool set = request.mode == Mode::set;
    if ((show || set) && (operands.empty() || operands[0].empty()))
        return usage_error(show ? "--show needs the board's directory" : "--set needs the board's directory");
    if (set && operands.size() < 2) return usage_error("--set needs a message after the directory");
    if (show && operands.size() > 1) return usage_error("extra operand " + quoted(operands[1]));
    if (!operands.empty()) {
        request.directory = operands[0];
        request.message = joined_words(operands.subspan(1));
    }
    return request;
}

// Where the operands begin: after the options, and after a "--" that ends them. A lone "-" is an operand, as
// it is to GNU tools.
std::size_t first_operand(std::span<const std::string> arguments) {
    std::size_t next = 0;
    for (; next < arguments.size(); ++next) {
        const std::string_view argument = arguments[next];
        if (argument == "--") return next + 1;
        if (argument.size() < 2 || argument[0] != '-') break;
    }
    return next;
}

}  // namespace

std::vector<std::string> with_quote_ending_directory(std::span<const std::string> arguments) {
    std::vector<std::string> meant(arguments.begin(), arguments.end());
    const std::size_t directory = first_operand(arguments);
    if (directory >= meant.size()) return meant;
    const std::size_t quote = meant[directory].find('"');
    if (quote == std::string::npos) return meant;
    // The spaces right after the quote part the directory from the message, as between two arguments.
    const std::size_t words = meant[directory].find_first_not_of(' ', quote + 1);
    std::string message = words == std::string::npos ? std::string() : meant[directory].substr(words);
    meant[directory].erase(quote);
    if (!message.empty()) meant.insert(meant.begin() + static_cast<std::ptrdiff_t>(directory) + 1, message);
    return meant;
}

Request parse(std::span<const std::string> arguments) {
    Request request;
    if (arguments.size() == 1 && (arguments[0] == "?" || arguments[0] == "/?")) {
        request.mode = Mode::help_screen;
        request.directory = arguments[0];
        return request;
    }
    const std::size_t operands = first_operand(arguments);
    for (std::size_t next = 0; next < operands; ++next) {
        const std::string_view argument = arguments[next];
        if (argument == "--") break;
        if (argument[1] != '-') {
            // Short options may stand together after one "-"; each of them decides the run, so the first
            // does.
            if (argument[1] == 'h') return only(Mode::usage);
            if (argument[1] == 'V') return only(Mode::version);
            return usage_error("invalid option -- " + quoted(argument.substr(1, 1)));
        }
        const std::string_view name = argument.substr(0, argument.find('='));
        const bool known = name == "--help" || name == "--version" || name == "--show" || name == "--set" ||
                           name == "--force";
        if (!known) return usage_error("unrecognized option " + quoted(argument));
        if (name.size() != argument.size())
            return usage_error("option " + quoted(name) + " takes no argument");
        if (name == "--help") return only(Mode::usage);
        if (name == "--version") return only(Mode::version);
        if (name == "--force") {
            request.force = true;
            continue;
        }
        if (!take_mode(request, name == "--show" ? Mode::show : Mode::set))
            return usage_error("--show and --set exclude each other");
    }
    return with_operands(std::move(request), arguments.subspan(operands));
}

}  // namespace kestrel::options
