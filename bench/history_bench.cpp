// The History window's update, next to a bare list widget, in interleaved rounds: after
// each new step on a full ring every one of the 51 rows changes (the levels move up one,
// the newest is new).
// The bare anchor sets the same rows' texts, made beforehand, into a plain QListWidget with
// the window list's settings (uniform row sizes, single selection), size, fonts and current
// row. Measured with the repaint that follows (Qt's painting of the visible
// rows, most of the time on both sides) and without it (the window's own work).
#include <QApplication>
#include <QListWidget>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/interleave.h"
#include "commands/protocol.h"
#include "scene/statement_reader.h"
#include "ui/history_window.h"

namespace kestrane {
namespace {

using bench::Goals;

// A step of every kind in turn, so that the rows are the mix a user makes.
void Step(State& s, StepHistory& h, int k) {
    const CommandSpec& command = Commands()[static_cast<std::size_t>(k % 9)];
    switch (k % 12) {
        case 9:
            ComposeStatementStep(s, h, ReadStatements("scale 1.5 rotate <10, 20, 30> translate <1, 2, 3>").step);
            return;
        case 10:
            FixMatrix(s, h);
            return;
        case 11:
            PasteMatrixText(s, h, "matrix <1.5,2,3,4,5,6,7,8,9,-10,11,12>");
            return;
        default:
            BeginCommand(s, command);
            for (const FieldSpec& field : command.fields) FieldChanged(s, field, PresetText(field));
            FieldChanged(s, command.fields[0], std::to_string(k % 7 + 1) + ".25");
            AcceptCommand(s, h, command);
            FinishCommand(s, h, command);
    }
}

QStringList RowTexts(const State& s, const StepHistory& h) {
    QStringList rows;
    for (int level = 0; level <= LevelCount(s); ++level) rows << HistoryRowOf(s, h, level).text;
    return rows;
}

// States one step apart, made beforehand and shown in turn, each after the one before it.
constexpr int kStates = 256;

int Run(int argc, char** argv) {
    int rounds = 101;
    for (int k = 1; k + 1 < argc; ++k)
        if (std::string(argv[k]) == "--rounds") rounds = std::atoi(argv[k + 1]);
    // A full ring, then a run of states each one step after the last: each update makes one
    // new level and moves the other rows up one. From the last state back to the first,
    // once every kStates updates, every row changes.
    std::vector<State> states(kStates);
    std::vector<StepHistory> histories(kStates);
    std::vector<QStringList> rows(kStates);
    states[0].CurrentMatrix = kIdentity;
    for (int k = 0; k < 70; ++k) Step(states[0], histories[0], k);
    for (int k = 1; k < kStates; ++k) {
        states[k] = states[k - 1], histories[k] = histories[k - 1];
        Step(states[k], histories[k], 70 + k);
    }
    for (int k = 0; k < kStates; ++k) rows[k] = RowTexts(states[k], histories[k]);

    HistoryWindow window(nullptr);
    window.showLevels(states[0], histories[0]);
    window.show();
    QApplication::processEvents();
    // The anchor paints what the window's list paints: the same settings, size, fonts and
    // current row, so that only the making of the rows differs.
    QListWidget bare;
    bare.setUniformItemSizes(window.list()->uniformItemSizes());
    bare.setSelectionMode(window.list()->selectionMode());
    bare.resize(window.list()->size());
    bare.addItems(rows[0]);
    for (int row = 0; row < bare.count(); ++row) {
        const QListWidgetItem* shown = window.list()->item(row);
        for (int role : {int(Qt::FontRole), int(Qt::ForegroundRole)})
            if (shown->data(role).isValid()) bare.item(row)->setData(role, shown->data(role));
    }
    bare.setCurrentRow(window.list()->currentRow());
    bare.show();
    QApplication::processEvents();

    // With `paint`, each update is followed by the list's repaint, which both sides pay alike.
    // Each side goes through the states in turn on its own.
    long shown = 0, set = 0;
    const auto measure = [&](bool paint) {
        return bench::Interleave(
            [&](long n) {
                for (long k = 0; k < n; ++k) {
                    const std::size_t next = std::size_t(++shown % kStates);
                    window.showLevels(states[next], histories[next]);
                    if (paint) window.list()->viewport()->repaint();
                }
            },
            [&](long n) {
                for (long k = 0; k < n; ++k) {
                    const QStringList& texts = rows[std::size_t(++set % kStates)];
                    for (int row = 0; row < bare.count(); ++row) bare.item(row)->setText(texts[row]);
                    if (paint) bare.viewport()->repaint();
                }
            },
            rounds, 20e-3);
    };
    const bench::Paired painted = measure(true);
    const bench::Paired update = measure(false);
    Goals goals;
    std::printf("history, %s, median of %d interleaved rounds [quartiles] extremes\n",
                qPrintable(QGuiApplication::platformName()), rounds);
    goals.Ratio("history update and repaint, 51 rows / bare list", painted.ratio, 1.1);
    Goals::Value("  HistoryWindow::showLevels and repaint", painted.a, 1e3, "ms");
    Goals::Value("  bare QListWidget, texts set and repaint", painted.b, 1e3, "ms");
    // The window's own work on a change: the rows' statements made and set.
    goals.AtMost("history update alone, 51 rows", update.a, 1e3, "ms", 1e-3);
    Goals::Value("  bare QListWidget, texts made beforehand, set", update.b, 1e3, "ms");
    Goals::Value("  ratio history / bare", update.ratio, 1, "x");
    return bench::Finish(goals, bench::CheckRequested(argc, argv));
}

}  // namespace
}  // namespace kestrane

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return kestrane::Run(argc, argv);
}
