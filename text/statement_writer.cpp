/*
 * Writes a matrix as one matrix statement, its elements row by row, three from each of four rows.
 */
#include "text/statement_writer.h"

#include "text/display_text.h"

namespace kestrane {

std::string StatementText(const Matrix& m) {
    std::string text = "matrix <";
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            text += ShortestText(m[i][j]);
            text += i == 3 && j == 2 ? ">" : ", ";
        }
    return text;
}

}  // namespace kestrane
