// The windows' own figures, in one process, next to bare anchors in interleaved rounds:
//   - opening each of the nine dialogs, from the button's click to the dialog's first
//     flushed frame, the first time (a new main window each round) and a second time,
//     against a bare QDialog with the same labels, fields and buttons in the same fonts;
//     the median of these ratios is judged, with those of the other platform's run;
//   - one preview redraw at 1000×1000 (PreviewWindow::render) against a bare QPainter
//     drawing the same lines, dots and words into the same kind of image.
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/flush_hook.h"
#include "bench/interleave.h"
#include "commands/dialog_table.h"
#include "engine/elementary.h"
#include "ui/form1.h"
#include "ui/preview_window.h"
#include "ui/widget_style.h"
#include "view/projection.h"

namespace kestrane {
namespace {

using bench::Goals;
using bench::Now;
using bench::SpreadOf;

constexpr double kFrame = 1.0 / 60;

// The anchor: the dialog's labels, fields and buttons and nothing behind them.
class BareDialog : public QDialog {
  public:
    BareDialog(const CommandSpec& c, QWidget* parent)
        : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                              Qt::MSWindowsFixedSizeDialogHint) {
        setWindowTitle(QString::fromUtf8(c.caption));
        setFont(CaptionFont());
        setFixedSize(c.width, c.height);
        (new QLabel(QString::fromUtf8(c.heading), this))->setGeometry(8, 8, c.subheading ? 108 : c.width - 16, 17);
        if (c.subheading) (new QLabel(QString::fromUtf8(c.subheading), this))->setGeometry(8, 32, 104, 17);
        for (const FieldSpec& f : c.fields) {
            auto* field = new QLineEdit(this);
            field->setGeometry(ToQRect(f.place));
            field->setFont(NumberFieldFont());
            field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (f.label) (new QLabel(QString::fromUtf8(f.label), this))->setGeometry(8, f.place.y, 16, f.place.height);
            fields_.push_back(field);
        }
        std::vector<QWidget*> buttons;
        for (auto [text, place] : {std::pair{"OK", c.ok}, std::pair{"Cancel", c.cancel}}) {
            auto* button = new QPushButton(QString::fromUtf8(text), this);
            button->setGeometry(ToQRect(place));
            button->setAutoDefault(false);
            buttons.push_back(button);
        }
        // The same tab order and first focus as the program's dialog: OK first, or the
        // first field where the fields come first.
        std::vector<QWidget*> order(fields_.begin(), fields_.end());
        order.insert(c.fieldsFirst ? order.end() : order.begin(), buttons.begin(), buttons.end());
        for (std::size_t k = 1; k < order.size(); ++k) setTabOrder(order[k - 1], order[k]);
        order.front()->setFocus();
        move(184, 250);
    }
    void SetTexts(const CommandSpec& c) {
        for (std::size_t k = 0; k < fields_.size(); ++k)
            fields_[k]->setText(c.fields[k].presetOne ? QStringLiteral("1") : QStringLiteral("0"));
    }

  private:
    std::vector<QLineEdit*> fields_;
};

// A bare window with one button that opens the bare dialog the way the main window
// opens its own: made on first use, preset, run modally.
class BareHost : public QWidget {
  public:
    explicit BareHost(const CommandSpec& c) : command_(c) {
        resize(250, 249);
        button_ = new QPushButton(QStringLiteral("Open"), this);
        QObject::connect(button_, &QPushButton::clicked, this, [this] {
            if (!dialog_) dialog_ = new BareDialog(command_, this);
            dialog_->SetTexts(command_);
            dialog_->exec();
        });
    }
    QPushButton* button() const { return button_; }

  private:
    const CommandSpec& command_;
    QPushButton* button_;
    BareDialog* dialog_ = nullptr;
};

// Shows a top-level window and waits for its first frame.
void ShowAndWait(QWidget* w) {
    bool seen = false;
    static bool* flag;
    flag = &seen;
    bench::onFlush = [](QWindow*) { *flag = true; };
    w->show();
    const double start = Now();
    while (!seen && Now() - start < 5) QApplication::processEvents(QEventLoop::AllEvents, 10);
    bench::onFlush = nullptr;
}

// Lets every window paint what is pending, as it would while the user moves to the
// next button, so that no frame of an earlier step lands in the next figure.
void Settle() {
    for (int k = 0; k < 3; ++k) {
        QApplication::sendPostedEvents();
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// Seconds from the click to the first frame of the dialog it opens, which is then closed.
double OpenOnce(QPushButton* button) {
    static double flushed;
    flushed = 0;
    bench::onFlush = [](QWindow* w) {
        // Only the dialog's own frame counts, not one of a window behind it.
        const QWidget* dialog = QApplication::activeModalWidget();
        if (flushed != 0 || !dialog || w != dialog->windowHandle()) return;
        flushed = Now();
        QTimer::singleShot(0, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
        });
    };
    Settle();
    const double start = Now();
    button->click();
    bench::onFlush = nullptr;
    return flushed != 0 ? flushed - start : 1e9;
}

// Each dialog's ratio is printed; the one judged is the median of them all, since a single
// opening of under a millisecond or two moves by more than its goal's margin from run to run,
// and in another dialog each time. Returns the ratios.
std::vector<double> DialogFigures(Goals& goals, int rounds) {
    std::vector<double> ratios;
    for (const CommandSpec& c : Commands()) {
        std::vector<double> first[2], second[2], firstRatio, secondRatio;
        for (int r = 0; r < rounds; ++r) {
            auto form = std::make_unique<Form1>();
            form->setBeep([] {});
            auto bare = std::make_unique<BareHost>(c);
            ShowAndWait(form.get()), ShowAndWait(bare.get());
            QPushButton* buttons[2] = {form->findChild<QPushButton*>(QString::fromUtf8(c.button)), bare->button()};
            double t[2][2];
            for (int k = 0; k < 2; ++k) {
                const int which = (r + k) % 2;
                t[which][0] = OpenOnce(buttons[which]);
                t[which][1] = OpenOnce(buttons[which]);
            }
            for (int k = 0; k < 2; ++k) first[k].push_back(t[k][0]), second[k].push_back(t[k][1]);
            firstRatio.push_back(t[0][0] / t[1][0]), secondRatio.push_back(t[0][1] / t[1][1]);
        }
        const std::string name = c.dialogName;
        Goals::Value(name + ", first opening / bare dialog", SpreadOf(firstRatio), 1, "x");
        goals.AtMost("  " + name + ", first opening", SpreadOf(first[0]), 1e3, "ms", kFrame);
        Goals::Value("  bare dialog, first opening", SpreadOf(first[1]), 1e3, "ms");
        Goals::Value(name + ", second opening / bare dialog", SpreadOf(secondRatio), 1, "x");
        goals.AtMost("  " + name + ", second opening", SpreadOf(second[0]), 1e3, "ms", kFrame);
        Goals::Value("  bare dialog, second opening", SpreadOf(second[1]), 1e3, "ms");
        ratios.push_back(SpreadOf(firstRatio).median), ratios.push_back(SpreadOf(secondRatio).median);
    }
    return ratios;
}

// The dialogs' ratios of another run (another platform), one a line.
std::vector<double> ReadRatios(const std::string& path) {
    std::vector<double> ratios;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        for (double x; std::fscanf(f, "%lf", &x) == 1;) ratios.push_back(x);
        std::fclose(f);
    }
    return ratios;
}

void WriteRatios(const std::string& path, const std::vector<double>& ratios) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return;
    for (double x : ratios) std::fprintf(f, "%.17g\n", x);
    std::fclose(f);
}

// With --dialogs-to FILE the ratios are kept for a later run and not judged here; with
// --dialogs-with FILE those of the earlier run are judged together with this run's.
void JudgeDialogs(Goals& goals, std::vector<double> ratios, const std::string& to, const std::string& with) {
    const std::size_t own = ratios.size();
    if (!to.empty()) {
        WriteRatios(to, ratios);
        Goals::Value("dialog openings / bare dialogs, median of these " + std::to_string(own), SpreadOf(ratios), 1,
                     "x");
        std::printf("  (judged together with the next platform's)\n");
        return;
    }
    std::string what = "dialog openings / bare dialogs, median of the " + std::to_string(own);
    if (!with.empty()) {
        const std::vector<double> earlier = ReadRatios(with);
        if (earlier.empty()) {
            std::printf("  no dialog figures in %s  MISSED\n", with.c_str());
            goals.Miss();
        }
        ratios.insert(ratios.end(), earlier.begin(), earlier.end());
        what = "dialog openings / bare dialogs, median of " + std::to_string(ratios.size()) + " (" +
               std::to_string(own) + " here, " + std::to_string(earlier.size()) + " before)";
    }
    goals.Ratio(what, SpreadOf(ratios), 1.1);
}

// The same strokes the preview makes, from points worked out beforehand.
class BareLines {
  public:
    BareLines(const Matrix& m, const Camera& camera, QString caption, const QPalette& palette)
        : caption_(std::move(caption)),
          background_(palette.color(QPalette::Base)),
          ink_(palette.color(QPalette::Text)) {
        const auto corners = UnitCubeCorners();
        constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                       {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        auto at = [&](const Matrix& t, const Vec3& p) {
            const Vec2 v = Project(camera, MapPoint(t, p));
            return QPointF(v.x, v.y);
        };
        const Vec3 tips[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (const Matrix* t : {&kIdentity, &m}) {
            Side side;
            for (const auto& e : kEdges) side.edges.push_back({at(*t, corners[e[0]]), at(*t, corners[e[1]])});
            side.origin = at(*t, {0, 0, 0});
            for (int a = 0; a < 3; ++a) side.tips[a] = at(*t, tips[a]);
            sides_.push_back(side);
        }
    }

    QImage render(QSize size) const {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.fillRect(QRect(QPoint(0, 0), size), background_);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colors[3] = {PreviewWindow::AxisColor(0, background_), PreviewWindow::AxisColor(1, background_),
                                  PreviewWindow::AxisColor(2, background_)};
        auto faint = [&](QColor color, int alpha) {
            color.setAlpha(alpha);
            return color;
        };
        auto axes = [&](const Side& s, int alpha, double width, Qt::PenStyle style) {
            for (int a = 0; a < 3; ++a) {
                const QColor color = faint(colors[a], alpha);
                painter.setPen(QPen(color, width, style, Qt::RoundCap));
                painter.drawLine(s.origin, s.tips[a]);
            }
        };
        painter.setPen(QPen(faint(ink_, 50), 1, Qt::DashLine));
        for (const QLineF& l : sides_[0].edges) painter.drawLine(l);
        axes(sides_[0], 70, 1.5, Qt::DashLine);
        painter.setPen(Qt::NoPen);
        painter.setBrush(faint(ink_, 60));
        painter.drawEllipse(sides_[0].origin, 3.0, 3.0);
        painter.setPen(QPen(faint(ink_, 200), 1.5));
        for (const QLineF& l : sides_[1].edges) painter.drawLine(l);
        axes(sides_[1], 255, 2.5, Qt::SolidLine);
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
        const char* names[3] = {"X", "Y", "Z"};
        for (int a = 0; a < 3; ++a) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors[a]);
            painter.drawEllipse(sides_[1].tips[a], 4.5, 4.5);
            painter.setPen(colors[a]);
            painter.drawText(sides_[1].tips[a] + QPointF(7, -7), QString::fromLatin1(names[a]));
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink_);
        painter.drawEllipse(sides_[1].origin, 3.5, 3.5);
        font.setBold(false);
        painter.setFont(font);
        painter.setPen(ink_);
        painter.drawText(QRectF(8, 0, size.width() - 16, size.height() - 6),
                         Qt::AlignBottom | Qt::AlignLeft | Qt::TextWordWrap, caption_);
        return image;
    }

  private:
    struct Side {
        std::vector<QLineF> edges;
        QPointF origin, tips[3];
    };
    std::vector<Side> sides_;
    QString caption_;
    QColor background_, ink_;
};

void PreviewFigure(Goals& goals, int rounds) {
    State s{};
    s.CurrentMatrix = kIdentity;
    s.pass00 = 30 * M_PI / 180, s.pass01 = 45 * M_PI / 180, s.pass02 = 10 * M_PI / 180;
    ApplyRotate(s);
    PreviewWindow preview(nullptr);
    preview.resize(1000, 1000);
    preview.setMatrix(s.CurrentMatrix, true);
    const BareLines bare(s.CurrentMatrix, preview.camera(), preview.caption(), preview.palette());
    const QSize size(1000, 1000);
    const auto r = bench::Interleave(
        [&](long n) {
            for (long k = 0; k < n; ++k) bench::Keep(preview.render(size));
        },
        [&](long n) {
            for (long k = 0; k < n; ++k) bench::Keep(bare.render(size));
        },
        rounds, 20e-3);
    goals.Ratio("preview redraw 1000×1000 / bare QPainter, same lines", r.ratio, 1.1);
    Goals::Value("  PreviewWindow::render", r.a, 1e3, "ms");
    Goals::Value("  bare QPainter", r.b, 1e3, "ms");
}

}  // namespace
}  // namespace kestrane

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int rounds = 31;
    for (int k = 1; k + 1 < argc; ++k)
        if (std::string(argv[k]) == "--rounds") rounds = std::atoi(argv[k + 1]);
    kestrane::bench::Goals goals;
    std::printf("dialogs and preview, %s, median of %d interleaved rounds [quartiles] extremes\n",
                qPrintable(QGuiApplication::platformName()), rounds);
    std::string to, with;
    for (int k = 1; k + 1 < argc; ++k) {
        if (std::string(argv[k]) == "--dialogs-to") to = argv[k + 1];
        if (std::string(argv[k]) == "--dialogs-with") with = argv[k + 1];
    }
    kestrane::JudgeDialogs(goals, kestrane::DialogFigures(goals, rounds), to, with);
    kestrane::PreviewFigure(goals, rounds * 2);
    return kestrane::bench::Finish(goals, kestrane::bench::CheckRequested(argc, argv));
}
