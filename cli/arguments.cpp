/*
 * Turns the arguments after the program name into one Request: a command to run, a help or version
 * screen, or a usage error. ReadArguments settles the command first, then walks the remaining
 * arguments once from left to right, filling the Invocation and returning at the first error it
 * meets. The rows in kOptions say what the parser accepts for a command and how many values
 * follow. Rules that involve several arguments wait for Inconsistency, which needs the finished
 * Invocation. SourceOfStatements keeps the choice between TEXT, --file and standard input in one
 * place, so the check here and the later reading agree.
 */
#include "cli/arguments.h"

#include <cmath>

#include "base/decimal.h"
#include "base/hidden_characters.h"
#include "cli/input.h"
#include "text/form_table.h"

namespace kestrane::cli {

namespace {

// `command` is nullptr when the error comes before a command has been recognised.
Request UsageError(const SubcommandSpec* command, std::string message) {
    Request request;
    request.kind = Request::Kind::Usage;
    request.invocation.command = command;
    request.message = std::move(message);
    return request;
}

Request Asking(Request::Kind kind, const SubcommandSpec* command) {
    Request request;
    request.kind = kind;
    request.invocation.command = command;
    return request;
}

// A lone "-" is an operand, since it names standard input. A negative number such as "-5" does
// count as an option here, so as an operand it must follow "--"; as an option's value it is taken
// by position and never tested.
bool IsOption(std::string_view arg) { return arg.size() > 1 && arg[0] == '-'; }

// The options, each offered to the commands whose row takes it. `values` arguments follow
// the option's name.
struct OptionRow {
    // Compared with the whole argument, which is why --each=line and --each=block have rows of
    // their own.
    const char* name;
    // Tested against the command's own `takes` bits; one bit in common is enough to offer the
    // option.
    unsigned takes;
    int values;
    // May be nullptr only where `values` is 0, as such a row can never run short.
    const char* missing;  // the message when its values are missing
};

constexpr OptionRow kFileOption{"--file", kStatements, 1, "--file needs a FILE (- for standard input)"};
constexpr OptionRow kClockOption{"--clock", kClock, 1, "--clock needs a number T"};
constexpr OptionRow kPointOption{"--point", kPoints, 3, "--point needs three numbers: X Y Z"};
constexpr OptionRow kPointsFileOption{"--points", kPoints, 1, "--points needs a FILE (- for standard input)"};
constexpr OptionRow kListOption{"--list", kList, 0, nullptr};
constexpr OptionRow kExactOption{"--exact", kMatrixText, 0, nullptr};
constexpr OptionRow kFormatOption{"--format", kFormat, 1, "--format needs a format: text or tsv"};
// NAME is optional: the next argument when it names axes, or written --axes=NAME.
constexpr OptionRow kAxesOption{"--axes", kAxes, 0, nullptr};
constexpr std::string_view kAxesAttached = "--axes=";
constexpr OptionRow kToleranceOption{"--tolerance", kTolerance, 1, "--tolerance needs a number T"};
constexpr OptionRow kFromFileOption{"--from-file", kTween, 1, "--from-file needs a FILE (- for standard input)"};
constexpr OptionRow kToFileOption{"--to-file", kTween, 1, "--to-file needs a FILE (- for standard input)"};
constexpr OptionRow kScrewOption{"--screw", kTween, 0, nullptr};
constexpr OptionRow kClockRangeOption{"--clock-range", kTween, 2, "--clock-range needs two numbers: A B"};
constexpr OptionRow kFormOption{"--form", kForm, 1, "--form needs a FORMAT (or auto)"};
constexpr OptionRow kEachOption{"--each", kEach, 0, nullptr};
constexpr OptionRow kEachLineOption{"--each=line", kEach, 0, nullptr};
constexpr OptionRow kEachBlockOption{"--each=block", kEach, 0, nullptr};
// The parser finds options only through this table, and its branches then compare row addresses. A
// new option needs its row listed here and a branch in ReadArguments; without the branch it would
// be accepted and do nothing.
constexpr const OptionRow* kOptions[] = {
    &kFileOption,       &kClockOption, &kPointOption,     &kPointsFileOption, &kListOption,     &kExactOption,
    &kFormatOption,     &kAxesOption,  &kToleranceOption, &kFromFileOption,   &kToFileOption,   &kScrewOption,
    &kClockRangeOption, &kFormOption,  &kEachOption,      &kEachLineOption,   &kEachBlockOption};

std::string NotANumber(std::string_view text) { return QuotedVisible(text) + " is not a finite number"; }

std::string GivenTwice(const OptionRow& option) { return std::string(option.name) + " is given twice"; }

// What the command line says once every argument has been read, or nothing when it holds.
std::optional<std::string> Inconsistency(const Invocation& invocation) {
    const SubcommandSpec& command = *invocation.command;
    const int count = static_cast<int>(invocation.operands.size());
    // Decided before the operand counts, because a listing runs without the operands the command
    // otherwise requires.
    if (invocation.list) {
        if (count > 0) return "--list takes no operand, but got " + QuotedVisible(invocation.operands[0]);
        if (invocation.file) return std::string("--list reads no statements, so it takes no --file");
        if (invocation.axes) return std::string("--list names every form's axes, so it takes no --axes");
        if (invocation.each != EachText::Whole) return std::string("--list reads no texts, so it takes no --each");
        return std::nullopt;
    }
    if (invocation.form && invocation.clockGiven)
        return std::string("--clock is for statements; with --form the text is read as that form");
    if (command.takes & kTween) {
        // FROM and TO, each an operand unless its file is given.
        const int files = (invocation.fromFile ? 1 : 0) + (invocation.toFile ? 1 : 0);
        if (count + files < 2) return std::string("missing operand: ") + (invocation.fromFile ? "TO" : "FROM TO");
        // The first operand too many stands at index 2 - files: with --from-file given, one
        // operand fills TO, so of two operands the one at index 1 is named.
        if (count + files > 2)
            return "extra operand " + QuotedVisible(invocation.operands[static_cast<std::size_t>(2 - files)]) +
                   " (quote each of FROM and TO as one text)";
        // An optional without a value equals no name, so this holds only when both files were
        // given as "-".
        if (invocation.fromFile == kStandardInputName && invocation.toFile == kStandardInputName)
            return std::string("FROM and TO cannot both be read from standard input");
        // Leaves here because the checks below count a single TEXT operand, which does not fit
        // FROM and TO.
        return std::nullopt;
    }
    if (count < command.minOperands) return std::string("missing operand: ") + command.operands;
    if (count > command.maxOperands)
        return "extra operand " + QuotedVisible(invocation.operands[command.maxOperands]) +
               " (quote the statements as one TEXT)";
    // More operands than TEXT's index means TEXT was given. With `textOperand` 1, one operand
    // leaves room for --file, while two clash with it.
    if (invocation.file && count > command.textOperand)
        return "the statements come from TEXT or from --file, not both; got TEXT " +
               QuotedVisible(invocation.operands[command.textOperand]);
    if ((command.takes & kPoints) && invocation.points.empty() && !invocation.pointsFile)
        return std::string(command.name) + " needs at least one --point X Y Z";
    // Asks SourceOfStatements rather than looking for "-", because statements also come from
    // standard input when neither TEXT nor --file is given.
    const auto statementsFromStandardInput = [&] {
        const StatementsSource source = SourceOfStatements(invocation);
        return source.fromInput && source.text == kStandardInputName;
    };
    // Standard input can be consumed only once. With --points - and no TEXT, the statements would
    // default to the same stream, so the pair is refused before anything is read.
    if (invocation.pointsFile == kStandardInputName && (command.takes & kStatements) && statementsFromStandardInput())
        return std::string(
            "--points - reads standard input, which the statements already read: give them as TEXT "
            "or --file FILE");
    return std::nullopt;
}

}  // namespace

std::string UnknownAxes(std::string_view name) {
    return "unknown axes " + QuotedVisible(name) + " (convert --list names them)";
}

std::optional<double> ReadCoordinate(std::string_view text) {
    const DecimalReading number = ReadDecimal(text, {.tinyIsZero = true});
    if (!number.ok()) return std::nullopt;
    return number.value;
}

// --file comes first, then a TEXT operand other than "-", then standard input. With `textOperand`
// 1 and a single operand, index 1 is past the end, so standard input is named. The result is a
// view, so the text behind the invocation must outlive it.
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
    if (IsOption(first)) return UsageError(nullptr, "unknown option " + QuotedVisible(first));
    const SubcommandSpec* command = FindSubcommand(first);
    if (command == nullptr) return UsageError(nullptr, "unknown command " + QuotedVisible(first));

    Request request;
    request.kind = Request::Kind::Run;
    Invocation& invocation = request.invocation;
    invocation.command = command;
    // `options` turns false at "--" and stays so, making each later argument an operand, even one
    // that starts with a dash.
    bool options = true, clockGiven = false, clockRangeGiven = false;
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
        // Answers at once, so "missing operand" is not reported to someone asking for help. An
        // argument already taken as an option's value does not get here: in --file --help, the
        // second is the file's name.
        if (arg == "--help" || arg == "-h") return Asking(Request::Kind::Help, command);
        if (arg == "--version") return Asking(Request::Kind::Version, nullptr);
        std::optional<std::string_view> attached;  // NAME of --axes=NAME
        // Cuts --axes=NAME down to the row's name so that the table lookup finds it; NAME is kept
        // in `attached`.
        const std::string_view flag = arg.starts_with(kAxesAttached) ? kAxesOption.name : arg;
        if (arg.starts_with(kAxesAttached)) attached = arg.substr(kAxesAttached.size());
        const OptionRow* option = nullptr;
        // An option that exists but is not offered to this command stays unmatched, and is
        // reported just like one that does not exist.
        for (const OptionRow* o : kOptions)
            if (flag == o->name && (command->takes & o->takes) != 0) option = o;
        if (option == nullptr)
            return UsageError(command, "unknown option " + QuotedVisible(arg) + " for " + command->name);
        // Checked before subspan, which must not reach past the end. For apply --point 1 2, the
        // size is 4 and i is 1, so 2 arguments remain where 3 are needed.
        if (args.size() - i - 1 < static_cast<std::size_t>(option->values)) return UsageError(command, option->missing);
        const std::span<const std::string_view> values = args.subspan(i + 1, static_cast<std::size_t>(option->values));
        // Leaves i on the last value; the loop's own increment then moves to the next argument.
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
            invocation.clockGiven = clockGiven = true;
        } else if (option == &kPointOption) {
            // --point may be repeated: each use adds one point, in command-line order.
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
            // Zero passes; NaN cannot arrive here, since ReadCoordinate returns finite numbers
            // only.
            if (*value < 0)
                return UsageError(command, "--tolerance takes no negative bound, but got " + QuotedVisible(values[0]));
            invocation.tolerance = *value;
        } else if (option == &kEachOption || option == &kEachLineOption || option == &kEachBlockOption) {
            // Whole stands for "not given", so any second --each is refused, whichever spelling
            // either one uses.
            if (invocation.each != EachText::Whole) return UsageError(command, "--each is given twice");
            invocation.each = option == &kEachBlockOption ? EachText::Block : EachText::Line;
        } else if (option == &kFormOption) {
            if (invocation.form) return UsageError(command, GivenTwice(*option));
            if (values[0] != "auto" && FindExportForm(values[0]) == nullptr)
                return UsageError(command,
                                  "unknown form " + QuotedVisible(values[0]) + " (import --list names them, and auto)");
            invocation.form = values[0];
        } else if (option == &kFromFileOption || option == &kToFileOption) {
            // A reference to the field itself, so one branch checks and fills whichever of the two
            // was named.
            auto& file = option == &kFromFileOption ? invocation.fromFile : invocation.toFile;
            if (file) return UsageError(command, GivenTwice(*option));
            file = values[0];
        } else if (option == &kScrewOption) {
            invocation.screw = true;
        } else if (option == &kClockRangeOption) {
            if (clockRangeGiven) return UsageError(command, GivenTwice(*option));
            const std::optional<double> a = ReadCoordinate(values[0]), b = ReadCoordinate(values[1]);
            if (!a) return UsageError(command, NotANumber(values[0]));
            if (!b) return UsageError(command, NotANumber(values[1]));
            // Two finite ends can still have an infinite difference: from -1e308 to 1e308 is
            // 2e308, beyond the largest double. Equal ends would leave a range of zero length.
            if (*a == *b || !std::isfinite(*b - *a))
                return UsageError(command, "--clock-range needs two different clocks, but got " +
                                               QuotedVisible(values[0]) + " and " + QuotedVisible(values[1]));
            invocation.clockFrom = *a;
            invocation.clockTo = *b;
            clockRangeGiven = true;
        } else if (option == &kFormatOption) {
            invocation.format = values[0];
            if (invocation.format != "text" && invocation.format != "tsv")
                return UsageError(command, "unknown format " + QuotedVisible(invocation.format) + " (text or tsv)");
        } else if (option == &kAxesOption) {
            if (invocation.axes) return UsageError(command, GivenTwice(*option));
            invocation.axes = true;
            // The next argument is taken only if it names a convention; otherwise it stays in
            // place and is read as an operand or option on the next turn. The increment skips a
            // name that was taken.
            if (!attached && i + 1 < args.size() && FindAxesConvention(args[i + 1]) != nullptr) attached = args[++i];
            if (attached) {
                invocation.axesNamed = FindAxesConvention(*attached);
                // Only a name written as --axes=NAME can fail here, as one from the next argument
                // was already looked up. With no name at all, `axesNamed` is left alone.
                if (invocation.axesNamed == nullptr) return UsageError(command, UnknownAxes(*attached));
            }
        }
    }
    // Runs after the loop because options may follow the operands they conflict with.
    if (const std::optional<std::string> wrong = Inconsistency(invocation)) return UsageError(command, *wrong);
    return request;
}

}  // namespace kestrane::cli
