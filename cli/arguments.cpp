#include "cli/arguments.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "cli/input.h"
#include "cli/visible_text.h"

namespace kestrane::cli {

namespace {

Request UsageError(const CommandSpec* command, std::string message) {
    Request request;
    request.kind = Request::Kind::Usage;
    request.invocation.command = command;
    request.message = std::move(message);
    return request;
}

Request Asking(Request::Kind kind, const CommandSpec* command) {
    Request request;
    request.kind = kind;
    request.invocation.command = command;
    return request;
}

bool IsOption(std::string_view arg) { return arg.size() > 1 && arg[0] == '-'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// For a text std::from_chars found out of range: whether its magnitude is below 1, that
// is, whether it underflows rather than overflows. The text has from_chars' general
// form, [-]digits[.digits][(e|E)[+|-]digits], with a nonzero digit.
bool BelowOne(std::string_view text) {
    std::size_t at = text.starts_with('-') ? 1 : 0;
    // The power of ten of the first nonzero digit, before the exponent.
    long whole = 0, leadingFractionZeros = 0;
    bool nonzeroWhole = false, nonzeroFraction = false;
    for (; at < text.size() && IsDigit(text[at]); ++at) {
        nonzeroWhole = nonzeroWhole || text[at] != '0';
        if (nonzeroWhole) ++whole;
    }
    if (at < text.size() && text[at] == '.') {
        for (++at; at < text.size() && IsDigit(text[at]); ++at) {
            nonzeroFraction = nonzeroFraction || text[at] != '0';
            if (!nonzeroFraction) ++leadingFractionZeros;
        }
    }
    const long order = nonzeroWhole ? whole - 1 : -1 - leadingFractionZeros;
    long exponent = 0;
    if (at < text.size()) {  // 'e' or 'E'
        ++at;
        const bool negative = at < text.size() && text[at] == '-';
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
        for (; at < text.size(); ++at) exponent = std::min(exponent * 10 + (text[at] - '0'), 1000000000L);
        if (negative) exponent = -exponent;
    }
    return order + exponent < 0;
}

// The options, each offered to the commands whose row takes it. `values` arguments follow
// the option's name.
struct OptionRow {
    const char* name;
    unsigned takes;
    int values;
    const char* missing;  // the message when its values are missing
};

constexpr OptionRow kFileOption{"--file", kStatements, 1, "--file needs a FILE (- for standard input)"};
constexpr OptionRow kClockOption{"--clock", kClock, 1, "--clock needs a number T"};
constexpr OptionRow kPointOption{"--point", kPoints, 3, "--point needs three numbers: X Y Z"};
constexpr OptionRow kPointsFileOption{"--points", kPoints, 1, "--points needs a FILE (- for standard input)"};
constexpr OptionRow kListOption{"--list", kList, 0, nullptr};
constexpr OptionRow kExactOption{"--exact", kMatrixText, 0, nullptr};
constexpr OptionRow kFormatOption{"--format", kFormat, 1, "--format needs a format: text or tsv"};
constexpr OptionRow kToleranceOption{"--tolerance", kTolerance, 1, "--tolerance needs a number T"};
constexpr const OptionRow* kOptions[] = {&kFileOption, &kClockOption, &kPointOption,  &kPointsFileOption,
                                         &kListOption, &kExactOption, &kFormatOption, &kToleranceOption};

std::string NotANumber(std::string_view text) { return Quoted(text) + " is not a finite number"; }

std::string GivenTwice(const OptionRow& option) { return std::string(option.name) + " is given twice"; }

// What the command line says once every argument has been read, or nothing when it holds.
std::optional<std::string> Inconsistency(const Invocation& invocation) {
    const CommandSpec& command = *invocation.command;
    const int count = static_cast<int>(invocation.operands.size());
    if (invocation.list) {
        if (count > 0) return "--list takes no operand, but got " + Quoted(invocation.operands[0]);
        if (invocation.file) return std::string("--list reads no statements, so it takes no --file");
        return std::nullopt;
    }
    if (count < command.minOperands) return std::string("missing operand: ") + command.operands;
    if (count > command.maxOperands)
        return "one operand too many: " + Quoted(invocation.operands[command.maxOperands]) +
               " (quote the statements as one TEXT)";
    if (invocation.file && count > command.textOperand)
        return "the statements come from TEXT or from --file, not both; got TEXT " +
               Quoted(invocation.operands[command.textOperand]);
    if ((command.takes & kPoints) && invocation.points.empty() && !invocation.pointsFile)
        return std::string(command.name) + " needs at least one --point X Y Z";
    const auto statementsFromStandardInput = [&] {
        const StatementsSource source = SourceOfStatements(invocation);
        return source.fromInput && source.text == kStandardInputName;
    };
    if (invocation.pointsFile == kStandardInputName && (command.takes & kStatements) && statementsFromStandardInput())
        return std::string(
            "--points - reads standard input, which the statements already read: give them as TEXT "
            "or --file FILE");
    return std::nullopt;
}

}  // namespace

std::optional<double> ReadCoordinate(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ptr != end) return std::nullopt;
    if (ec == std::errc::result_out_of_range && BelowOne(text)) return text.starts_with('-') ? -0.0 : 0.0;
    if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

StatementsSource SourceOfStatements(const Invocation& invocation) {
    if (invocation.file) return {true, *invocation.file};
    const auto& operands = invocation.operands;
    const std::size_t at = static_cast<std::size_t>(invocation.command->textOperand);
    if (at < operands.size() && operands[at] != kStandardInputName) return {false, operands[at]};
    return {true, kStandardInputName};
}

Request ReadArguments(std::span<const std::string_view> args) {
    if (args.empty()) return UsageError(nullptr, "no command given");
    const std::string_view first = args[0];
    if (first == "--help" || first == "-h") return Asking(Request::Kind::Help, nullptr);
    if (first == "--version") return Asking(Request::Kind::Version, nullptr);
    if (IsOption(first)) return UsageError(nullptr, "unknown option " + Quoted(first));
    const CommandSpec* command = FindCommand(first);
    if (command == nullptr) return UsageError(nullptr, "unknown command " + Quoted(first));

    Request request;
    request.kind = Request::Kind::Run;
    Invocation& invocation = request.invocation;
    invocation.command = command;
    bool options = true, clockGiven = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!options || !IsOption(arg)) {
            invocation.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options = false;
            continue;
        }
        if (arg == "--help" || arg == "-h") return Asking(Request::Kind::Help, command);
        if (arg == "--version") return Asking(Request::Kind::Version, nullptr);
        const OptionRow* option = nullptr;
        for (const OptionRow* o : kOptions)
            if (arg == o->name && (command->takes & o->takes) != 0) option = o;
        if (option == nullptr) return UsageError(command, "unknown option " + Quoted(arg) + " for " + command->name);
        if (args.size() - i - 1 < static_cast<std::size_t>(option->values)) return UsageError(command, option->missing);
        const std::span<const std::string_view> values = args.subspan(i + 1, static_cast<std::size_t>(option->values));
        i += values.size();

        if (option == &kFileOption) {
            if (invocation.file) return UsageError(command, GivenTwice(*option));
            invocation.file = values[0];
        } else if (option == &kPointsFileOption) {
            if (invocation.pointsFile) return UsageError(command, GivenTwice(*option));
            invocation.pointsFile = values[0];
        } else if (option == &kClockOption) {
            if (clockGiven) return UsageError(command, GivenTwice(*option));
            const std::optional<double> value = ReadCoordinate(values[0]);
            if (!value) return UsageError(command, NotANumber(values[0]));
            invocation.clock = *value;
            clockGiven = true;
        } else if (option == &kPointOption) {
            Point p{};
            for (int k = 0; k < 3; ++k) {
                const std::optional<double> value = ReadCoordinate(values[k]);
                if (!value) return UsageError(command, NotANumber(values[k]));
                p[k] = *value;
            }
            invocation.points.push_back(p);
        } else if (option == &kListOption) {
            invocation.list = true;
        } else if (option == &kExactOption) {
            invocation.exact = true;
        } else if (option == &kToleranceOption) {
            if (invocation.tolerance) return UsageError(command, GivenTwice(*option));
            const std::optional<double> value = ReadCoordinate(values[0]);
            if (!value) return UsageError(command, NotANumber(values[0]));
            if (*value < 0)
                return UsageError(command, "--tolerance takes no negative bound, but got " + Quoted(values[0]));
            invocation.tolerance = *value;
        } else if (option == &kFormatOption) {
            invocation.format = values[0];
            if (invocation.format != "text" && invocation.format != "tsv")
                return UsageError(command, "unknown format " + Quoted(invocation.format) + " (text or tsv)");
        }
    }
    if (const std::optional<std::string> wrong = Inconsistency(invocation)) return UsageError(command, *wrong);
    return request;
}

}  // namespace kestrane::cli
