#pragma once
// Pictures of windows for reviewers: PNG files under "screenshots/" beside
// the test program (build/<tree>/tests/screenshots/). Include only from
// tests that link Qt Widgets.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QWidget>

#include <string>

namespace orvtest {

inline QString ScreenshotPath(const std::string& name) {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral(".png");
}

// Writes the picture and checks that the file is there.
inline void SaveScreenshot(const QPixmap& picture, const std::string& name) {
    const QString path = ScreenshotPath(name);
    QFile::remove(path);
    EXPECT_TRUE(picture.save(path)) << name;
    EXPECT_TRUE(QFile::exists(path)) << name;
}

inline void SaveScreenshot(QWidget& widget, const std::string& name) { SaveScreenshot(widget.grab(), name); }

}  // namespace orvtest
