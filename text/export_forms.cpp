#include "text/export_forms.h"

#include "text/statement_writer.h"

namespace kestrane {

namespace {

const ExportForm kForms[] = {
    {"statements", "Statements", "scene statements: scale, rotate, translate or one matrix", StatementText},
};

}  // namespace

std::span<const ExportForm> ExportForms() { return kForms; }

const ExportForm* FindExportForm(std::string_view name) {
    for (const ExportForm& form : kForms)
        if (name == form.name) return &form;
    return nullptr;
}

}  // namespace kestrane
