// What the command line asks of one run of a tool, and the options it may hold.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace frame {

// One option of a tool's command line: a switch, or an option with a value (the next
// argument, or after "="). Each family declares its own; a tool lists those it takes.
struct Option {
    const char* name;         // "--table"
    const char* placeholder;  // what --help shows after the name ("FILE"); null for a switch
    const char* value_is;     // an option with a value: what the value is, for "needs ... after it"
    const char* help;         // its text in --help; null when another option's text tells of it
    const char* last_line;    // printed last on standard output by a run that has it, however far it got
};

// A switch, and an option with a value.
constexpr Option switch_option(const char* name, const char* help, const char* last_line = nullptr) {
    return {name, nullptr, nullptr, help, last_line};
}
constexpr Option value_option(const char* name, const char* placeholder, const char* value_is, const char* help) {
    return {name, placeholder, value_is, help, nullptr};
}

// What the command line asks of one run.
class Request {
public:
    std::string input_path;
    std::optional<std::string> output_path;  // tools that write one file: the path after the input's

    // Whether `option` was given.
    bool has(const Option& option) const { return value(option) != nullptr; }
    // The value given to `option` (empty for a switch), or null when it was not given.
    const std::string* value(const Option& option) const {
        for (const auto& [name, value] : given_) {
            if (name == option.name) return &value;
        }
        return nullptr;
    }
    // Takes `option` (a switch with an empty value); a later value replaces an earlier one.
    void take(const Option& option, std::string value) {
        for (auto& [name, given] : given_) {
            if (name == option.name) {
                given = std::move(value);
                return;
            }
        }
        given_.emplace_back(option.name, std::move(value));
    }

private:
    // The options given, by name: a tool has a handful.
    std::vector<std::pair<std::string, std::string>> given_;
};

}  // namespace frame
