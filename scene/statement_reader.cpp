// The reader's entry points: one text, or a scene file's pieces read in order with the
// names each declares.
#include "scene/statement_reader.h"

#include <memory>
#include <utility>

#include "scene/names.h"
#include "scene/reader.h"

namespace kestrane {

StatementReading ReadStatements(std::string_view text) { return ReadStatements(text, ReadOptions{}); }

StatementReading ReadStatements(std::string_view text, const ReadOptions& options) {
    scene::Names names;
    // The reader holds a State for the engine's products: on the heap, not the caller's stack.
    auto reader = std::make_unique<scene::Reader>(text, options, names);
    return reader->Read();
}

SceneSession::SceneSession(ReadOptions options) : options_(options), names_(std::make_unique<scene::Names>()) {}
SceneSession::~SceneSession() = default;
SceneSession::SceneSession(SceneSession&&) noexcept = default;
SceneSession& SceneSession::operator=(SceneSession&&) noexcept = default;

StatementReading SceneSession::Read(std::string_view piece, int firstLine, int firstColumn) {
    ReadOptions options = options_;
    options.firstLine = firstLine;
    options.firstColumn = firstColumn;
    auto reader = std::make_unique<scene::Reader>(piece, options, *names_);
    StatementReading reading = reader->Read();
    // A macro's body is tokens of its piece.
    names_->ForgetMacros();
    return reading;
}

void SceneSession::Unreadable(std::string_view name, std::string reason) {
    names_->DeclareUnreadable(name, std::move(reason));
}

}  // namespace kestrane
