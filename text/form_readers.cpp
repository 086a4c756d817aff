/*
 * Reads matrix texts in the tools' own syntaxes back into the row-vector matrix. Most readers move
 * a FormScanner through the text, collect sixteen numbers with their offsets in reading order, and
 * end in Finish, which arranges them, refuses projections and derives the precision. Statements go
 * through the scene's reader instead, CSS's six-number matrix fills the result directly, and JSON
 * is handed to its own readers. ReadAnyForm picks a reader from how the text begins and gives it
 * the whole text again.
 */
#include "text/form_readers.h"

#include "base/characters.h"
#include "engine/composition.h"
#include "scene/statement_reader.h"
#include "text/printed_precision.h"

namespace kestrane {

namespace {

// To be called once the scanner holds an error; without one the reading would carry no error and
// pass for a success.
FormReading Failed(const FormScanner& s) {
    FormReading reading;
    reading.error = s.error();
    return reading;
}

// The scanner's error comes first, because after a failure the numbers may be only partly filled.
// listedAsRows affects just how an error names an element.
FormReading Finish(const FormScanner& s, const SixteenNumbers& numbers, NumberOrder order, bool listedAsRows) {
    FormReading reading;
    if (s.error()) {
        reading.error = s.error();
        return reading;
    }
    if (const auto m = AffineMatrix(numbers, order, listedAsRows, s.text(), reading.error)) {
        reading.matrix = *m;
        reading.precision = AffinePrecision(numbers, order, s.text());
    }
    return reading;
}

bool ExpectEnd(FormScanner& s) { return s.AtEnd() || s.FailHere("the end of the text"); }

// "[" or "(", with the bracket that closes it.
bool OpenList(FormScanner& s, char& close, std::string_view what) {
    // The comma operator sets the closing bracket and yields true. On failure close stays unset,
    // so callers must stop there.
    if (s.Take("[")) return close = ']', true;
    if (s.Take("(")) return close = ')', true;
    return s.FailHere(what);
}

// Decided at the first gap of a matrix and then kept for all its numbers and rows.
enum class Separators { Unknown, Commas, Blanks };

// Between two numbers, or two rows: a comma, or blanks alone, as the first separator was.
bool Separator(FormScanner& s, Separators& separators, char close, std::string_view counted, int have, int want) {
    // A closing bracket here comes too early. An empty `counted` means rows are being counted;
    // otherwise "[[1, 0, 0]" gives "row 1 has 3 numbers; expected 4".
    if (s.Sees(close))
        return s.Fail(s.at(), counted.empty()
                                  ? "expected " + std::to_string(want) + " rows, found " + std::to_string(have)
                                  : std::string(counted) + " has " + std::to_string(have) + " numbers; expected " +
                                        std::to_string(want));
    // In "[[1 0, 0 0]" the first gap holds no comma, so blanks are chosen and the later comma is
    // refused by ReadNumber: "expected a number, found ','".
    if (separators == Separators::Unknown) separators = s.Sees(',') ? Separators::Commas : Separators::Blanks;
    if (separators == Separators::Commas) return s.Expect(",", "','");
    return true;
}

// Four rows of four numbers in an outer list, [[a, b, c, d], …] or ((a, b, c, d), …), each
// list closed by its own bracket, with commas, or with blanks alone as NumPy's str writes.
bool ReadNestedRows(FormScanner& s, SixteenNumbers& numbers, Separators& separators) {
    char outer;
    if (!OpenList(s, outer, "'[' or '(' opening the matrix")) return false;
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && !Separator(s, separators, outer, {}, i, 4)) return false;
        char close;
        if (!OpenList(s, close, "'[' or '(' opening row " + std::to_string(i + 1))) return false;
        const std::string row = "row " + std::to_string(i + 1);
        for (int j = 0; j < 4; ++j) {
            if (j > 0 && !Separator(s, separators, close, row, j, 4)) return false;
            if (!s.ReadNumber(numbers.values[4 * i + j], numbers.offsets[4 * i + j])) return false;
        }
        // A comma here means a fifth number. The outer list's bracket means the row was left open:
        // "[(1, 0, 0, 0]" gives "expected ')' closing row 1, found ']'".
        if (!s.Take(std::string_view(&close, 1)))
            return s.Sees(',') || !s.Sees(outer) ? s.Fail(s.at(), row + " has more than four numbers")
                                                 : s.FailHere(std::string("'") + close + "' closing " + row);
    }
    if (separators == Separators::Commas) s.Take(",");  // Python's trailing comma
    if (s.Take(std::string_view(&outer, 1))) return true;
    // One comma may already have been taken above, so a fifth row shows up as its opening bracket.
    return s.Sees('[') || s.Sees('(') || s.Sees(',') ? s.Fail(s.at(), "the matrix has more than four rows")
                                                     : s.FailHere(std::string("'") + outer + "' closing the matrix");
}

// `count` numbers separated by commas, then `close`.
bool ReadFlat(FormScanner& s, int count, double* values, std::size_t* offsets, char close) {
    for (int k = 0; k < count; ++k) {
        if (k > 0) {
            // Checked before the comma, so that a short list is reported with its count and not as
            // a missing comma.
            if (s.Sees(close))
                return s.Fail(s.at(), "expected " + std::to_string(count) + " numbers, found " + std::to_string(k));
            if (!s.Expect(",", "','")) return false;
        }
        if (!s.ReadNumber(values[k], offsets[k])) return false;
    }
    if (s.Take(std::string_view(&close, 1))) return true;
    // Unlike the nested lists, no trailing comma is taken: after the last number a comma counts as
    // one number too many.
    if (s.Sees(',')) return s.Fail(s.at(), "more than " + std::to_string(count) + " numbers");
    return s.FailHere(std::string("'") + close + "' after the " + std::to_string(count) + " numbers");
}

}  // namespace

FormReading ReadStatementsForm(std::string_view text) {
    FormReading reading;
    const StatementReading statements = ReadStatements(text);
    if (!statements.ok()) {
        reading.error = statements.error;
        return reading;
    }
    // As the window composes a step onto the identity: M := I · step.
    const Matrix m = ComposeOntoIdentity(statements.step);
    // Finite numbers can still overflow when multiplied, as 1e200 times 1e200 does. The overflow
    // belongs to the product and not to one place in the text, so the error points at the start.
    if (!IsFinite(m)) {
        reading.error = TextError{{1, 1}, "the statements make a matrix beyond the range of doubles"};
        return reading;
    }
    reading.matrix = m;
    // A matrix text carries the precision of its numbers; other statements carry none.
    reading.precision = MatrixTextPrecision(text);
    return reading;
}

FormReading ReadRowsForm(std::string_view text) {
    FormScanner s(text);
    SixteenNumbers numbers;
    for (int k = 0; k < 16 && !s.error(); ++k) {
        // Looking for the end first lets a text of twelve numbers fail with "expected 16 numbers,
        // found 12". At k = 0 the check is skipped and ReadNumber reports the empty text.
        if (k > 0 && s.AtEnd()) {
            s.Fail(s.at(), "expected 16 numbers, found " + std::to_string(k));
            break;
        }
        s.ReadNumber(numbers.values[k], numbers.offsets[k]);
    }
    if (!s.error() && !s.AtEnd()) s.Fail(s.at(), "expected the end of the text after 16 numbers");
    return Finish(s, numbers, NumberOrder::RowByRow, true);
}

FormReading ReadNumPyForm(std::string_view text) {
    FormScanner s(text);
    SixteenNumbers numbers;
    Separators separators = Separators::Unknown;
    const bool call = s.Take("numpy.array(") || s.Take("np.array(") || s.Take("array(");
    if (!ReadNestedRows(s, numbers, separators)) return Failed(s);
    if (call) {
        // The type's name is read and dropped; the numbers are doubles whatever it says.
        if (s.Take(",")) {
            if (!s.Expect("dtype", "'dtype=' or ')'") || !s.Expect("=", "'='") || !s.ReadName("a type after dtype="))
                return Failed(s);
        }
        if (!s.Expect(")", "')'")) return Failed(s);
    }
    if (!ExpectEnd(s)) return Failed(s);
    return Finish(s, numbers, NumberOrder::TransposeRowByRow, true);
}

FormReading ReadOpenScadForm(std::string_view text) {
    FormScanner s(text);
    SixteenNumbers numbers;
    Separators separators = Separators::Unknown;
    if (s.Take("multmatrix")) {
        // Whatever follows the call (";", a child, a block) is the model's, not the matrix's.
        if (!s.Expect("(", "'('") || !ReadNestedRows(s, numbers, separators) || !s.Expect(")", "')'")) return Failed(s);
        return Finish(s, numbers, NumberOrder::TransposeRowByRow, true);
    }
    if (s.Take("ECHO:")) {
        // s.at() is inspected directly below, and Take leaves it right after "ECHO:", on the
        // blank.
        s.SkipBlanks();
        // echo(m = …) prints "ECHO: m = [[…]]".
        if (s.at() < text.size() && IsWordStart(text[s.at()]) && (!s.ReadName("a name") || !s.Expect("=", "'='")))
            return Failed(s);
    }
    if (!ReadNestedRows(s, numbers, separators) || !ExpectEnd(s)) return Failed(s);
    return Finish(s, numbers, NumberOrder::TransposeRowByRow, true);
}

FormReading ReadBlenderForm(std::string_view text) {
    FormScanner s(text);
    SixteenNumbers numbers;
    if (s.Take("<Matrix")) {
        // print(): "<Matrix 4x4 (a, b, c, d)\n            (…)…>", four decimals each.
        if (!s.Expect("4x4", "'4x4'")) return Failed(s);
        // Rows follow each other without a comma, unlike the call syntax below.
        for (int i = 0; i < 4; ++i)
            if (!s.Expect("(", "'(' opening row " + std::to_string(i + 1)) ||
                !ReadFlat(s, 4, &numbers.values[4 * i], &numbers.offsets[4 * i], ')'))
                return Failed(s);
        if (!s.Expect(">", "'>' closing the matrix") || !ExpectEnd(s)) return Failed(s);
        return Finish(s, numbers, NumberOrder::TransposeRowByRow, true);
    }
    if (!s.Take("mathutils.Matrix(") && !s.Expect("Matrix(", "'mathutils.Matrix(', 'Matrix(' or '<Matrix'"))
        return Failed(s);
    // Set in advance, so that a list separated by blanks alone is refused here.
    Separators separators = Separators::Commas;
    if (!ReadNestedRows(s, numbers, separators) || !s.Expect(")", "')'") || !ExpectEnd(s)) return Failed(s);
    return Finish(s, numbers, NumberOrder::TransposeRowByRow, true);
}

FormReading ReadThreeJsForm(std::string_view text) {
    FormScanner s(text);
    SixteenNumbers numbers;
    if (s.Take("new THREE.Matrix4().set(") || s.Take("new Matrix4().set(")) {
        // set() takes the column-vector matrix row by row.
        if (!ReadFlat(s, 16, numbers.values.data(), numbers.offsets.data(), ')')) return Failed(s);
        s.Take(";");
        if (!ExpectEnd(s)) return Failed(s);
        return Finish(s, numbers, NumberOrder::TransposeRowByRow, true);
    }
    // Nothing but blanks has been passed at this point; the JSON reader gets the whole text.
    if (s.Sees('[') || s.Sees('{') || s.Sees('"')) return ReadThreeJsJson(text);
    s.FailHere("'new THREE.Matrix4().set(', a JSON array of 16 numbers or a JSON object");
    return Failed(s);
}

FormReading ReadCssForm(std::string_view text) {
    FormScanner s(text);
    SixteenNumbers numbers;
    if (s.Take("transform") && !s.Expect(":", "':'")) return Failed(s);
    FormReading reading;
    const bool sixteen = s.Take("matrix3d(");
    if (sixteen) {
        // Column-major: Kestrane's matrix row by row.
        if (!ReadFlat(s, 16, numbers.values.data(), numbers.offsets.data(), ')')) return Failed(s);
    } else if (s.Take("matrix(")) {
        // The plane's map (x, y) -> (a x + c y + e, b x + d y + f), z kept.
        double v[6];
        std::size_t at[6];
        if (!ReadFlat(s, 6, v, at, ')')) return Failed(s);
        // matrix(1, 0, 0, 1, 5, 6) puts 5 and 6 in the last row, moving x by 5 and y by 6. The
        // fourth column is fixed here, so AffineMatrix's check is not needed.
        reading.matrix = {{{v[0], v[1], 0, 0}, {v[2], v[3], 0, 0}, {0, 0, 1, 0}, {v[4], v[5], 0, 1}}};
        PrintedPrecision precision;
        // Just the six written numbers count; the zeros and ones filled in were not printed.
        for (const std::size_t offset : at) precision.Note(NumberTextAt(text, offset));
        reading.precision = precision.value();
    } else if (!s.Take("none")) {
        s.FailHere("'matrix3d(', 'matrix(' or 'none'");
        return Failed(s);
    }
    s.Take(";");
    if (!ExpectEnd(s)) return Failed(s);
    // matrix() and none are complete already; their sixteen unread slots must not reach Finish.
    if (!sixteen) return reading;
    return Finish(s, numbers, NumberOrder::RowByRow, false);
}

FormReading ReadGltfForm(std::string_view text) { return ReadGltfJson(text); }

AnyFormReading ReadInFormOrAny(const ExportForm* form, std::string_view text) {
    if (form == nullptr) return ReadAnyForm(text);
    return {form->read(text), form};
}

AnyFormReading ReadAnyForm(std::string_view text) {
    AnyFormReading any;
    // The form is picked after a byte-order mark; the reader picked skips it again.
    const std::string_view body = text.substr(ByteOrderMarkLength(text));
    // Used to step over leading blanks; its offsets count from body, as do the errors made below.
    FormScanner s(body);
    s.SkipBlanks();
    const std::string_view rest = body.substr(s.at());
    const auto starts = [&](std::string_view word) { return rest.substr(0, word.size()) == word; };
    const auto pick = [&](const char* name) {
        // Dereferenced on the next line, so each name given to pick must be in the table of forms.
        any.form = FindExportForm(name);
        any.reading = any.form->read(text);
        return any;
    };
    struct Wrapper {
        const char* start;
        const char* form;
    };
    static constexpr Wrapper kWrappers[] = {
        {"numpy.array(", "numpy"},        {"np.array(", "numpy"}, {"array(", "numpy"},
        {"mathutils.Matrix(", "blender"}, {"Matrix(", "blender"}, {"<Matrix", "blender"},
        {"multmatrix", "openscad"},       {"ECHO:", "openscad"},  {"new THREE.Matrix4()", "threejs"},
        {"new Matrix4()", "threejs"},     {"matrix3d(", "css"},   {"transform:", "css"},
    };
    // This runs before the "matrix" test below, which would take "matrix3d(" for statements: after
    // the six letters comes "3", not "(".
    for (const Wrapper& wrapper : kWrappers)
        if (starts(wrapper.start)) return pick(wrapper.form);
    if (starts("matrix")) {
        // CSS's matrix(…) against the statement matrix < … >.
        FormScanner after(rest.substr(6));
        if (after.Sees('(')) return pick("css");
        return pick("statements");
    }
    if (starts("{") || starts("\"")) return pick(JsonFormOf(body) == JsonForm::ThreeJs ? "threejs" : "gltf");
    if (starts("[")) {
        // NumPy's str is the one bare list without commas; with commas the list may hold
        // row or column vectors, and only the user knows which.
        if (rest.find(',') == std::string_view::npos) return pick("numpy");
        any.reading.error = ErrorAt(body, s.at(),
                                    "a bare list of numbers may hold row or column vectors: name its form (numpy, "
                                    "openscad, threejs, ...)");
        return any;
    }
    // An empty rest gives '\0', which fails the number test and falls through to the message below
    // it.
    const char c = rest.empty() ? '\0' : rest[0];
    if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') return pick("rows");
    if (rest.empty()) {
        any.reading.error = ErrorAt(body, s.at(), "expected a matrix in a tool's form, found the end of the text");
        return any;
    }
    // Whatever matched nothing above is left to the statement reader, whose verdict, error
    // included, is returned.
    return pick("statements");
}

}  // namespace kestrane
