#include "console/MainWindowFactory.h"

#include "console/Splash.h"
#include "console/StartupConstants.h"

#include <QTimer>

namespace {

// A plain window until the class list takes this place: it carries the title
// and closes the splash once the event loop runs, as the class list does on
// its first timer tick.
class TPlainMainWindow : public QMainWindow {
public:
    TPlainMainWindow() {
        setObjectName(QStringLiteral("frmUserList"));
        setWindowTitle(QString::fromUtf8(kApplicationTitle));
        resize(460, 300);
        QTimer::singleShot(100, this, [] { CloseSplash(); });
    }
};

}  // namespace

std::unique_ptr<QMainWindow> CreateMainWindow() { return std::make_unique<TPlainMainWindow>(); }
