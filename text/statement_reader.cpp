#include "text/statement_reader.h"

namespace kestrane {

StatementReading ReadStatements(std::string_view) {
    StatementReading reading;
    reading.error = StatementError{1, 1, "the statement reader is not built yet"};
    return reading;
}

std::string ErrorText(const StatementError& error) {
    return std::to_string(error.line) + ":" + std::to_string(error.column) + ": " + error.message;
}

}  // namespace kestrane
