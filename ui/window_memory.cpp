/*
 * Carries the main window's place and switches from one run to the next. RememberBetweenRuns reads
 * the settings once, applies the place and the two conversions directly, and leaves the Preview
 * flag to a WindowMemory, an event filter that lives as the window's child. The filter opens
 * Preview at the first show and writes everything back on close. Reading and writing share the
 * four keys below, so a renamed key loses what earlier runs stored.
 */
#include "ui/window_memory.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

#include "ui/form1.h"

namespace kestrane {

namespace {

const QString kPlaceKey = QStringLiteral("window/place");
const QString kPreviewKey = QStringLiteral("window/previewOpen");
const QString kConvertOnCopyKey = QStringLiteral("forms/convertAxesOnCopy");
const QString kConvertOnPasteKey = QStringLiteral("forms/convertAxesOnPaste");

// Only the words the settings write: any other text is unreadable, not "true".
bool ReadSwitch(const QSettings& settings, const QString& key) {
    // A missing key gives an invalid QVariant, whose text is empty, so the switch reads as off.
    return settings.value(key).toString() == QLatin1String("true");
}

// Watches the window: opens Preview on the first showing, writes the settings on closing.
class WindowMemory : public QObject {
  public:
    WindowMemory(Form1& window, QSettings* settings, bool openPreview)
        : QObject(&window), window_(window), settings_(settings), openPreview_(openPreview) {
        // The window owns this filter and the filter owns the settings, so they stay valid for as
        // long as events can arrive.
        settings_->setParent(this);
        window.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_) return false;
        if (event->type() == QEvent::Show && openPreview_) {
            // Cleared before the call, so that hiding and showing the window again does not reopen
            // a Preview the user has closed.
            openPreview_ = false;
            window_.setPreviewShown(true);
        } else if (event->type() == QEvent::Close) {
            // The filter runs before the window handles its own close event, so Preview's state is
            // read before that handling can change it. The place goes separately, as pos();
            // choices.place stays empty.
            RememberedWindow choices;
            choices.previewOpen = window_.previewShown();
            choices.convertOnCopy = window_.convertsAxesOnCopy();
            choices.convertOnPaste = window_.convertsAxesOnPaste();
            WriteRememberedWindow(*settings_, window_.pos(), choices);
        }
        return false;
    }

  private:
    Form1& window_;
    QSettings* settings_;
    bool openPreview_;
};

}  // namespace

RememberedWindow ReadRememberedWindow(const QSettings& settings, const QSize& size, const QList<QRect>& screens) {
    RememberedWindow remembered;
    if (settings.status() != QSettings::NoError) return remembered;
    const QVariant place = settings.value(kPlaceKey);
    // toPoint() on a value of another type would give (0, 0), which looks like a real place.
    if (place.typeId() == QMetaType::QPoint) {
        const QRect window(place.toPoint(), size);
        // On a screen of 1920×1080 at (0, 0), a window of 800×600 remembered at (1200, 100) would
        // reach x = 1999, so its place is dropped.
        for (const QRect& screen : screens)
            if (screen.contains(window)) remembered.place = place.toPoint();
    }
    remembered.previewOpen = ReadSwitch(settings, kPreviewKey);
    remembered.convertOnCopy = ReadSwitch(settings, kConvertOnCopyKey);
    remembered.convertOnPaste = ReadSwitch(settings, kConvertOnPasteKey);
    return remembered;
}

void WriteRememberedWindow(QSettings& settings, const QPoint& place, const RememberedWindow& choices) {
    settings.setValue(kPlaceKey, place);
    settings.setValue(kPreviewKey, choices.previewOpen);
    settings.setValue(kConvertOnCopyKey, choices.convertOnCopy);
    settings.setValue(kConvertOnPasteKey, choices.convertOnPaste);
    settings.sync();
}

QSettings* WindowSettings() {
    // Where QSettings keeps a program's settings in the user scope on this system; QSettings
    // itself would read the file as soon as it is made.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
                         QCoreApplication::organizationName() + QLatin1Char('/') + QCoreApplication::applicationName() +
                         QStringLiteral(".conf");
    const QFileInfo file(path);
    // A file that does not exist yet passes: QSettings then starts empty and creates it when
    // writing.
    if (file.exists() && !file.isFile()) return nullptr;
    return new QSettings(path, QSettings::IniFormat);
}

// `settings` must not be null, which WindowSettings can return, and the call must come before the
// window is first shown for Preview to open with it.
void RememberBetweenRuns(Form1& window, QSettings* settings) {
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens.push_back(screen->availableGeometry());
    const RememberedWindow remembered = ReadRememberedWindow(*settings, window.frameGeometry().size(), screens);
    if (remembered.place) window.move(*remembered.place);
    window.setConvertsAxesOnCopy(remembered.convertOnCopy);
    window.setConvertsAxesOnPaste(remembered.convertOnPaste);
    new WindowMemory(window, settings, remembered.previewOpen);
}

}  // namespace kestrane
