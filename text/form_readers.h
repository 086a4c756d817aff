#pragma once

// Each form's reader, for the table of forms in export_forms.cpp.

#include <string_view>

#include "text/export_forms.h"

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
