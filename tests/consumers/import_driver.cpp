// Reads {"readings": [{"form": NAME, "text": TEXT}, …]} on standard input, as the tools
// printed their matrices, and prints {"readings": [{"matrix": [[…], …], "auto": [[…], …]
// or "auto_error": …} or {"error": "LINE:COLUMN: message"}, …]}: each text read in its form
// and by the automatic choice, the row-vector matrix's sixteen numbers in full.

#include <cstdio>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "text/display_text.h"
#include "text/form_table.h"

namespace kestrane {
namespace {

// The numbers as raw JSON, the shortest digits that read back as the same doubles.
std::string Rows(const Matrix& m) {
    std::string text = "[";
    for (int i = 0; i < 4; ++i) {
        text += i ? ", [" : "[";
        for (int j = 0; j < 4; ++j) text += (j ? ", " : "") + ShortestText(m[i][j]);
        text += "]";
    }
    return text + "]";
}

std::string Quoted(const std::string& text) { return nlohmann::json(text).dump(); }

int Run() {
    const std::string input(std::istreambuf_iterator<char>(std::cin), {});
    const nlohmann::json request = nlohmann::json::parse(input);
    std::string out = "{\"readings\": [";
    bool first = true;
    for (const auto& entry : request.at("readings")) {
        out += first ? "\n  " : ",\n  ";
        first = false;
        const std::string name = entry.at("form").get<std::string>();
        const std::string text = entry.at("text").get<std::string>();
        const ExportForm* form = FindExportForm(name);
        if (form == nullptr) {
            out += "{\"error\": " + Quoted("no form " + name) + "}";
            continue;
        }
        const FormReading reading = form->read(text);
        if (!reading.ok()) {
            out += "{\"error\": " + Quoted(ErrorText(*reading.error)) + "}";
            continue;
        }
        out += "{\"matrix\": " + Rows(reading.matrix);
        const AnyFormReading any = ReadAnyForm(text);
        if (any.reading.ok())
            out += ", \"auto\": " + Rows(any.reading.matrix) + ", \"auto_form\": " + Quoted(any.form->name);
        else
            out += ", \"auto_error\": " + Quoted(ErrorText(*any.reading.error));
        out += "}";
    }
    out += "]}\n";
    std::fputs(out.c_str(), stdout);
    return 0;
}

}  // namespace
}  // namespace kestrane

int main() { return kestrane::Run(); }
