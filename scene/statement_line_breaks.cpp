#include "scene/statement_line_breaks.h"

#include "base/characters.h"

namespace kestrane {

namespace {

// Whether a line may end right after text[k], which stands outside comments and strings.
bool BreakAfter(std::string_view text, std::size_t k) {
    const char c = text[k];
    const char next = k + 1 < text.size() ? text[k + 1] : '\0';
    const char previous = k > 0 ? text[k - 1] : '\0';
    switch (c) {
        case ',':
        case '{':
        case '}':
        case '(':
            return true;
        case ')':
            return next != '.';  // (V).x keeps its component
        case '<':
        case '>':
            return next != '=' && next != '<' && next != '>' && next != '.';
        case '*':
            return next != '/' && previous != '/';
        case '+':
        case '-': {
            // The sign of an exponent belongs to its number: 1e-5, 2.E+3.
            const char beforeE = k > 1 ? text[k - 2] : '\0';
            return !((previous == 'e' || previous == 'E') && (IsDigit(beforeE) || beforeE == '.'));
        }
        default:
            return false;
    }
}

}  // namespace

LineBreaking WithLineBreaks(std::string_view text, std::size_t longest, std::size_t width) {
    LineBreaking result;
    std::string& out = result.text;
    out.reserve(text.size() + text.size() / width + 1);
    enum class In { Code, LineComment, BlockComment, String } in = In::Code;
    int commentDepth = 0;        // nested block comments, as the ray tracer reads them
    std::size_t lineEnd = 0;     // where the current line of `text` ends
    std::size_t contentEnd = 0;  // and where its trailing blanks start, on a long line
    bool longLine = false;
    std::size_t column = 0;  // bytes since the last line end written
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (k >= lineEnd) {
            lineEnd = text.find_first_of("\r\n", k);
            if (lineEnd == std::string_view::npos) lineEnd = text.size();
            longLine = lineEnd - k > longest;
            contentEnd = lineEnd;
            if (longLine)
                while (contentEnd > k && (text[contentEnd - 1] == ' ' || text[contentEnd - 1] == '\t')) --contentEnd;
        }
        const char c = text[k];
        // A long line's trailing blanks are dropped: they are as slow to lay out as any
        // text, and nothing reads them.
        if (k >= contentEnd && in != In::String && (c == ' ' || c == '\t')) continue;
        const char next = k + 1 < text.size() ? text[k + 1] : '\0';
        if (IsLineEndByte(c)) {
            if (in == In::LineComment) in = In::Code;
            out += c;
            column = 0;
            lineEnd = k + 1;
            continue;
        }
        switch (in) {
            case In::LineComment:
                break;
            case In::String:
                if (c == '\\' && next != '\0') {
                    out += c;
                    out += next;
                    ++k;
                    column += 2;
                    continue;
                }
                if (c == '"') in = In::Code;
                break;
            case In::BlockComment:
                if (c == '/' && next == '*') {
                    ++commentDepth;
                    out += "/*";
                    ++k;
                    column += 2;
                    continue;
                }
                if (c == '*' && next == '/') {
                    if (--commentDepth == 0) in = In::Code;
                    out += "*/";
                    ++k;
                    column += 2;
                    continue;
                }
                break;
            case In::Code:
                if (c == '/' && next == '/') {
                    in = In::LineComment;
                } else if (c == '/' && next == '*') {
                    in = In::BlockComment;
                    commentDepth = 1;
                    out += "/*";
                    ++k;
                    column += 2;
                    continue;
                } else if (c == '"') {
                    in = In::String;
                } else if (longLine && column >= width) {
                    if (c == ' ' || c == '\t') {
                        out += '\n';
                        column = 0;
                        result.broken = true;
                        continue;
                    }
                    if (BreakAfter(text, k)) {
                        out += c;
                        out += '\n';
                        column = 0;
                        result.broken = true;
                        continue;
                    }
                }
                break;
        }
        out += c;
        ++column;
    }
    return result;
}

}  // namespace kestrane
