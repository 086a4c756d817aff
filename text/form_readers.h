#pragma once

// The readers the table of forms (form_table.cpp) points to, written in form_readers.cpp,
// and the JSON readers the three.js and glTF forms hand their JSON texts to, written in
// json_forms.cpp. ReadAnyForm, which picks the reader from the text, is declared with the
// table.

#include <string_view>

#include "text/form_table.h"

namespace kestrane {

FormReading ReadStatementsForm(std::string_view text);
FormReading ReadRowsForm(std::string_view text);
FormReading ReadNumPyForm(std::string_view text);
FormReading ReadOpenScadForm(std::string_view text);
FormReading ReadBlenderForm(std::string_view text);
FormReading ReadThreeJsForm(std::string_view text);
FormReading ReadCssForm(std::string_view text);
FormReading ReadGltfForm(std::string_view text);

// The JSON forms (json_forms.cpp), read with nlohmann's parser.
enum class JsonForm { ThreeJs, Gltf };
FormReading ReadThreeJsJson(std::string_view text);
FormReading ReadGltfJson(std::string_view text);
// Which JSON form an object or a bare "key": value text is: three.js when it holds
// "elements", "object" or "metadata", glTF otherwise.
JsonForm JsonFormOf(std::string_view text);

}  // namespace kestrane
