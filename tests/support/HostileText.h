#pragma once
// Names as a hostile peer, store or school file gives them, and a watch
// that sees whether any widget tried to load what their markup names. Qt's
// text documents read an <img>'s file before they ask any resource hook, so
// the watch looks at the file system's side:
// - a FIFO: a widget that loads it blocks in its open until a writer comes;
//   the watch's thread is that writer, counts the open and closes at once,
//   so the widget reads nothing and goes on;
// - a file that does not exist: the document then asks Qt's default
//   resource provider, which the watch counts.
// Include only from tests that link Qt Widgets.

#include "tests/support/TempDir.h"
#include "ui/MarkupGuard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QString>
#include <QTextDocument>
#include <QToolTip>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvtest {

// "/" written as an entity: no "/" is needed in a name to name a path.
inline std::string EntityPath(const std::string& path) {
    std::string out;
    for (char c : path) out += c == '/' ? std::string("&#47;") : std::string(1, c);
    return out;
}

class ResourceWatch {
public:
    ResourceWatch() {
        ::mkfifo(FifoPath().c_str(), 0600);
        QTextDocument::setDefaultResourceProvider([this](const QUrl&) {
            ++m_asked;
            return QVariant();
        });
        m_writer = std::thread([this] {
            while (!m_stop) {
                // Succeeds only while a reader has the FIFO open (or waits in
                // its open): then the reader gets its end of file.
                const int fd = ::open(FifoPath().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    ++m_opened;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~ResourceWatch() {
        m_stop = true;
        m_writer.join();
        QTextDocument::setDefaultResourceProvider(nullptr);
    }
    ResourceWatch(const ResourceWatch&) = delete;
    ResourceWatch& operator=(const ResourceWatch&) = delete;

    std::string FifoPath() const { return m_dir.Path("pipe"); }
    std::string MissingPath() const { return m_dir.Path("missing.png"); }

    // Loads tried since the watch began: opens of the FIFO and documents
    // that asked for what they could not read.
    int Loads() const { return m_opened.load() + m_asked.load(); }

    // Names whose markup would load something, or be shown as markup: each
    // must be shown as its characters and load nothing.
    std::vector<QString> Names() const {
        const std::string fifo = FifoPath();
        return {
            QString::fromStdString("<img src=\"" + EntityPath(fifo) + "\">"),
            QString::fromStdString("<img src=\"" + fifo + "\">Max"),
            QString::fromStdString("Eva <img src=\"file://" + MissingPath() + "\">"),
            QString::fromStdString("<table background=\"" + EntityPath(fifo) + "\"><tr><td>x</td></tr></table>"),
            QString::fromStdString("<link rel=\"stylesheet\" type=\"text/css\" href=\"" + fifo + "\"><p>Ute</p>"),
            QStringLiteral("<b>x</b>"),
            QStringLiteral("&amp;"),
            QStringLiteral("<a href=\"https://example.invalid/\">Link</a>"),
            QStringLiteral("Tom & <Jerry> \"[*]\""),
        };
    }

private:
    TempDir m_dir;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_opened{0};
    std::atomic<int> m_asked{0};
    std::thread m_writer;
};

// The name a hostile student PC logged on with: with nothing in the way, Qt reads
// /dev/zero until the program runs out of memory.
inline QString DevZeroName() { return QStringLiteral("<img src=\"&#47;dev&#47;zero\">"); }

// Runs check with the program's places alone (the first wall), then, when
// they held, once more behind the guard that both programs run with, with
// the name that reads /dev/zero added. A load in either run fails the test.
inline void ForBothWalls(const std::function<void(const std::vector<QString>&)>& check) {
    for (const bool guarded : {false, true}) {
        if (guarded) {
            if (::testing::Test::HasFailure()) return;
            InstallMarkupGuard(*QCoreApplication::instance());
        }
        ResourceWatch watch;
        std::vector<QString> names = watch.Names();
        if (guarded) names.push_back(DevZeroName());
        check(names);
        EXPECT_EQ(watch.Loads(), 0) << (guarded ? "behind the guard" : "without the guard");
        RemoveMarkupGuard();
    }
}

// What a text shows when Qt renders it as it renders a label's or a tip's:
// markup's characters when Qt takes it for markup, else the text itself.
// Parsed by a document that loads nothing.
inline QString RenderedText(const QString& text, bool markup) {
    if (!markup) return text;
    class LoadNothing : public QTextDocument {
    protected:
        QVariant loadResource(int, const QUrl&) override { return QString(); }
    } document;
    document.setHtml(text);
    return document.toPlainText();
}

// A caption as a menu, button or tab shows it: "&&" is "&", a single "&"
// only marks the key.
inline QString ShownCaption(const QString& caption) {
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
        shown += caption[i];
    }
    return shown;
}

// The tool tip that shows when the mouse rests at pos of the widget, as the
// teacher reads it; empty when none shows. The tip is hidden again.
inline QString ShownToolTip(QWidget& widget, QPoint pos) {
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, pos, widget.mapToGlobal(pos));
    QApplication::sendEvent(&widget, &help);
    QString shown;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* tip = qobject_cast<QLabel*>(top);
        if (tip == nullptr || !tip->isVisible() || top->objectName() != QLatin1String("qtooltip_label")) continue;
        const bool markup = tip->textFormat() == Qt::RichText ||
                            (tip->textFormat() == Qt::AutoText && Qt::mightBeRichText(tip->text()));
        shown = RenderedText(tip->text(), markup);
    }
    QToolTip::hideText();
    return shown;
}

// What a label shows of its text.
inline QString ShownLabelText(const QLabel& label) {
    const bool markup = label.textFormat() == Qt::RichText ||
                        (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    return RenderedText(label.text(), markup);
}

}  // namespace orvtest
