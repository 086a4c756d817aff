/*
 * Sorts the words of a scene text by looking them up in fixed tables: statement words, built-in
 * values, directives, scene constructs, the ray tracer's own names and include files. Each lookup
 * is a pure function of the word it gets, so the lookups share no changing state and may be called
 * in any order. Matching is exact and case-sensitive, and a word found nowhere yields false, null
 * or an empty optional. The tables are constant and live as long as the program, so pointers
 * handed out from them stay valid.
 */
#include "scene/vocabulary.h"

namespace kestrane::scene {

namespace {

// The first four take an expression.
constexpr std::string_view kStatementWords[] = {"translate", "scale", "rotate", "matrix", "transform", "inverse"};
// A count of leading entries, so the order of the table above matters: "transform" and "inverse"
// stand at indexes 4 and 5, past the bound. A word inserted among the first four must raise this
// count, or "matrix" drops out.
constexpr std::size_t kTakingExpression = 4;

constexpr const char* kNotRead = "directives are not read";
constexpr const char* kFiles = "directives are not read: files are neither read nor written";
// The flag is true for the words that open a block closed by "end"; "else", "elseif", "case" and
// "range" only continue a block already open, so theirs is false. The last field is null or the
// text saying why the directive is not read.
constexpr DirectiveWord kDirectives[] = {
    {"declare", false, nullptr},     {"local", false, nullptr},  {"undef", false, nullptr},
    {"include", false, nullptr},     {"while", true, nullptr},   {"for", true, nullptr},
    {"if", true, nullptr},           {"ifdef", true, nullptr},   {"ifndef", true, nullptr},
    {"else", false, nullptr},        {"elseif", false, nullptr}, {"switch", true, nullptr},
    {"case", false, nullptr},        {"range", false, nullptr},  {"break", false, nullptr},
    {"end", false, nullptr},         {"macro", true, nullptr},   {"version", false, kNotRead},
    {"default", false, kNotRead},    {"debug", false, kNotRead}, {"warning", false, kNotRead},
    {"error", false, kNotRead},      {"fopen", false, kFiles},   {"fclose", false, kFiles},
    {"read", false, kFiles},         {"write", false, kFiles},   {"render", false, kNotRead},
    {"statistics", false, kNotRead},
};

// The ray tracer's own functions and values, which depend on what it renders or on its
// random numbers.
constexpr std::string_view kOwnFunctions[] = {
    "rand",       "seed",       "trace",       "inside",     "select",      "strlen",         "val",
    "asc",        "chr",        "str",         "vstr",       "concat",      "substr",         "strcmp",
    "strupr",     "strlwr",     "file_exists", "defined",    "dimensions",  "dimension_size", "vturbulence",
    "min_extent", "max_extent", "bitwise_and", "bitwise_or", "bitwise_xor", "datetime",       "now",
};
// "version" is also in the directive table; the two do not clash, because each table has its own
// lookup.
constexpr std::string_view kOwnValues[] = {
    "image_width", "image_height", "frame_number", "initial_frame", "final_frame",     "initial_clock",
    "final_clock", "clock_delta",  "clock_on",     "version",       "input_file_name",
};

struct Construct {
    std::string_view word;
    const char* what;
};
// The second column is a plural noun that many words share: "sphere" and "union" both give
// "objects".
constexpr Construct kConstructs[] = {
    {"sphere", "objects"},
    {"box", "objects"},
    {"cylinder", "objects"},
    {"cone", "objects"},
    {"torus", "objects"},
    {"plane", "objects"},
    {"disc", "objects"},
    {"polygon", "objects"},
    {"triangle", "objects"},
    {"smooth_triangle", "objects"},
    {"mesh", "objects"},
    {"mesh2", "objects"},
    {"blob", "objects"},
    {"lathe", "objects"},
    {"sor", "objects"},
    {"prism", "objects"},
    {"text", "objects"},
    {"height_field", "objects"},
    {"isosurface", "objects"},
    {"parametric", "objects"},
    {"superellipsoid", "objects"},
    {"sphere_sweep", "objects"},
    {"bicubic_patch", "objects"},
    {"julia_fractal", "objects"},
    {"object", "objects"},
    {"union", "objects"},
    {"difference", "objects"},
    {"intersection", "objects"},
    {"merge", "objects"},
    {"light_source", "light sources"},
    {"camera", "cameras"},
    {"texture", "textures"},
    {"pigment", "pigments"},
    {"finish", "finishes"},
    {"normal", "normals"},
    {"material", "materials"},
    {"interior", "interiors"},
    {"media", "media"},
    {"background", "backgrounds"},
    {"fog", "fogs"},
    {"sky_sphere", "sky spheres"},
    {"global_settings", "global settings"},
};

constexpr std::string_view kBuiltInIncludes[] = {"transforms.inc", "math.inc", "functions.inc"};

}  // namespace

bool IsStatementWord(std::string_view word) {
    for (std::string_view w : kStatementWords)
        if (w == word) return true;
    return false;
}

// Every word accepted here is also accepted by IsStatementWord, since both read the same table.
bool TakesExpression(std::string_view word) {
    for (std::size_t k = 0; k < kTakingExpression; ++k)
        if (kStatementWords[k] == word) return true;
    return false;
}

// The reader asks it of every word that stands in an expression: a single letter and a
// word longer than any built-in's are told at once.
std::optional<BuiltIn> FindBuiltIn(std::string_view word) {
    if (word.size() == 1) {
        // The cast needs X, Y and Z to be the enum's values 0, 1 and 2: 'y' - 'x' is 1, which
        // gives Y.
        if (word[0] >= 'x' && word[0] <= 'z') return static_cast<BuiltIn>(word[0] - 'x');  // X, Y, Z in order
        if (word[0] == 'u') return BuiltIn::U;
        if (word[0] == 'v') return BuiltIn::V;
        return std::nullopt;
    }
    // The longest built-ins, "clock" and "false", have five letters; adding a longer one means
    // raising this limit, or it is never found. An empty word passes both length tests, matches
    // nothing and ends at the last return.
    if (word.size() > 5) return std::nullopt;
    if (word == "pi") return BuiltIn::Pi;
    if (word == "clock") return BuiltIn::Clock;
    if (word == "true" || word == "yes" || word == "on") return BuiltIn::True;
    if (word == "false" || word == "no" || word == "off") return BuiltIn::False;
    return std::nullopt;
}

// Takes the name without its '#', as the table's entries are written.
const DirectiveWord* FindDirective(std::string_view name) {
    for (const DirectiveWord& d : kDirectives)
        if (d.name == name) return &d;
    return nullptr;
}

const char* ConstructOf(std::string_view word) {
    for (const Construct& c : kConstructs)
        if (c.word == word) return c.what;
    return nullptr;
}

const char* RayTracersOwn(std::string_view word) {
    for (std::string_view w : kOwnFunctions)
        if (w == word) return "function";
    for (std::string_view w : kOwnValues)
        if (w == word) return "value";
    return nullptr;
}

bool IsBuiltInInclude(std::string_view file) {
    for (std::string_view builtIn : kBuiltInIncludes)
        if (file == builtIn) return true;
    return false;
}

}  // namespace kestrane::scene
