#include "ui/MarkupGuard.h"

#include "ui/PlainText.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTextDocument>
#include <QTextFormat>
#include <QToolTip>
#include <QUrl>

#include <atomic>

namespace {

std::atomic<uint64_t> g_refused{0};

// Reads nothing and remembers that it was asked. What it gives instead is
// something: a text document whose image comes back empty reads the named
// file itself.
class TLoadNothingDocument : public QTextDocument {
public:
    bool Asked() const { return m_asked; }

protected:
    QVariant loadResource(int type, const QUrl& /*name*/) override {
        m_asked = true;
        if (type == QTextDocument::StyleSheetResource) return QString();
        QImage nothing(1, 1, QImage::Format_ARGB32);
        nothing.fill(Qt::transparent);
        return nothing;
    }

private:
    bool m_asked = false;
};

// Images and background pictures are read when the text is laid out or
// drawn, not when it is parsed: their names stay in the formats.
bool AnyFormatNamesResource(const QTextDocument& document) {
    for (const QTextFormat& format : document.allFormats()) {
        if (format.isImageFormat() || format.hasProperty(QTextFormat::BackgroundImageUrl)) return true;
    }
    return false;
}

// The tool tip that Qt would show for a help event at pos of the widget.
QString ToolTipAt(QWidget& widget, const QPoint& pos) {
    if (auto* menu = qobject_cast<QMenu*>(&widget)) {
        if (!menu->toolTipsVisible()) return {};
        const QAction* action = menu->actionAt(pos);
        return action != nullptr ? action->toolTip() : QString();
    }
    if (auto* tabs = qobject_cast<QTabBar*>(&widget)) {
        const int tab = tabs->tabAt(pos);
        return tab >= 0 ? tabs->tabToolTip(tab) : QString();
    }
    // Item views show their items' tips from their viewport.
    auto* view = qobject_cast<QAbstractItemView*>(widget.parentWidget());
    if (view != nullptr && view->viewport() == &widget) {
        if (auto* header = qobject_cast<QHeaderView*>(view)) {
            const int section = header->logicalIndexAt(pos);
            if (section < 0 || header->model() == nullptr) return {};
            return header->model()->headerData(section, header->orientation(), Qt::ToolTipRole).toString();
        }
        return view->indexAt(pos).data(Qt::ToolTipRole).toString();
    }
    return widget.toolTip();
}

bool IsToolTipLabel(const QLabel& label) {
    return label.inherits("QTipLabel") || label.objectName() == QLatin1String("qtooltip_label");
}

class TMarkupGuard;
TMarkupGuard* g_guard = nullptr;  // main thread only

class TMarkupGuard : public QObject {
public:
    explicit TMarkupGuard(QObject* parent) : QObject(parent) {}
    ~TMarkupGuard() override {
        if (g_guard == this) g_guard = nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Polish: PlainUnlessChosen(watched); return false;
        case QEvent::ToolTip: return ShowToolTipPlain(watched, static_cast<QHelpEvent&>(*event));
        default: return false;
        }
    }

private:
    // A label is polished before its first size is asked for or it is
    // shown, so before its text is parsed.
    static void PlainUnlessChosen(QObject* watched) {
        auto* label = qobject_cast<QLabel*>(watched);
        if (label == nullptr || label->textFormat() != Qt::AutoText || IsToolTipLabel(*label)) return;
        label->setTextFormat(Qt::PlainText);
    }

    static bool ShowToolTipPlain(QObject* watched, const QHelpEvent& help) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr) return false;
        const QString tip = ToolTipAt(*widget, help.pos());
        // Qt shows a tip that does not look like markup as plain text.
        if (tip.isEmpty() || !Qt::mightBeRichText(tip) || !MarkupNamesResources(tip)) return false;
        QToolTip::showText(help.globalPos(), PlainToolTip(tip), widget);
        return true;
    }
};

}  // namespace

bool MarkupNamesResources(const QString& markup) {
    // Without a tag nothing can be named.
    if (!markup.contains(QLatin1Char('<'))) return false;
    TLoadNothingDocument document;
    document.setHtml(markup);
    if (!document.Asked() && !AnyFormatNamesResource(document)) return false;
    ++g_refused;
    return true;
}

uint64_t RefusedMarkupCount() { return g_refused.load(); }

void InstallMarkupGuard(QCoreApplication& app) {
    if (g_guard != nullptr) return;
    g_guard = new TMarkupGuard(&app);
    app.installEventFilter(g_guard);
}

void RemoveMarkupGuard() { delete g_guard; }
