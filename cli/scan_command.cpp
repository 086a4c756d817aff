/*
 * Reads each scene file whole, scans it and prints one record for every run of statements found,
 * either in lines for people or as tab-separated fields. ScanScene calls back into RunScan with
 * each record, ScanRecordText words it, and the text gathers in `outcome.out` until there is
 * enough to hand over. An input that cannot be read costs only its own records, while an output
 * that refuses a write ends the command.
 */
#include "cli/scan_command.h"

#include "base/hidden_characters.h"
#include "cli/help_text.h"
#include "cli/input.h"
#include "text/matrix_text.h"

namespace kestrane::cli {

namespace {

// How much output scan gathers before it hands it over.
constexpr std::size_t kHandedOver = 1 << 16;

}  // namespace

std::string TsvField(std::string_view text) {
    std::string field;
    field.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            // The backslash is doubled so that a backslash followed by the letter t in the text
            // stays distinct from an escaped tab.
            case '\\':
                field += "\\\\";
                break;
            case '\t':
                field += "\\t";
                break;
            case '\n':
                field += "\\n";
                break;
            case '\r':
                field += "\\r";
                break;
            default:
                field += c;
        }
    }
    return field;
}

std::string ScanRecordText(std::string_view file, const ScanRecord& record, bool tsv, bool exact) {
    const std::string line = std::to_string(record.line), column = std::to_string(record.column);
    // The matrix is dereferenced only for a record that is ok, and the error on the next line only
    // for one that is not.
    const std::string matrix = !record.ok() ? "" : exact ? ExactMatrixText(*record.matrix) : MatrixText(*record.matrix);
    const std::string last = record.ok() ? record.statements : ErrorText(*record.error);
    const std::string note = record.note ? ErrorText(*record.note) : "";
    // The file's name as the error messages show it: nothing in it reaches a terminal raw.
    const std::string name = VisibleText(file);
    // A run that does not read has "-" for its matrix and the reason in place of the statements,
    // which keeps the count at seven fields.
    if (tsv)
        return TsvField(name) + "\t" + line + "\t" + column + "\t" + (record.ok() ? matrix : "-") + "\t" +
               TsvField(last) + "\t" + (record.reached.empty() ? "-" : TsvField(record.reached)) + "\t" +
               (note.empty() ? "-" : TsvField(note)) + "\n";
    return name + ":" + line + ":" + column + "\n" + (record.ok() ? matrix : "does not read") + "\n" + last + "\n" +
           (record.reached.empty() ? "" : record.reached + "\n") + (note.empty() ? "" : "note: " + note + "\n");
}

void RunScan(const Invocation& invocation, Outcome& outcome) {
    const bool tsv = invocation.format == "tsv";
    std::vector<std::string_view> files = invocation.operands;
    if (files.empty()) files.push_back(kStandardInputName);
    ReadOptions options;
    options.clock = invocation.clock;
    // Both flags outlive a single file: the blank line also parts the last record of one file from
    // the first of the next.
    bool first = true, unwritable = false;
    for (const std::string_view name : files) {
        std::string text, error;
        if (!ReadWholeInput(name, text, error)) {
            outcome.err += std::string(kProgram) + ": " + VisibleText(error) + "\n";
            outcome.status = kFailure;
            // The remaining files are still scanned, and nothing later in the loop sets the status
            // back to 0.
            continue;
        }
        ScanScene(text, options, [&](const ScanRecord& record) {
            // The callback returns nothing that could stop the scan, so after a refused write the
            // remaining records are dropped here until ScanScene returns.
            if (unwritable) return;
            // Records of the human layout stand apart by a blank line.
            if (!tsv && !first) outcome.out += "\n";
            first = false;
            // Whatever stays below the hand-over size at the end is left in `out` for the caller's
            // last Flush.
            outcome.out += ScanRecordText(name, record, tsv, invocation.exact);
            // The output may be many times the file's size: handed over as it grows.
            unwritable = !outcome.Flush(kHandedOver);
        });
        if (unwritable) {
            outcome.err += std::string(kProgram) + ": cannot write standard output\n";
            outcome.status = kFailure;
            return;
        }
    }
}

}  // namespace kestrane::cli
